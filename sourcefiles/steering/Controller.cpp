// A cube's steering record.
#include "Controller.h"

#include <algorithm>

Controller::Controller(int forwardKey, int backKey, int leftKey, int rightKey)
    : forwardKey(forwardKey), backKey(backKey), leftKey(leftKey), rightKey(rightKey)
{
}

void Controller::update(double /*frameTime*/)
{
    // Held to a key's full push, whatever the source wrote.
    direction.x = std::clamp(steering.x, -1.0f, 1.0f);
    direction.y = 0.0f;
    direction.z = std::clamp(steering.z, -1.0f, 1.0f);
}
