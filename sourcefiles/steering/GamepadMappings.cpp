// Extra controller mappings, read line by line.
#include "GamepadMappings.h"

#include "Gl.h"

#include <cctype>
#include <fstream>
#include <iostream>

namespace {

// The window library reads a line of at most this many characters and silently drops a longer one.
constexpr std::size_t longestMappingLine = 1023;
constexpr std::size_t guidLength = 32;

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

} // namespace

int loadGamepadMappings(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    int loaded = 0;
    int lineNumber = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (isBlankOrComment(line))
            continue;
        if (line.size() > longestMappingLine || !startsWithGuid(line) || !updateMappings(line)) {
            std::cout << "controller mappings: " << path << " line " << lineNumber
                      << ": expected a GUID of 32 hex digits, a name and the controls, at most "
                      << longestMappingLine << " characters; line ignored" << std::endl;
            continue;
        }
        ++loaded;
    }
    std::cout << "Controller mappings: " << loaded << " lines from " << path << std::endl;
    return loaded;
}
