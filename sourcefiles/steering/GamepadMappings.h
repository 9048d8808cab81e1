// Extra controller mappings: the file of mapping lines the window library learns at start-up.
#pragma once

#include <string>

// The file read at start-up when it exists, in the format of the SDL game controller database.
constexpr const char* gamepadMappingsPath = "Quorvel/gamecontrollerdb.txt";

// Hands every mapping line of the file to the window library (glfwUpdateGamepadMappings), one line
// at a time, so that a bad line costs only itself: it is reported in one line and skipped. Blank
// lines and comments (#) are skipped silently, and so is a missing file. Needs glfwInit; returns
// the number of lines handed over. Lines for another platform are handed over too; the window
// library keeps only its own.
int loadGamepadMappings(const std::string& path = gamepadMappingsPath);
