// Saves what the window shows as a PNG file, and finds where F12's pictures go.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Reads the window's back buffer (the frame about to be shown) and writes it as an 8-bit RGB PNG.
// Returns false, after one line naming the file, when the file cannot be written.
bool saveScreenshot(const std::string& path, int width, int height);

// Writes rows of RGB pixels (top row first) as a PNG; used by saveScreenshot and by tests.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbTopDown);

// F12's pictures
// The folder F12 saves into: XDG_PICTURES_DIR from the environment when set and not empty; else
// the desktop's own setting, the XDG_PICTURES_DIR line of user-dirs.dirs in configHome (home's
// ".config" when configHome is unset or empty), written "$HOME/..." or as an absolute path; else ""
// (the working directory). Only a regular file of at most 64 KB is read as user-dirs.dirs.
std::string picturesFolder(const char* environmentFolder, const char* configHome, const char* home);

// "FOLDER/quorvel-YYYY-MM-DD-HHMMSS.png" in local time; just the name for an empty folder.
std::string screenshotName(std::time_t now, const std::string& folder);

// F12: saves the back buffer in the pictures folder (read from the environment) under the moment's
// name, with "-2", "-3" ... added while a file of that name exists, and prints "Screenshot saved to
// PATH" with the full path. Every failure (a folder that cannot be checked: a loop of links, a
// path too long, no permission; a file that cannot be written) prints one line naming the file and
// returns "": the game goes on. Returns the path saved.
std::string savePicturesScreenshot(int width, int height, std::time_t now);
