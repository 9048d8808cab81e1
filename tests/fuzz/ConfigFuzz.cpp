// Any bytes as the settings file "Quorvel/config.txt": reading must stay inside every line and
// never overflow a number, and the game state must end up with what the last echo of each setting
// says (the echo is the player's only view of what was taken); a volume that was refused is not
// taken.
#include "Config.h"
#include "FuzzCheck.h"
#include "GameState.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Start values of the two numbers: a field no line set must still hold them.
constexpr int untouchedWidth = -12345;
constexpr int untouchedHeight = -54321;
constexpr int untouchedVolume = 77;

// The text after the last echo line starting with `prefix`, if any.
std::optional<std::string> lastEcho(const std::string& echo, const std::string& prefix)
{
    std::optional<std::string> value;
    std::istringstream lines(echo);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0)
            value = line.substr(prefix.size());
    }
    return value;
}

void checkInteger(const std::string& echo, const char* prefix, int field, int untouched)
{
    const std::optional<std::string> value = lastEcho(echo, prefix);
    FUZZ_CHECK(value ? *value == std::to_string(field) : field == untouched);
}

void checkBoolean(const std::string& echo, const char* prefix, bool field, bool untouched)
{
    const std::optional<std::string> value = lastEcho(echo, prefix);
    FUZZ_CHECK(field == (value ? *value == "true" : untouched));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameState* state = GameState::getInstance();
    state->width = untouchedWidth;
    state->height = untouchedHeight;
    state->fullscreen = false;
    state->debugMode = true;
    state->loadBinaries = false;
    state->volume = untouchedVolume;

    // The echo goes to standard output; it is caught here instead of flooding the fuzzer's log.
    std::istringstream input(text);
    std::ostringstream echo;
    std::streambuf* const console = std::cout.rdbuf(echo.rdbuf());
    loadConfig(input);
    std::cout.rdbuf(console);

    // At most one echo line per line of the file (lines end at '\n', which no echo contains).
    std::size_t fileLines = 0;
    std::istringstream fileText(text);
    for (std::string line; std::getline(fileText, line);)
        ++fileLines;
    std::size_t echoLines = 0;
    std::istringstream echoText(echo.str());
    for (std::string line; std::getline(echoText, line);)
        ++echoLines;
    FUZZ_CHECK(echoLines <= fileLines);

    checkInteger(echo.str(), "Width: ", state->width, untouchedWidth);
    checkInteger(echo.str(), "Height: ", state->height, untouchedHeight);
    checkBoolean(echo.str(), "Fullscreen: ", state->fullscreen, false);
    checkBoolean(echo.str(), "DebugMode: ", state->debugMode, true);
    checkBoolean(echo.str(), "Load Binaries: ", state->loadBinaries, false);
    // A refused volume is not taken: the volume is the last one echoed.
    checkInteger(echo.str(), "Volume: ", state->volume, untouchedVolume);
    return 0;
}
