// Rewrites a committed mesh cache from its level file with the game's own import, as a run with
// loadBinaries off would. Run it from the repository root after changing a level:
//     build/quorvel_import_level                        today's level, Quorvel/Meshfiles/
//     build/quorvel_import_level Quorvel/Arenas/ring/   an arena's folder (its arena.txt names its further pieces)
#include "Arena.h"
#include "InputFile.h"
#include "MeshStorage.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    auto storage = MeshStorage::createEmpty();
    if (argc > 1)
        storage->meshFolder = std::string(argv[1]) + (std::string(argv[1]).back() == '/' ? "" : "/");
    std::vector<std::string> required = levelMeshNames();
    const InputFile description = readInputFile(storage->meshFolder + "arena.txt", 64 * 1024);
    if (description.status == InputFileStatus::read) {
        Arena arena;
        const std::string problem = readArenaText(description.bytes, storage->meshFolder + "arena.txt", arena);
        if (!problem.empty()) {
            std::cout << problem << std::endl;
            return 2;
        }
        for (const std::string& mesh : arena.pieceMeshes())
            required.push_back(mesh);
    }
    const std::string cacheFolder = storage->meshFolder + "protoBinaries/";
    if (!fs::is_directory(cacheFolder)) {
        std::cout << "quorvel_import_level: " << cacheFolder << " not found; run from the repository root" << std::endl;
        return 2;
    }
    // The cache must hold exactly what an import writes: files of meshes the level no longer has go.
    for (const auto& entry : fs::directory_iterator(cacheFolder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            fs::remove(entry.path());
    }
    storage->loadMeshes(storage->meshFolder + "level.dae", required);
    return 0;
}
