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

std::string meshCacheProblem(const proto::MeshInfoProto& message)
{
    if (!message.has_vertexcount())
        return "no vertex count";
    if (!message.has_indexcount())
        return "no index count";
    const std::uint32_t n = message.vertexcount();
    const std::uint32_t m = message.indexcount();
    // The indices make whole triangles; a partial one has no place in a triangle list.
    if (m % 3 != 0)
        return "index count " + std::to_string(m) + " is not a multiple of 3";
    const struct {
        const char* field;
        int size;
        std::uint64_t perItem;
        std::uint32_t count;
    } arrays[] = {
        {"positions", message.positions_size(), 3, n},
        {"normals", message.normals_size(), 3, n},
        {"interpolatedNormals", message.interpolatednormals_size(), 3, n},
        {"colors", message.colors_size(), 3, n},
        {"uvs", message.uvs_size(), 2, n},
        {"indices", message.indices_size(), 1, m},
    };
    for (const auto& array : arrays) {
        if (!holdsExactly(array.size, array.count, array.perItem)) {
            return std::string(array.field) + " holds " + std::to_string(array.size) + " values, expected " +
                   std::to_string(array.perItem * array.count);
        }
    }
    if (message.modelmatrix_size() != matrixValueCount)
        return "modelMatrix holds " + std::to_string(message.modelmatrix_size()) + " values, expected 16";
    for (int i = 0; i < message.indices_size(); ++i) {
        const std::int32_t index = message.indices(i);
        if (index < 0 || static_cast<std::uint32_t>(index) >= n) {
            return "index " + std::to_string(i) + " is " + std::to_string(index) + ", expected below the vertex count " +
                   std::to_string(n);
        }
    }
    return {};
}

bool isWellFormedMesh(const proto::MeshInfoProto& message)
{
    return meshCacheProblem(message).empty();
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

bool readMeshCache(std::istream& input, MeshInfo& outMesh, std::string& outProblem)
{
    proto::MeshInfoProto message;
    // Parsed partially so that a missing count is refused by the check below rather than by the
    // parser; the counts are then checked against the arrays before anything is sized from them.
    if (!message.ParsePartialFromIstream(&input)) {
        outProblem = "not a mesh cache message";
        return false;
    }
    outProblem = meshCacheProblem(message);
    if (!outProblem.empty())
        return false;
    outMesh = meshInfoFromProto(message);
    return true;
}

bool readMeshCache(std::istream& input, MeshInfo& outMesh)
{
    std::string problem;
    return readMeshCache(input, outMesh, problem);
}
