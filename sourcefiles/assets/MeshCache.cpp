// The mesh cache format: how a MeshInfo maps onto the MeshInfoProto message and which messages
// the game accepts back.
#include "MeshCache.h"

#include <glm/gtc/type_ptr.hpp>

namespace {

constexpr int matrixValueCount = 16;

// Whether a repeated field holds exactly `perItem` values for each of `count` items. The
// product is formed in 64 bits: a count read from a file may be anything up to 2^32 - 1.
bool holdsExactly(int fieldSize, std::uint32_t count, std::uint64_t perItem)
{
    return static_cast<std::uint64_t>(fieldSize) == perItem * count;
}

} // namespace

proto::MeshInfoProto meshInfoToProto(const MeshInfo& mesh)
{
    proto::MeshInfoProto message;
    message.set_name(mesh.name);
    message.set_vertexcount(mesh.vertexCount);
    message.set_indexcount(mesh.indexCount);
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
        for (std::uint32_t j = 0; j < 3; ++j) {
            message.add_positions(mesh.positions[3 * i + j]);
            message.add_normals(mesh.normals[3 * i + j]);
            message.add_interpolatednormals(mesh.interpolatedNormals[3 * i + j]);
            message.add_colors(mesh.colors[3 * i + j]);
        }
        message.add_uvs(mesh.uvs[2 * i]);
        message.add_uvs(mesh.uvs[2 * i + 1]);
    }
    for (std::uint32_t i = 0; i < mesh.indexCount; ++i)
        message.add_indices(static_cast<std::int32_t>(mesh.indices[i]));
    const float* matrix = glm::value_ptr(mesh.modelMatrix);
    for (int i = 0; i < matrixValueCount; ++i)
        message.add_modelmatrix(matrix[i]);
    return message;
}

bool isWellFormedMesh(const proto::MeshInfoProto& message)
{
    if (!message.has_vertexcount() || !message.has_indexcount())
        return false;
    const std::uint32_t n = message.vertexcount();
    const std::uint32_t m = message.indexcount();
    if (!holdsExactly(message.positions_size(), n, 3) || !holdsExactly(message.normals_size(), n, 3) ||
        !holdsExactly(message.interpolatednormals_size(), n, 3) || !holdsExactly(message.colors_size(), n, 3) ||
        !holdsExactly(message.uvs_size(), n, 2) || !holdsExactly(message.indices_size(), m, 1) ||
        message.modelmatrix_size() != matrixValueCount)
        return false;
    for (const std::int32_t index : message.indices()) {
        if (index < 0 || static_cast<std::uint32_t>(index) >= n)
            return false;
    }
    return true;
}

MeshInfo meshInfoFromProto(const proto::MeshInfoProto& message)
{
    const std::uint32_t n = message.vertexcount();
    const std::uint32_t m = message.indexcount();
    MeshInfo mesh = MeshInfo::allocate(message.name(), n, m);
    float* positions = mesh.positions;
    float* normals = mesh.normals;
    float* interpolatedNormals = mesh.interpolatedNormals;
    float* colors = mesh.colors;
    float* uvs = mesh.uvs;
    std::uint32_t* indices = mesh.indices;
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(n); ++i) {
        positions[i] = message.positions(static_cast<int>(i));
        normals[i] = message.normals(static_cast<int>(i));
        interpolatedNormals[i] = message.interpolatednormals(static_cast<int>(i));
        colors[i] = message.colors(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(n); ++i)
        uvs[i] = message.uvs(static_cast<int>(i));
    for (std::uint32_t i = 0; i < m; ++i)
        indices[i] = static_cast<std::uint32_t>(message.indices(static_cast<int>(i)));
    float matrix[matrixValueCount];
    for (int i = 0; i < matrixValueCount; ++i)
        matrix[i] = message.modelmatrix(i);
    mesh.modelMatrix = glm::make_mat4(matrix);
    return mesh;
}

bool readMeshCache(std::istream& input, MeshInfo& outMesh)
{
    proto::MeshInfoProto message;
    // Parsed partially so that a missing count is refused by the check below rather than by the
    // parser; the counts are then checked against the arrays before anything is sized from them.
    if (!message.ParsePartialFromIstream(&input) || !isWellFormedMesh(message))
        return false;
    outMesh = meshInfoFromProto(message);
    return true;
}
