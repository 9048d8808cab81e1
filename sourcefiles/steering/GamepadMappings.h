// Extra controller mappings: the file of mapping lines the window library learns at start-up.
#pragma once

#include <cstdint>
#include <string>

// The file read at start-up when it exists, in the format of the SDL game controller database.
constexpr const char* gamepadMappingsPath = "Quorvel/gamecontrollerdb.txt";

// The whole SDL database, every platform's lines, is well below a megabyte.
constexpr std::uint64_t maxGamepadMappingsBytes = std::uint64_t(4) << 20;

// The window library looks every new mapping up among all it has, so its time grows with the
// square of their number: 2000 take a few hundredths of a second, 20 000 take seconds. The
// database holds well under a thousand for one platform.
constexpr int maxGamepadMappings = 2000;

// What a line of the file is to the game, before the window library sees it.
enum class MappingLine {
    blank,         // empty, white space or a comment (#): skipped silently
    otherPlatform, // a mapping for another platform (its platform field is not Linux): skipped silently
    mapping,       // to be handed to the window library
    refused,       // reported and skipped: no GUID of 32 hex digits and a comma first, longer than the
                   // library reads (1023 characters), or a name longer than it keeps (127)
};
// The line without its line break; outProblem says why a line is refused, in a few words.
MappingLine classifyMappingLine(const std::string& line, std::string& outProblem);

// Hands every mapping line of the file to the window library (glfwUpdateGamepadMappings), one line
// at a time, so that a bad line costs only itself: it is reported in one line and skipped (the
// first few of them; then one line says the rest go unreported). Blank lines and comments (#) are
// skipped silently, and so are lines for another platform (platform:Windows, platform:Mac OS X,
// ...) and a missing file. A file that is not a regular one, or larger than
// maxGamepadMappingsBytes, gets one line and gives no mappings; the mappings after the first
// maxGamepadMappings are ignored with one line. Needs glfwInit; returns the number of lines
// handed over.
int loadGamepadMappings(const std::string& path = gamepadMappingsPath);
