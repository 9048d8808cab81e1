// The window and the game's inputs from the outside world: the keyboard state, the clock and the
// game controllers. Everything that reads a key, the time or a controller goes through readKey,
// readClock and readGamepad, so a test can replace them and drive the real game deterministically.
#pragma once

#include "Gl.h"

#include <functional>
#include <string>

// The one window of the game; created at start-up, read by the keyboard and camera code.
extern GLFWwindow* window;

// Whether the key (a GLFW key code) is held in this frame: GLFW_PRESS or GLFW_RELEASE.
int readKey(int key);

// Seconds on the game's clock (the window library's timer unless replaced).
double readClock();

// Switches the window between windowed and fullscreen at the primary monitor's own mode, and
// back to the window's previous size and place. The picture follows through the framebuffer-size
// callback.
void toggleFullscreen();
// The windowed size to go back to when the game started fullscreen (the settings' size).
void rememberWindowedSize(int width, int height);

// One joystick slot of the window library as it stands this frame.
struct GamepadReading {
    bool present = false;          // a joystick is plugged into the slot
    bool isGamepad = false;        // and the window library has a gamepad mapping for it
    unsigned int connection = 0;   // counts the slot's connections: a swap between two frames shows
    std::string name;              // the mapping's name, or the joystick's own without a mapping
    std::string guid;              // the joystick's GUID, the start of its mapping line
    GLFWgamepadstate state{};      // buttons and axes; all released and centred unless isGamepad
};

// The window library's joystick slots (GLFW_JOYSTICK_1 .. GLFW_JOYSTICK_LAST).
constexpr int gamepadSlotCount = GLFW_JOYSTICK_LAST + 1;

// The slot's controller this frame (slot in [0, gamepadSlotCount)); nothing present before the
// window exists.
GamepadReading readGamepad(int slot);

// Lets the window library report joysticks that come and go, so that a controller swapped for
// another between two frames still counts as a new connection. Called once after glfwInit.
void watchGamepadConnections();

// Test seams: replace the keyboard, the clock or the controllers; an empty function restores the
// real one.
void setKeyReader(std::function<int(int key)> reader);
void setClockReader(std::function<double()> reader);
void setGamepadReader(std::function<GamepadReading(int slot)> reader);
// The readers in place now (empty: the real ones), so that a layer over them can put them back.
std::function<int(int key)> currentKeyReader();
std::function<double()> currentClockReader();
std::function<GamepadReading(int slot)> currentGamepadReader();
