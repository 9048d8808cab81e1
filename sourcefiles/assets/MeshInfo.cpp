// One mesh of the level as the scene objects and the physics shapes use it.
#include "MeshInfo.h"

#include <utility>

// Keeps the given pointers as they are, without copying or owning them, so the caller must size
// each array to the counts.
MeshInfo::MeshInfo(std::string name, std::uint32_t vertexCount, std::uint32_t indexCount, float* positions,
                   float* normals, float* interpolatedNormals, float* colors, float* uvs, std::uint32_t* indices,
                   const glm::mat4& modelMatrix)
    : vertexCount(vertexCount),
      indexCount(indexCount),
      name(std::move(name)),
      positions(positions),
      normals(normals),
      interpolatedNormals(interpolatedNormals),
      colors(colors),
      uvs(uvs),
      indices(indices),
      modelMatrix(modelMatrix)
{
}

MeshInfo MeshInfo::allocate(std::string name, std::uint32_t vertexCount, std::uint32_t indexCount)
{
    // Widened to size_t so that 3 * n is computed without wrapping at 32 bits.
    const std::size_t n = vertexCount;
    // The trailing () zero-fills each array. For example, 4 vertices and 6 indices give four
    // 12-float arrays, 8 uv floats and 6 indices.
    return MeshInfo(std::move(name), vertexCount, indexCount, new float[3 * n](), new float[3 * n](),
                    new float[3 * n](), new float[3 * n](), new float[2 * n](), new std::uint32_t[indexCount](),
                    glm::mat4(1.0f));
}
