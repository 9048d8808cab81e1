// Turns the game's shader and image files into OpenGL objects.
#pragma once

#include "Gl.h"

#include <string>

// Loads shaders (failures end the game) and textures (failures print a line and the game goes
// on). Holds only its two folders, so any number of loads may share one loader; it keeps no
// record of what it made: shader, program and texture ids belong to the caller.
// Every operation needs the game's current OpenGL context.
class AssetLoader {
public:
    // shaders and programs
    // Compiles the file (relative to shaderFolder) for the stage (GL_VERTEX_SHADER or
    // GL_FRAGMENT_SHADER); never returns 0.
    GLuint loadShader(GLenum shaderType, const std::string& fileName) const;
    // Links the two shaders into a program and deletes them; never returns 0.
    GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader) const;
    // loadShader for both files, then linkProgram.
    GLuint createProgram(const std::string& vertexFileName, const std::string& fragmentFileName) const;

    // textures
    // Fills a texture the caller generated from an image (relative to textureFolder): 2D with
    // repeat wrapping, trilinear filtering and mipmaps; leaves it bound to GL_TEXTURE_2D.
    void loadTexture2D(GLuint texture, const std::string& fileName) const;
    // The same from the image's first row as a 1D texture with nearest filtering and no mipmaps.
    void loadTexture1D(GLuint texture, const std::string& fileName) const;
    // A new 2D texture from a DXT1/DXT3/DXT5 DDS file (path used as given); 0 when the file
    // cannot be opened or is not such a file. Only levels held completely by the file are uploaded.
    GLuint loadDDS(const char* path) const;

    std::string shaderFolder = "Quorvel/Shaderfiles/";   // ends in "/"; relative to the working directory
    std::string textureFolder = "Quorvel/Texturefiles/"; // ends in "/"; relative to the working directory
};
