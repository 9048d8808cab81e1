// The player's own settings file, kept between runs: read after the data folder's config.txt and
// before the command line, written whenever a setting changes in the menus.
#pragma once

#include <string>

// Its first line: the format's name and version. A file that does not start with it is not read.
constexpr const char* settingsFileHeader = "# Quorvel settings 1";

// "$XDG_CONFIG_HOME/quorvel/settings.txt", else "$HOME/.config/quorvel/settings.txt"; empty when
// neither is set (nothing is then read or written).
std::string settingsFilePath();

// Reads the settings file through the same setting lines as config.txt (each one echoed). A
// missing file is the first run and says nothing; a file that cannot be read or is damaged (not
// this game's settings, a newer version, too large, bytes that are no text) gets one line naming
// the file and the problem, and none of it is used. Never stops the game.
void loadSettingsFile(const std::string& path);

// The settings the menus change (seats, botLevel, matchPoints, volume, fullscreen, the seats'
// keys), as the file holds them: the header, then one "key=value" line each.
std::string settingsFileText();

// Writes settingsFileText() atomically: a new temporary file in the same folder (created
// exclusively, so no other file is followed or overwritten), flushed to disk and renamed over the
// old one; the folder is made first. On failure, one line naming the file and the problem; the
// game goes on. Returns whether the file was written.
bool saveSettingsFile(const std::string& path);

// A setting changed in a menu: the line "key=value" goes through the same setting code as the
// files (so it is checked and echoed alike), then the settings file is written again.
void changeSetting(const std::string& key, const std::string& value);
