// One place that pulls in the OpenGL entry points and the window library, in the order they need.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
