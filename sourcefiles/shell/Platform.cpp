// The window and the game's replaceable inputs.
#include "Platform.h"

#include <array>
#include <utility>

// Stays null until start-up creates the window; readKey, readGamepad and toggleFullscreen check
// it, so before then a key reads released, no controller is present and fullscreen does nothing.
GLFWwindow* window = nullptr;

namespace {
// An empty function means the real source: each read calls the seam only when one is set, else
// asks the window library.
std::function<int(int)> keyReader;
std::function<double()> clockReader;
std::function<GamepadReading(int)> gamepadReader;

// Connections per slot, counted by the window library's joystick callback during event polling.
std::array<unsigned int, gamepadSlotCount> gamepadConnections{};

// Only connections are counted, never disconnections, so a slot's count only grows: a pad
// unplugged and another plugged in between two frames moves its reading from 1 to 2. Slots outside
// the table are ignored.
void onJoystickEvent(int slot, int event)
{
    if (event == GLFW_CONNECTED && slot >= 0 && slot < gamepadSlotCount)
        ++gamepadConnections[slot];
}

} // namespace

int readKey(int key)
{
    if (keyReader)
        return keyReader(key);
    // glfwGetKey needs a window, so without one every key reads as released.
    return window ? glfwGetKey(window, key) : GLFW_RELEASE;
}

double readClock()
{
    if (clockReader)
        return clockReader();
    return glfwGetTime();
}

GamepadReading readGamepad(int slot)
{
    if (gamepadReader)
        return gamepadReader(slot);
    GamepadReading reading;
    // A slot out of range or empty gives the default reading: not present, connection 0, empty
    // names.
    if (!window || slot < 0 || slot >= gamepadSlotCount || !glfwJoystickPresent(slot))
        return reading;
    reading.present = true;
    // Stays 0 for every slot when watchGamepadConnections was never called, since only its
    // callback counts.
    reading.connection = gamepadConnections[slot];
    const char* guid = glfwGetJoystickGUID(slot);
    reading.guid = guid ? guid : "";
    reading.isGamepad = glfwJoystickIsGamepad(slot) == GLFW_TRUE;
    // A mapped gamepad shows its mapping's name; any other joystick shows its own.
    const char* name = reading.isGamepad ? glfwGetGamepadName(slot) : glfwGetJoystickName(slot);
    reading.name = name ? name : "";
    // Unplugged between the two calls: the state stays all released and centred.
    if (reading.isGamepad && glfwGetGamepadState(slot, &reading.state) != GLFW_TRUE)
        reading.state = GLFWgamepadstate{};
    return reading;
}

void watchGamepadConnections()
{
    // The callback only runs inside the window library's event polling, so counts change between
    // frames, not during one.
    glfwSetJoystickCallback(onJoystickEvent);
}

void setKeyReader(std::function<int(int key)> reader)
{
    keyReader = std::move(reader);
}

void setClockReader(std::function<double()> reader)
{
    clockReader = std::move(reader);
}

void setGamepadReader(std::function<GamepadReading(int slot)> reader)
{
    gamepadReader = std::move(reader);
}

// Returns a copy of the current reader, so a layer can install its own and later put this one
// back.
std::function<int(int key)> currentKeyReader()
{
    return keyReader;
}

std::function<double()> currentClockReader()
{
    return clockReader;
}

std::function<GamepadReading(int slot)> currentGamepadReader()
{
    return gamepadReader;
}

namespace {
// The window's place and size before it went fullscreen.
int windowedX = 0;
int windowedY = 0;
int windowedWidth = 1280;
int windowedHeight = 720;
} // namespace

// Used only until the first switch to fullscreen, which overwrites these with the window's actual
// place and size.
void rememberWindowedSize(int width, int height)
{
    windowedWidth = width;
    windowedHeight = height;
}

void toggleFullscreen()
{
    if (!window)
        return;
    // A monitor attached to the window means it is fullscreen now, so it goes back to the saved
    // place and size.
    if (glfwGetWindowMonitor(window)) {
        glfwSetWindowMonitor(window, nullptr, windowedX, windowedY, windowedWidth, windowedHeight, GLFW_DONT_CARE);
        return;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    // Without a primary monitor or its mode the window stays as it is, and the saved size is left
    // unchanged.
    if (!mode)
        return;
    // Saved before the switch, because once fullscreen the window's position and size are the
    // monitor's.
    glfwGetWindowPos(window, &windowedX, &windowedY);
    glfwGetWindowSize(window, &windowedWidth, &windowedHeight);
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}
