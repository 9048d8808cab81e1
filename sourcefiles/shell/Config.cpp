// Reads the settings file into the game state.
//
// A setting line is the key at the very start of the line, one separator character and the
// value up to the end of the line. Keys are found anywhere in a line, tested in a fixed order,
// and the value is always taken at the key's fixed offset from the start of the line; the last
// occurrence of a key wins and every occurrence is echoed.
#include "Config.h"

#include "DataFolder.h"
#include "GameState.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <iostream>
#include <sstream>

#include <sys/stat.h>

namespace {

// A settings file is a few lines; no more than this is read of it.
constexpr std::size_t maxConfigBytes = 64 * 1024;

enum class ValueKind { Integer, Boolean, Text };

// atoi's reading (leading white space, an optional sign, digits up to the first other character,
// 0 without digits), with out-of-range numbers held at the nearest int instead of overflowing.
int parseInteger(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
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
    struct stat status {};
    std::ifstream file;
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        file.open(path);
    if (!file.is_open()) {
        // The game still starts, windowed at 1280 x 720 with the mesh cache.
        std::cout << "config: " << path << ": cannot be opened, using the default settings" << std::endl;
        return;
    }
    std::string text(maxConfigBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    std::istringstream lines(text);
    loadConfig(lines);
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

void loadConfig(std::istream& input)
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
        {"volume", ValueKind::Integer, "Volume: ", &state->volume},
        {"matchPoints", ValueKind::Integer, "Match Points: ", &state->matchPoints},
        {"keysBlue", ValueKind::Text, "Keys Blue: ", &state->seatKeys[0]},
        {"keysRed", ValueKind::Text, "Keys Red: ", &state->seatKeys[1]},
        {"keysGreen", ValueKind::Text, "Keys Green: ", &state->seatKeys[2]},
        {"keysYellow", ValueKind::Text, "Keys Yellow: ", &state->seatKeys[3]},
    };

    std::string line;
    while (std::getline(input, line)) {
        for (const Setting& setting : settings) {
            const std::string key = setting.key;
            if (line.find(key) == std::string::npos)
                continue;
            // The value starts one separator character after a key standing at the line's start.
            const std::size_t offset = key.size() + 1;
            if (line.size() >= offset) {
                const std::string value = line.substr(offset);
                if (setting.kind == ValueKind::Integer) {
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
