// Any bytes as a mesh cache file: a refused file must be refused before anything is sized from its
// counts, and an accepted one must give a mesh whose arrays hold exactly what its counts say, every
// index below the vertex count, and the file's values bit for bit.
#include "FuzzCheck.h"
#include "MeshCache.h"
#include "ReleaseMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every value of the array against the message's field; reading the whole array also lets
// AddressSanitizer prove it is as long as the counts say.
template <typename Field>
void checkArray(const float* values, std::size_t count, const Field& field)
{
    FUZZ_CHECK(static_cast<std::size_t>(field.size()) == count);
    for (std::size_t i = 0; i < count; ++i)
        FUZZ_CHECK(sameBits(values[i], field.Get(static_cast<int>(i))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream input(bytes);
    MeshInfo mesh;
    const bool accepted = readMeshCache(input, mesh);

    proto::MeshInfoProto message;
    const bool parsed = message.ParsePartialFromString(bytes);
    FUZZ_CHECK(accepted == (parsed && isWellFormedMesh(message)));
    if (!accepted) {
        FUZZ_CHECK(mesh.positions == nullptr && mesh.indices == nullptr);
        return 0;
    }

    const std::size_t n = mesh.vertexCount;
    FUZZ_CHECK(mesh.vertexCount == message.vertexcount() && mesh.indexCount == message.indexcount());
    FUZZ_CHECK(mesh.name == message.name());
    checkArray(mesh.positions, 3 * n, message.positions());
    checkArray(mesh.normals, 3 * n, message.normals());
    checkArray(mesh.interpolatedNormals, 3 * n, message.interpolatednormals());
    checkArray(mesh.colors, 3 * n, message.colors());
    checkArray(mesh.uvs, 2 * n, message.uvs());
    FUZZ_CHECK(message.indices_size() == static_cast<int>(mesh.indexCount));
    for (std::uint32_t i = 0; i < mesh.indexCount; ++i) {
        FUZZ_CHECK(mesh.indices[i] < mesh.vertexCount);
        FUZZ_CHECK(mesh.indices[i] == static_cast<std::uint32_t>(message.indices(static_cast<int>(i))));
    }
    const float* matrix = &mesh.modelMatrix[0][0];
    for (int i = 0; i < 16; ++i)
        FUZZ_CHECK(sameBits(matrix[i], message.modelmatrix(i)));

    // Writing the mesh back gives a message the reader accepts again: the cache round-trips.
    FUZZ_CHECK(isWellFormedMesh(meshInfoToProto(mesh)));
    releaseMesh(mesh);
    return 0;
}
