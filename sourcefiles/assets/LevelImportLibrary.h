// The level import library, loaded at run time by the process that imports the level.
#pragma once

#include <assimp/scene.h>

#include <string>

// The three calls of the import library's C interface that the level import needs. The game
// process never loads the library: only the import's child process does (loadLevelImportLibrary),
// so its code and its dependencies take no memory and no start-up time in a game that plays from
// the mesh cache, and whatever it does to its process ends with that child.
struct LevelImportLibrary {
    // Parses the text (of the given length, with the format hint) with the post-processing flags;
    // null when the library refuses it. The scene stays valid until release.
    const aiScene* (*importFromMemory)(const char* text, unsigned int length, unsigned int flags,
                                       const char* hint) = nullptr;
    void (*release)(const aiScene* scene) = nullptr;
    // The library's words on the last import that failed.
    const char* (*errorString)() = nullptr;
};

// Loads the library into this process (once; later calls give the same answer). Empty when every
// call was found; otherwise the loader's words on why not.
std::string loadLevelImportLibrary(LevelImportLibrary& outLibrary);
