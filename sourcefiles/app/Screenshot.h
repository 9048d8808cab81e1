// Saves what the window shows as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the window's back buffer (the frame about to be shown) and writes it as an 8-bit RGB PNG.
// Returns false, after one line naming the file, when the file cannot be written.
bool saveScreenshot(const std::string& path, int width, int height);

// Writes rows of RGB pixels (top row first) as a PNG; used by saveScreenshot and by tests.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbTopDown);
