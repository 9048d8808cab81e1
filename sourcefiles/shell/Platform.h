// The window and the game's two inputs from the outside world: the keyboard state and the clock.
// Everything that reads a key or the time goes through readKey and readClock, so a test can
// replace them and drive the real game deterministically.
#pragma once

#include "Gl.h"

#include <functional>

// The one window of the game; created at start-up, read by the keyboard and camera code.
extern GLFWwindow* window;

// Whether the key (a GLFW key code) is held in this frame: GLFW_PRESS or GLFW_RELEASE.
int readKey(int key);

// Seconds on the game's clock (the window library's timer unless replaced).
double readClock();

// Test seams: replace the keyboard or the clock; an empty function restores the real one.
void setKeyReader(std::function<int(int key)> reader);
void setClockReader(std::function<double()> reader);
