// Where the game's data lives: the places looked at start-up and the prefix of every data path.
#pragma once

#include <string>
#include <vector>

// The data folder as a path prefix ending in "/". "Quorvel/" (relative to the working directory)
// until start-up sets the folder it found; read when a loader, the sound manager or the settings
// file reader is created, so it is set before any of them.
const std::string& dataFolder();
void setDataFolder(const std::string& folder);  // a "/" is added when missing

// Whether the folder holds the game's data: its four subfolders "Audiofiles", "Meshfiles",
// "Shaderfiles" and "Texturefiles".
bool holdsGameData(const std::string& folder);

// The places the game looks for its data, in order: the folder named by QUORVEL_DATA (when
// set and not empty), "Quorvel/" in the working directory, "../share/quorvel/" beside the
// executable (when its path is known) and the data folder of the source tree the build came from,
// this last one only while the executable lies in the build folder: an installed copy never
// reaches back into the tree it was built from.
std::vector<std::string> dataFolderCandidates(const char* environmentFolder, const std::string& executable,
                                              const std::string& sourceData, const std::string& buildFolder);

// A place of the player's own, as the freedesktop folders have it: the folder the environment
// variable (XDG_CONFIG_HOME, XDG_CACHE_HOME) names when that is an absolute path (a relative one is
// ignored), else `belowHome` (".config", ".cache") in $HOME; `rest` ("/quorvel/settings.txt") is
// added to either. Empty without both.
std::string playerPath(const char* variable, const char* belowHome, const std::string& rest);

// The first candidate that holds the game's data; empty when none does.
std::string findDataFolder(const std::vector<std::string>& candidates);
