// The window and the game's two replaceable inputs.
#include "Platform.h"

#include <utility>

GLFWwindow* window = nullptr;

namespace {
std::function<int(int)> keyReader;
std::function<double()> clockReader;
}

int readKey(int key)
{
    if (keyReader)
        return keyReader(key);
    return window ? glfwGetKey(window, key) : GLFW_RELEASE;
}

double readClock()
{
    if (clockReader)
        return clockReader();
    return glfwGetTime();
}

void setKeyReader(std::function<int(int key)> reader)
{
    keyReader = std::move(reader);
}

void setClockReader(std::function<double()> reader)
{
    clockReader = std::move(reader);
}
