// Saves what the window shows as a PNG file, and finds where F12's pictures go.
#include "Screenshot.h"

#include "Gl.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// user-dirs.dirs is a few lines; anything larger is not one.
constexpr std::uintmax_t largestUserDirsFile = 64 * 1024;
// Names tried for pictures taken in the same second before giving up.
constexpr int maxSameSecondCopies = 1000;

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void appendChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The value of a user-dirs.dirs line `XDG_PICTURES_DIR="$HOME/Pictures"`: the quotes taken off
// and backslash escapes undone; "$HOME" at the start is the home folder. Empty for a relative path
// or a line that is not the pictures folder's.
std::string picturesFolderFromLine(std::string line, const std::string& home)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    const std::string key = "XDG_PICTURES_DIR=";
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
        return "";
    std::string value = line.substr(start + key.size());
    const std::size_t end = value.find_last_not_of(" \t");
    value = end == std::string::npos ? "" : value.substr(0, end + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        unescaped += value[i];
    }
    const std::string homeVariable = "$HOME";
    if (unescaped.compare(0, homeVariable.size(), homeVariable) == 0 &&
        (unescaped.size() == homeVariable.size() || unescaped[homeVariable.size()] == '/')) {
        if (home.empty())
            return "";
        return home + unescaped.substr(homeVariable.size());
    }
    return !unescaped.empty() && unescaped.front() == '/' ? unescaped : "";
}

// Whether a file of the path exists (a dangling link counts). False with a line when the folder
// cannot be checked at all.
bool nameTaken(const std::string& path, bool& outCheckable)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    outCheckable = true;
    if (error && error != std::errc::no_such_file_or_directory) {
        std::cout << "screenshot: " << path << ": cannot be checked: " << error.message() << std::endl;
        outCheckable = false;
        return false;
    }
    return fs::exists(status);
}

} // namespace

std::string picturesFolder(const char* environmentFolder, const char* configHome, const char* home)
{
    if (environmentFolder && *environmentFolder)
        return environmentFolder;
    const std::string homeFolder = home ? home : "";
    std::string userDirs;
    if (configHome && *configHome)
        userDirs = std::string(configHome) + "/user-dirs.dirs";
    else if (!homeFolder.empty())
        userDirs = homeFolder + "/.config/user-dirs.dirs";
    else
        return "";
    // A pipe or a device there would block or never end: a small regular file only.
    std::error_code error;
    if (!fs::is_regular_file(userDirs, error) || fs::file_size(userDirs, error) > largestUserDirsFile || error)
        return "";
    std::ifstream file(userDirs);
    std::string line;
    std::string folder;
    while (std::getline(file, line)) {
        const std::string found = picturesFolderFromLine(line, homeFolder);
        if (!found.empty())
            folder = found;  // the last line of the key wins, as in a shell
    }
    return folder;
}

std::string screenshotName(std::time_t now, const std::string& folder)
{
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream name;
    if (!folder.empty()) {
        name << folder;
        if (folder.back() != '/')
            name << '/';
    }
    name << "quorvel-" << std::put_time(&local, "%Y-%m-%d-%H%M%S") << ".png";
    return name.str();
}

std::string savePicturesScreenshot(int width, int height, std::time_t now)
{
    const std::string folder =
        picturesFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    std::string path = screenshotName(now, folder);
    // The full path, so the player finds the picture whatever the working directory was.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (!error)
        path = absolute.string();
    // Two in the same second keep both pictures.
    const std::string stem = path.substr(0, path.size() - 4);
    bool checkable = true;
    for (int copy = 2; nameTaken(path, checkable); ++copy) {
        if (copy > maxSameSecondCopies) {
            std::cout << "screenshot: " << stem << ".png: every name up to -" << maxSameSecondCopies << " is taken"
                      << std::endl;
            return "";
        }
        path = stem + "-" + std::to_string(copy) + ".png";
    }
    if (!checkable || !saveScreenshot(path, width, height))
        return "";
    std::cout << "Screenshot saved to " << path << std::endl;
    return path;
}

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbTopDown)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    if (width <= 0 || height <= 0 || rgbTopDown.size() != rowBytes * static_cast<std::size_t>(height)) {
        std::cout << "screenshot: " << path << ": expected " << width << " x " << height << " RGB pixels" << std::endl;
        return false;
    }

    // Each row starts with filter type 0 (none).
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = rgbTopDown.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        std::cout << "screenshot: " << path << ": compression failed" << std::endl;
        return false;
    }
    compressed.resize(compressedSize);

    std::vector<std::uint8_t> header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header.push_back(8);  // bit depth
    header.push_back(2);  // colour type: RGB
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // no interlace

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::cout << "screenshot: " << path << ": cannot be written" << std::endl;
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::cout << "screenshot: " << path << ": cannot be written" << std::endl;
        return false;
    }
    return true;
}

bool saveScreenshot(const std::string& path, int width, int height)
{
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());

    // OpenGL's rows run bottom-up, PNG's top-down.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(height - 1 - y)),
                    rowBytes, topDown.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)));
    return writePng(path, width, height, topDown);
}
