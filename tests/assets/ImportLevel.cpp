// Rewrites the committed mesh cache from the level file with the game's own import, as a run with
// loadBinaries off would. Run it from the repository root after changing the level:
//     build/quorvel_import_level
#include "MeshStorage.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

int main()
{
    auto storage = MeshStorage::createEmpty();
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
    storage->loadMeshes(storage->meshFolder + "level.dae", levelMeshNames());
    return 0;
}
