// Reads the settings file "Quorvel/config.txt" into the game state.
#pragma once

#include <istream>
#include <string>

// The game's settings file: "config.txt" in the data folder, so "Quorvel/config.txt" (relative to
// the working directory) unless the data lives elsewhere.
std::string configFilePath();

// Reads the settings file at the start of the program (creating the game state, and with it the
// physics world) and echoes every setting it finds.
void loadConfig();

// The same, from any file; the game reads "config.txt" in its data folder ("Quorvel/config.txt").
void loadConfig(const std::string& path);

// The setting lines of an opened settings file, up to its end: sets and echoes each setting found
// (the file versions print the banner first). Never fails: a line without a setting is skipped, and
// a volume that is no whole number gets one line naming `source` and keeps the volume it had.
void loadConfig(std::istream& input, const std::string& source = configFilePath());

// The window sizes the game can draw. The glow's quarter-size targets need at least one pixel on
// each side; beyond the upper bound every frame costs seconds and gigabytes even where OpenGL
// allows it.
constexpr int minWindowSide = 4;
constexpr int maxWindowSide = 8192;

// Empty when both sides lie in [minWindowSide, largest]; otherwise one line naming the setting and
// the range that works: "config: Quorvel/config.txt: width=-5 is out of range, expected 4 to 8192".
std::string windowSizeProblem(int width, int height, int largest);
