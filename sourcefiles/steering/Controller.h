// A cube's steering record: its four keys, this frame's steering value and the direction it gives.
#pragma once

#include "Steering.h"

#include <glm/glm.hpp>

// One per cube, owned by the cube. Whoever steers the cube (the keys, a controller, a computer
// player, a replay) writes `steering` before the cube's update; the cube's update turns it into
// `direction`. The keys are the person's keys for this cube, whoever steers it now.
class Controller {
public:
    Controller(int forwardKey, int backKey, int leftKey, int rightKey);

    // Recomputes direction from this frame's steering (frame time unused).
    void update(double frameTime);

    int forwardKey;   // steers towards -z
    int backKey;      // steers towards +z
    int leftKey;      // steers towards -x
    int rightKey;     // steers towards +x
    Steering steering;                      // this frame's input; each axis in [-1, 1]
    glm::vec3 direction = glm::vec3(0.0f);  // from steering; y always 0; not normalised
};
