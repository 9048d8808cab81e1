// One mesh of the level as the scene objects and the physics shapes use it.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

// A mesh: counts, name, six vertex and index arrays and the model matrix.
// The arrays are allocated once per mesh (import or cache read, zero-filled where the mesh lacks
// an attribute) and live for the whole run: copies share them and no MeshInfo frees them.
class MeshInfo {
public:
    // An empty mesh: no name, no vertices, identity matrix.
    MeshInfo() = default;
    MeshInfo(std::string name, std::uint32_t vertexCount, std::uint32_t indexCount, float* positions,
             float* normals, float* interpolatedNormals, float* colors, float* uvs, std::uint32_t* indices,
             const glm::mat4& modelMatrix);

    // A mesh of n vertices and m indices with its arrays allocated once and filled with zeros, so
    // an attribute its source lacks never reads as stale memory; the caller then fills them.
    static MeshInfo allocate(std::string name, std::uint32_t vertexCount, std::uint32_t indexCount);

    std::uint32_t vertexCount = 0;           // n
    std::uint32_t indexCount = 0;            // m, three per triangle
    std::string name;                        // name of the level node the mesh came from
    float* positions = nullptr;              // 3 n: x, y, z per vertex (mesh space)
    float* normals = nullptr;                // 3 n: imported normal per vertex
    float* interpolatedNormals = nullptr;    // 3 n: normalised sum of the normals at the same position
    float* colors = nullptr;                 // 3 n: red, green, blue per vertex
    float* uvs = nullptr;                    // 2 n: u, v per vertex (texture coordinate set 0)
    std::uint32_t* indices = nullptr;        // m: triangle list, each index below n (GL_UNSIGNED_INT)
    glm::mat4 modelMatrix = glm::mat4(1.0f); // the level node's own transformation, column-major
};
