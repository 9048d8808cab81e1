// Steering from a cube's four keys, read through the keyboard door.
#include "KeyboardSteering.h"

#include "Platform.h"

namespace {

bool isHeld(int key)
{
    return readKey(key) == GLFW_PRESS;
}

// -1 when only the first key is held, +1 when only the second is, else 0.
float axisFromKeys(int negativeKey, int positiveKey)
{
    const bool negative = isHeld(negativeKey);
    const bool positive = isHeld(positiveKey);
    if (negative == positive)
        return 0.0f;
    return negative ? -1.0f : 1.0f;
}

} // namespace

Steering steeringFromKeys(const Controller& controller)
{
    Steering steering;
    steering.x = axisFromKeys(controller.leftKey, controller.rightKey);
    steering.z = axisFromKeys(controller.forwardKey, controller.backKey);
    return steering;
}

bool isAnySteeringKeyHeld(const Controller& controller)
{
    return isHeld(controller.forwardKey) || isHeld(controller.backKey) || isHeld(controller.leftKey) ||
           isHeld(controller.rightKey);
}
