// Small meshes and the game's cel-shading shaders for tests that build real scene objects.
#pragma once

#include "Gl.h"
#include "MeshInfo.h"

#include <glm/glm.hpp>

#include <string>

namespace testmeshes {

// A closed box from lo to hi in mesh space: 24 vertices with flat face normals, smooth normals
// averaged over the faces at each corner, texture coordinates 0..1 per face, 36 indices. Its
// arrays live for the whole run, like every mesh of the game.
MeshInfo makeBox(const std::string& name, const glm::vec3& lo, const glm::vec3& hi,
                 const glm::mat4& modelMatrix = glm::mat4(1.0f));

// A mesh with a name and a placement but no vertices and no indices.
MeshInfo makeEmpty(const std::string& name, const glm::mat4& modelMatrix = glm::mat4(1.0f));

// The scene's two shaders ("celShadingWithContours.vert" and ".frag"), compiled once per process
// from the repository's data folder. Needs testsupport::ensureWindow() first.
struct CelShaders {
    GLuint vertex = 0;
    GLuint fragment = 0;
};
CelShaders celShaders();

// A texture of one colour (2D) and the game's cel-shading ramp (1D), made once per process.
GLuint solidTexture(unsigned char r, unsigned char g, unsigned char b);
GLuint rampTexture();

// A minimal depth program (position at attribute 0, uniform "depthMVP"), as the shadow pass
// publishes in GameState::depthProgram.
GLuint depthProgram();

} // namespace testmeshes
