// Any bytes as the message the level import's child process hands to the game: a refused message
// gives nothing and allocates nothing; an accepted one gives meshes whose arrays hold exactly what
// their counts say, with every index below the vertex count, each under the name inside it.
#include "FuzzCheck.h"
#include "MeshStorage.h"
#include "ReleaseMesh.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, MeshInfo> meshes;
    int meshCount = -1;
    const std::string problem = readImportedMeshes(bytes, meshes, meshCount);
    if (!problem.empty()) {
        FUZZ_CHECK(meshes.empty() && meshCount == -1);
        return 0;
    }
    FUZZ_CHECK(meshCount >= 0);
    for (const auto& [name, mesh] : meshes) {
        FUZZ_CHECK(mesh.name == name);
        FUZZ_CHECK(mesh.indexCount % 3 == 0);
        for (std::uint32_t i = 0; i < mesh.indexCount; ++i)
            FUZZ_CHECK(mesh.indices[i] < mesh.vertexCount);
        // Reading the last value of every array lets AddressSanitizer prove its length.
        if (mesh.vertexCount > 0) {
            const std::size_t last = 3 * static_cast<std::size_t>(mesh.vertexCount) - 1;
            volatile float sum = mesh.positions[last] + mesh.normals[last] + mesh.interpolatedNormals[last] +
                                 mesh.colors[last] + mesh.uvs[2 * static_cast<std::size_t>(mesh.vertexCount) - 1];
            (void)sum;
        }
        releaseMesh(mesh);
    }
    return 0;
}
