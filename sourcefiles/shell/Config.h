// Reads the settings file "Quorvel/config.txt" into the game state.
#pragma once

#include <istream>
#include <string>

// The game's settings file, relative to the working directory.
constexpr const char* configFilePath = "Quorvel/config.txt";

// Reads the settings file at the start of the program (creating the game state, and with it the
// physics world) and echoes every setting it finds.
void loadConfig();

// The same, from any file; the game always reads "Quorvel/config.txt".
void loadConfig(const std::string& path);

// The setting lines of an opened settings file, up to its end: sets and echoes each setting found
// (the file versions print the banner first). Never fails: a line without a setting is skipped.
void loadConfig(std::istream& input);
