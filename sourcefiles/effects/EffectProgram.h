// The program building shared by the shadow pass, the bloom passes and the fire particles.
#pragma once

#include "Gl.h"

#include <string>

// Creates a program from a vertex and a fragment shader file (in the shader folder) and links
// it; the shaders stay attached and are not deleted. Ends the game with "Failed to create
// program! :(" when no program can be created and with a line naming both files, "Failed to link
// shader program" and the log when linking fails (failShaderLink); file and compile failures end
// it through the asset loader.
GLuint buildEffectProgram(const std::string& vertexFile, const std::string& fragmentFile);
