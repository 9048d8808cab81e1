// The program building shared by the shadow pass, the bloom passes and the fire particles.
#include "EffectProgram.h"

#include "AssetLoader.h"
#include "Fatal.h"

GLuint buildEffectProgram(const std::string& vertexFile, const std::string& fragmentFile)
{
    const GLuint program = glCreateProgram();
    if (program == 0)
        fatalError("Failed to create program! :(");
    const AssetLoader glsm;
    const GLuint vertexShader = glsm.loadShader(GL_VERTEX_SHADER, vertexFile);
    const GLuint fragmentShader = glsm.loadShader(GL_FRAGMENT_SHADER, fragmentFile);
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    if (!linkShaders(program, vertexShader, fragmentShader))
        failShaderLink(program, vertexShader, fragmentShader);
    return program;
}
