// Extra controller mappings, read line by line.
#include "GamepadMappings.h"

#include "Gl.h"
#include "InputFile.h"

#include <cctype>
#include <iostream>
#include <sstream>

namespace {

// The window library reads a line of at most this many characters and silently drops a longer one.
constexpr std::size_t longestMappingLine = 1023;
constexpr std::size_t guidLength = 32;
// The window library keeps a mapping's name in 128 bytes with its terminating zero.
constexpr std::size_t longestMappingName = 127;
// The platform this build's window library keeps mappings for.
constexpr const char* ownPlatform = "Linux";
// Refused lines reported one by one; a file of noise must not flood the console.
constexpr int maxReportedLines = 20;

bool isBlankOrComment(const std::string& line)
{
    for (char c : line) {
        if (c == '#')
            return true;
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// A mapping starts with its joystick's GUID: 32 hexadecimal digits and a comma. The window
// library takes a line that starts otherwise for a comment and drops it without a word.
bool startsWithGuid(const std::string& line)
{
    if (line.size() <= guidLength || line[guidLength] != ',')
        return false;
    for (std::size_t i = 0; i < guidLength; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(line[i])))
            return false;
    }
    return true;
}

// The name: everything between the GUID's comma and the next one (to the end without one).
std::size_t nameLength(const std::string& line)
{
    const std::size_t start = guidLength + 1;
    const std::size_t end = line.find(',', start);
    return (end == std::string::npos ? line.size() : end) - start;
}

// The value of the line's platform field, empty without one.
std::string platformOf(const std::string& line)
{
    const std::string field = ",platform:";
    const std::size_t at = line.find(field);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + field.size();
    const std::size_t end = line.find(',', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Why a line that is no mapping the window library takes is refused.
std::string malformedLine()
{
    return "expected a GUID of 32 hex digits, a name and the controls, at most " + std::to_string(longestMappingLine) +
           " characters";
}

// Whether the window library took the line without reporting an error. Its error callback is
// silenced meanwhile: the bad line gets the game's own one-line report instead.
bool updateMappings(const std::string& line)
{
    glfwGetError(nullptr);
    const GLFWerrorfun previous = glfwSetErrorCallback(nullptr);
    const int taken = glfwUpdateGamepadMappings(line.c_str());
    const int error = glfwGetError(nullptr);
    glfwSetErrorCallback(previous);
    return taken == GLFW_TRUE && error == GLFW_NO_ERROR;
}

// Prints the report of one refused line, the first maxReportedLines of them, then one line that
// says the rest go unreported.
class BadLineReport {
public:
    explicit BadLineReport(const std::string& path) : path(path) {}

    void refuse(int lineNumber, const std::string& why)
    {
        ++count;
        if (count <= maxReportedLines) {
            std::cout << "controller mappings: " << path << " line " << lineNumber << ": " << why << "; line ignored"
                      << std::endl;
        } else if (count == maxReportedLines + 1) {
            std::cout << "controller mappings: " << path << " line " << lineNumber
                      << ": more lines the game cannot read; they are ignored without a report" << std::endl;
        }
    }

private:
    const std::string& path;
    int count = 0;
};

} // namespace

MappingLine classifyMappingLine(const std::string& line, std::string& outProblem)
{
    if (isBlankOrComment(line))
        return MappingLine::blank;
    if (line.size() > longestMappingLine || !startsWithGuid(line)) {
        outProblem = malformedLine();
        return MappingLine::refused;
    }
    if (nameLength(line) > longestMappingName) {
        outProblem = "the name is " + std::to_string(nameLength(line)) + " characters long, expected at most " +
                     std::to_string(longestMappingName);
        return MappingLine::refused;
    }
    // The file may be the whole database, every platform's lines in one: only this one's count.
    const std::string platform = platformOf(line);
    if (!platform.empty() && platform != ownPlatform)
        return MappingLine::otherPlatform;
    return MappingLine::mapping;
}

int loadGamepadMappings(const std::string& path)
{
    const InputFile file = readInputFile(path, maxGamepadMappingsBytes);
    if (file.status == InputFileStatus::missing)
        return 0;
    if (file.status != InputFileStatus::read) {
        std::cout << "controller mappings: " << path << ": " << file.problem() << "; no mappings loaded" << std::endl;
        return 0;
    }
    std::istringstream lines(file.bytes);
    BadLineReport report(path);
    int loaded = 0;
    int lineNumber = 0;
    std::string line;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string problem;
        const MappingLine kind = classifyMappingLine(line, problem);
        if (kind == MappingLine::refused)
            report.refuse(lineNumber, problem);
        if (kind != MappingLine::mapping)
            continue;
        if (loaded == maxGamepadMappings) {
            std::cout << "controller mappings: " << path << " line " << lineNumber << ": more than "
                      << maxGamepadMappings << " mappings; the rest of the file is ignored" << std::endl;
            break;
        }
        if (!updateMappings(line)) {
            report.refuse(lineNumber, malformedLine());
            continue;
        }
        ++loaded;
    }
    std::cout << "Controller mappings: " << loaded << " lines from " << path << std::endl;
    return loaded;
}
