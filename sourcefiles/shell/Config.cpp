// Reads the settings file into the game state.
//
// A setting line is the key at the very start of the line, one separator character and the
// value up to the end of the line (a carriage return before the line break is not part of it).
// The key is the whole text before the separator: a line whose start merely contains a key, or
// whose value does, sets nothing. The last occurrence of a key wins and every occurrence is echoed.
#include "Config.h"

#include "DataFolder.h"
#include "GameState.h"
#include "InputFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <iostream>
#include <sstream>

namespace {

// A settings file is a few lines; no more than this is read of it.
constexpr std::size_t maxConfigBytes = 64 * 1024;

// Volume: a whole number and nothing else; anything else keeps the volume and says so, since
// atoi's 0 for a typing error would silence the game without a word.
enum class ValueKind { Integer, Boolean, Text, Volume };

// atoi's reading (leading white space, an optional sign, digits up to the first other character,
// 0 without digits), with out-of-range numbers held at the nearest int instead of overflowing.
int parseInteger(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Whether the text is a whole number as atoi reads it (leading white space, an optional sign,
// at least one digit) followed by nothing but white space.
bool isWholeNumber(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    std::strtol(start, &end, 10);
    if (end == start)
        return false;
    for (; *end != '\0'; ++end) {
        if (!std::isspace(static_cast<unsigned char>(*end)))
            return false;
    }
    return end == start + text.size();
}

// The key is the whole text before the separator: the line starts with it, and the character
// after it is no letter, digit or underscore that would make the key a longer word.
bool startsWithKey(const std::string& line, const std::string& key)
{
    if (line.compare(0, key.size(), key) != 0)
        return false;
    if (line.size() == key.size())
        return true;
    const auto separator = static_cast<unsigned char>(line[key.size()]);
    return !std::isalnum(separator) && separator != '_';
}

struct Setting {
    const char* key;
    ValueKind kind;
    const char* echo;
    void* field;
};

} // namespace

std::string configFilePath()
{
    return dataFolder() + "config.txt";
}

void loadConfig()
{
    loadConfig(configFilePath());
}

void loadConfig(const std::string& path)
{
    // The game state (and with it the physics world) comes into being here, file or no file.
    GameState::getInstance();
    std::cout << "------LOAD CONFIG------" << std::endl;
    // Only a regular file is read, and only its beginning: a folder, a FIFO or a device in its
    // place would fail, block or never end, and counts as missing.
    const InputFile file = readInputFile(path, maxConfigBytes, Oversize::takeBeginning);
    if (file.status != InputFileStatus::read) {
        // The game still starts, windowed at 1280 x 720 with the mesh cache.
        std::cout << "config: " << path << ": cannot be opened, using the default settings" << std::endl;
        return;
    }
    std::istringstream lines(file.bytes);
    loadConfig(lines, path);
}

std::string windowSizeProblem(int width, int height, int largest)
{
    const struct {
        const char* key;
        int value;
    } sides[] = {{"width", width}, {"height", height}};
    for (const auto& side : sides) {
        if (side.value < minWindowSide || side.value > largest) {
            return std::string("config: ") + configFilePath() + ": " + side.key + "=" + std::to_string(side.value) +
                   " is out of range, expected " + std::to_string(minWindowSide) + " to " + std::to_string(largest);
        }
    }
    return {};
}

void loadConfig(std::istream& input, const std::string& source)
{
    GameState* state = GameState::getInstance();
    const Setting settings[] = {
        {"width", ValueKind::Integer, "Width: ", &state->width},
        {"height", ValueKind::Integer, "Height: ", &state->height},
        {"fullscreen", ValueKind::Boolean, "Fullscreen: ", &state->fullscreen},
        {"debug", ValueKind::Boolean, "DebugMode: ", &state->debugMode},
        {"loadBinaries", ValueKind::Boolean, "Load Binaries: ", &state->loadBinaries},
        // Kept as written: start-up checks them against the seats and the computer's strengths.
        {"seats", ValueKind::Text, "Seats: ", &state->seats},
        {"botLevel", ValueKind::Text, "Bot Level: ", &state->botLevel},
        {"arena", ValueKind::Text, "Arena: ", &state->arena},
        {"volume", ValueKind::Volume, "Volume: ", &state->volume},
        {"matchPoints", ValueKind::Integer, "Match Points: ", &state->matchPoints},
        {"keysBlue", ValueKind::Text, "Keys Blue: ", &state->seatKeys[0]},
        {"keysRed", ValueKind::Text, "Keys Red: ", &state->seatKeys[1]},
        {"keysGreen", ValueKind::Text, "Keys Green: ", &state->seatKeys[2]},
        {"keysYellow", ValueKind::Text, "Keys Yellow: ", &state->seatKeys[3]},
    };

    std::string line;
    while (std::getline(input, line)) {
        // A file written with Windows line ends reads as one without them.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (const Setting& setting : settings) {
            const std::string key = setting.key;
            if (!startsWithKey(line, key))
                continue;
            // The value starts one separator character after a key standing at the line's start.
            const std::size_t offset = key.size() + 1;
            if (line.size() >= offset) {
                const std::string value = line.substr(offset);
                if (setting.kind == ValueKind::Volume && !isWholeNumber(value)) {
                    std::cout << "config: " << source << ": " << key << "=" << value
                              << ": expected a whole number from 0 to 100; playing at "
                              << *static_cast<int*>(setting.field) << std::endl;
                } else if (setting.kind == ValueKind::Integer || setting.kind == ValueKind::Volume) {
                    const int number = parseInteger(value);
                    *static_cast<int*>(setting.field) = number;
                    std::cout << setting.echo << number << std::endl;
                } else if (setting.kind == ValueKind::Boolean) {
                    *static_cast<bool*>(setting.field) = value == "true";
                    std::cout << setting.echo << value << std::endl;
                } else {
                    *static_cast<std::string*>(setting.field) = value;
                    std::cout << setting.echo << value << std::endl;
                }
            }
            // A line that holds a key but ends before its value has nothing to take: ignored.
            break;
        }
    }
}
