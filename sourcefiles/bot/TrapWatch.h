// The traps as the computer players see them: where each one can hurt a cube, whether it is armed
// now, since when, and how long its phases have lasted so far.
#pragma once

#include <glm/glm.hpp>

#include <vector>

class btCollisionWorld;

// One trap as seen from the outside. The place comes from the trap's body (the fire column, the
// beam), the state from what the trap shows (the flame burning, the beam lit) and the phase
// lengths from watching it switch (the laser's rhythm is known from its emitter).
struct TrapSighting {
    glm::vec2 low = glm::vec2(0.0f);   // where a cube's centre touches it, on the ground plane
    glm::vec2 high = glm::vec2(0.0f);
    float bottom = 0.0f;               // the same, in height
    float top = 0.0f;
    bool armed = false;                // burning or lit now
    double phaseStart = 0.0;           // round time the current phase began (or is timed from)
    double armedDuration = 3.0;        // seconds of the last armed phase seen (a first guess before)
    double restDuration = 3.0;         // seconds of the last resting phase seen

    // Seconds of round time from `roundTime` until the trap is expected to switch.
    double secondsToSwitch(double roundTime) const;
    // Whether a cube centred at the point touches the trap's body.
    bool covers(glm::vec2 point, float height) const;
};

// Shared by every computer player: all of them watch the same traps. Kept for the whole run; the
// traps are looked up in the world once and their phases followed every frame.
class TrapWatch {
public:
    // Looks at every trap once per round time: state, phase start, and phase lengths when one ends.
    void watch(btCollisionWorld* world, double roundTime);

    std::vector<TrapSighting> traps;

private:
    struct Source;                      // how to read one trap's state
    std::vector<Source*> sources;       // owned; same order as traps
    bool found = false;
    double lastWatched = -1.0;
};
