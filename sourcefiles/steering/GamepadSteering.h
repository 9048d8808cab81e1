// Steering from a game controller's left stick and D-pad, and keys and controller together.
#pragma once

#include "Gl.h"
#include "Steering.h"

// Stick travel (as a fraction of the full throw) that counts as none: a resting stick is rarely
// exactly centred, and a cube must not creep on its own.
constexpr float stickDeadZone = 0.25f;

// The steering the controller gives this frame. The left stick: no push inside the dead zone,
// then a push growing smoothly with the travel beyond it up to a held key's full push at the
// edge; its circle is stretched onto the keys' square, so a full diagonal pushes as hard as two
// keys. The D-pad: like the four keys. Stick and D-pad together add up, each axis held to [-1, 1].
Steering steeringFromGamepad(const GLFWgamepadstate& state);

// Two sources on one cube (its keys and its controller): their sum, each axis held to [-1, 1],
// so that together they never push harder than one held key.
Steering combineSteering(const Steering& first, const Steering& second);
