// Steering from a cube's four keys.
#pragma once

#include "Controller.h"
#include "Steering.h"

// The steering the controller's keys give this frame: on each axis -1 or +1 when exactly one of
// its two keys is held, else 0 (both held cancel out).
Steering steeringFromKeys(const Controller& controller);

// Whether any of the controller's four keys is held this frame.
bool isAnySteeringKeyHeld(const Controller& controller);
