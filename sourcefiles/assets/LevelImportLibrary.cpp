// Loads the level import library's C interface at run time.
#include "LevelImportLibrary.h"

#include <dlfcn.h>

#ifndef QUORVEL_IMPORT_LIBRARY
#define QUORVEL_IMPORT_LIBRARY "libassimp.so.5"
#endif

namespace {

// One symbol of the library as a function pointer of the expected type; false when it is missing.
template <typename Function>
bool findCall(void* library, const char* name, Function& outCall)
{
    void* address = dlsym(library, name);
    if (!address)
        return false;
    outCall = reinterpret_cast<Function>(address);
    return true;
}

std::string loadOnce(LevelImportLibrary& outLibrary)
{
    // Kept loaded for the rest of the process: the import's scene lives in its memory.
    void* library = dlopen(QUORVEL_IMPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* words = dlerror();
        return words ? words : QUORVEL_IMPORT_LIBRARY " cannot be loaded";
    }
    LevelImportLibrary found;
    if (!findCall(library, "aiImportFileFromMemory", found.importFromMemory) ||
        !findCall(library, "aiReleaseImport", found.release) || !findCall(library, "aiGetErrorString", found.errorString))
        return QUORVEL_IMPORT_LIBRARY " lacks the calls of its C interface";
    outLibrary = found;
    return {};
}

} // namespace

std::string loadLevelImportLibrary(LevelImportLibrary& outLibrary)
{
    static LevelImportLibrary library;
    static const std::string problem = loadOnce(library);
    outLibrary = library;
    return problem;
}
