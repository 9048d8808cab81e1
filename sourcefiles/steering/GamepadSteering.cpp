// Steering from a game controller.
#include "GamepadSteering.h"

#include <algorithm>
#include <cmath>

namespace {

bool isDown(const GLFWgamepadstate& state, int button)
{
    return state.buttons[button] == GLFW_PRESS;
}

// -1 when only the first button is down, +1 when only the second is, else 0 (like two keys).
float axisFromButtons(const GLFWgamepadstate& state, int negativeButton, int positiveButton)
{
    const bool negative = isDown(state, negativeButton);
    const bool positive = isDown(state, positiveButton);
    if (negative == positive)
        return 0.0f;
    return negative ? -1.0f : 1.0f;
}

Steering steeringFromStick(float x, float y)
{
    // The dead zone is a circle: a stick resting a little off centre in any direction is still.
    const float travel = std::sqrt(x * x + y * y);
    if (!(travel > stickDeadZone))
        return Steering{};
    const float push = std::min((travel - stickDeadZone) / (1.0f - stickDeadZone), 1.0f);
    // The larger component gets the whole push and the other keeps its share of it, so that the
    // round throw of the stick reaches every corner of the keys' square.
    const float larger = std::max(std::fabs(x), std::fabs(y));
    Steering steering;
    steering.x = x / larger * push;
    steering.z = y / larger * push;  // the window library's stick y grows downwards: back, +z
    return steering;
}

float clampPush(float value)
{
    return std::clamp(value, -1.0f, 1.0f);
}

} // namespace

Steering steeringFromGamepad(const GLFWgamepadstate& state)
{
    Steering pad;
    pad.x = axisFromButtons(state, GLFW_GAMEPAD_BUTTON_DPAD_LEFT, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    pad.z = axisFromButtons(state, GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    const Steering stick =
        steeringFromStick(state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);
    return combineSteering(pad, stick);
}

Steering combineSteering(const Steering& first, const Steering& second)
{
    Steering sum;
    sum.x = clampPush(first.x + second.x);
    sum.z = clampPush(first.z + second.z);
    return sum;
}
