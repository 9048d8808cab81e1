// Any bytes as the level file, read by the import library from memory with the game's flags and
// converted by the game's own code, which writes nothing here: whatever the library hands over,
// the conversion either refuses it with one line or gives meshes of whole triangles whose indices
// lie below their vertex counts, under names that are safe cache file names.
#include "FuzzCheck.h"
#include "MeshStorage.h"
#include "ReleaseMesh.h"

#include <assimp/Importer.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // As the game does before the library parses the file.
    if (xmlNestingDepth(reinterpret_cast<const char*>(data), size) > maxLevelNesting ||
        !indexListProblem(reinterpret_cast<const char*>(data), size).empty())
        return 0;
    auto storage = MeshStorage::createEmpty();
    // The library linked into this target, called as the import's child calls it: from memory.
    Assimp::Importer importer;
    storage->scene = importer.ReadFileFromMemory(data, size, levelImportFlags, "dae");
    if (!storage->scene || !storage->scene->mRootNode)
        return 0;
    const std::string problem = storage->convertScene({});
    FUZZ_CHECK(problem.find('\n') == std::string::npos);
    for (const auto& [name, mesh] : storage->meshes) {
        if (problem.empty()) {
            FUZZ_CHECK(cacheNameProblem(name).empty());
            FUZZ_CHECK(mesh.indexCount % 3 == 0);
            for (std::uint32_t i = 0; i < mesh.indexCount; ++i)
                FUZZ_CHECK(mesh.indices[i] < mesh.vertexCount);
        }
    }
    // Every converted mesh was allocated once; a replaced one is lost, as in the game, so only
    // the stored ones are released here (leak detection is off for this target).
    for (const auto& [name, mesh] : storage->meshes)
        releaseMesh(mesh);
    return 0;
}

// A node with two meshes keeps the second: the first one's arrays live on unreferenced, as they do
// in the game (no mesh is ever freed), so leaks are not reported for this target.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
