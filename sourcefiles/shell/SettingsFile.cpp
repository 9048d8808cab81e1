// The player's own settings file: where it lives, reading it and writing it atomically.
#include "SettingsFile.h"

#include "Config.h"
#include "DataFolder.h"
#include "GameState.h"
#include "InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include <sys/stat.h>

namespace {

// A settings file is a few lines; a larger one is not this game's.
constexpr std::size_t maxSettingsBytes = 64 * 1024;

// Goes to standard output as one line, so a failed read or write never stops the game.
void reportProblem(const std::string& path, const std::string& problem)
{
    std::cout << "settings: " << path << ": " << problem << std::endl;
}

// Bytes that no settings text holds: NUL and the other control characters but tab, CR and LF.
bool isText(const std::string& bytes)
{
    // Bytes of 128 and above pass after the cast to unsigned char, so UTF-8 text is accepted;
    // "a=1\r\n" passes, an escape byte (27) fails.
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 32 && c != '\n' && c != '\r' && c != '\t') || byte == 127;
    });
}

} // namespace

std::string settingsFilePath()
{
    return playerPath("XDG_CONFIG_HOME", ".config", "/quorvel/settings.txt");
}

void loadSettingsFile(const std::string& path)
{
    // An empty path means neither environment variable was set, so nothing is read.
    if (path.empty())
        return;
    struct stat status {};
    // A missing file (ENOENT) is the first run and stays silent; any other failure is reported.
    if (stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT)
            reportProblem(path, std::string("cannot be read (") + std::strerror(errno) + "), using the default settings");
        return;
    }
    // A folder, a FIFO or a device in its place would fail, block or never end.
    if (!S_ISREG(status.st_mode)) {
        reportProblem(path, "is not a file, using the default settings");
        return;
    }
    // Checked before opening, so an oversized file is never read at all.
    if (static_cast<std::size_t>(status.st_size) > maxSettingsBytes) {
        reportProblem(path, "is larger than " + std::to_string(maxSettingsBytes) + " bytes, using the default settings");
        return;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        reportProblem(path, std::string("cannot be read (") + std::strerror(errno) + "), using the default settings");
        return;
    }
    // Reads one byte past the limit: a file that grew after stat yields 65537 bytes, and the size
    // test below rejects it.
    std::string text(maxSettingsBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    // Without a newline, find gives npos and the whole text is taken as the first line.
    std::string firstLine = text.substr(0, text.find('\n'));
    // A file saved with CRLF line ends still matches the header.
    if (!firstLine.empty() && firstLine.back() == '\r')
        firstLine.pop_back();
    if (text.size() > maxSettingsBytes || !isText(text) || firstLine != settingsFileHeader) {
        reportProblem(path, std::string("damaged (expected text starting with \"") + settingsFileHeader +
                                "\"), using the default settings");
        return;
    }
    // Starts right after the header's characters, at its line end, so loadConfig sees an empty
    // line and then the settings.
    std::istringstream lines(text.substr(firstLine.size()));
    loadConfig(lines);
}

std::string settingsFileText()
{
    const GameState* state = GameState::getInstance();
    std::ostringstream text;
    text << settingsFileHeader << "\n"
         << "seats=" << state->seats << "\n"
         << "botLevel=" << state->botLevel << "\n"
         << "matchPoints=" << state->matchPoints << "\n"
         << "arena=" << state->arena << "\n"
         << "volume=" << state->volume << "\n"
         << "fullscreen=" << (state->fullscreen ? "true" : "false") << "\n";
    // Seat 0 is blue, 1 red, 2 green, 3 yellow; a seat with no keys of its own writes no line and
    // keeps its defaults when read back.
    const char* const keyNames[] = {"keysBlue", "keysRed", "keysGreen", "keysYellow"};
    for (int seat = 0; seat < 4; ++seat) {
        if (!state->seatKeys[seat].empty())
            text << keyNames[seat] << "=" << state->seatKeys[seat] << "\n";
    }
    return text.str();
}

bool saveSettingsFile(const std::string& path)
{
    if (path.empty())
        return false;
    std::string problem;
    // "/home/p/.config/game/settings.txt" gives the folder "/home/p/.config/game"; a path without
    // a slash uses the current folder.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!makeFolders(folder, problem)) {
        reportProblem(path, "cannot be written: " + problem);
        return false;
    }
    const std::string cause = replaceFile(path, settingsFileText());
    if (!cause.empty()) {
        reportProblem(path, "cannot be written (" + cause + ")");
        return false;
    }
    return true;
}

void changeSetting(const std::string& key, const std::string& value)
{
    std::istringstream line(key + "=" + value + "\n");
    loadConfig(line);
    // Every change rewrites the whole file; a failed write is only reported, and the setting still
    // holds for this run.
    saveSettingsFile(settingsFilePath());
}
