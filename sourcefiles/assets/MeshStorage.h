// Imports the level's meshes and reads and writes the mesh cache.
#pragma once

#include "DataFolder.h"
#include "MeshInfo.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Assimp's real-time preset at its highest quality, plus deboning. No flipping of texture
// coordinates or winding and no change of handedness: the level is used as the file has it.
constexpr unsigned int levelImportFlags = aiProcessPreset_TargetRealtime_MaxQuality | aiProcess_Debone;

// Every mesh of the level by name. The game has one instance per level folder (the arena played);
// each fills itself on the first getInstance() for its folder, by importing "level.dae" (writing a
// cache file per mesh) or, with the setting loadBinaries on, by reading the fourteen cache files and
// those of the arena's further pieces; afterwards it only answers lookups. Owns the meshes' map;
// never destroyed, so an arena played again is not loaded again.
class MeshStorage {
public:
    // The storage of the level folder in use, created and filled on the first call for that folder.
    static MeshStorage* getInstance();
    // The level folder (ending in "/") that getInstance() answers for from now on, and the meshes
    // its level has beyond the fourteen. Until the first call: the data folder's "Meshfiles/".
    static void useLevelFolder(const std::string& folder, const std::vector<std::string>& extraMeshes);
    // The storage of a level folder and the meshes its level has beyond the fourteen, created and
    // filled on the first call for that folder, without changing the folder in use.
    static MeshStorage* forLevelFolder(const std::string& folder, const std::vector<std::string>& extraMeshes);

    // A storage that has loaded nothing, for tools and tests that run the import or the cache
    // reading themselves (relative to the working directory, like the game).
    static std::unique_ptr<MeshStorage> createEmpty();

    // A copy of the mesh stored under the name, sharing its arrays; a missing name ends the game.
    MeshInfo getMesh(const std::string& name) const;

    // the import path: loadMeshes -> importInChild -> importLevel -> convertScene -> processNode
    // -> processMesh, then writeMeshCache
    // Imports a COLLADA file, converting every mesh of every node, and only when the whole level
    // converted (holding every mesh named in requiredMeshes) replaces the cache files of its meshes
    // at once. The file is read only when it is a regular file of at most 64 MB; the import runs in
    // a child process, so that even a crash inside the import library ends in one line naming the
    // file. Any problem ends the game with the old cache untouched.
    void loadMeshes(const std::string& path, const std::vector<std::string>& requiredMeshes = {});
    // Runs importLevel in a child process, which prints the import's lines and hands the meshes back
    // through a pipe as cache messages; they are read with the cache's own checks into `meshes`
    // and meshCount. Empty when the level is usable; otherwise the one line that stops the import,
    // also when the child died (by a signal or a bad exit status).
    std::string importInChild(const std::string& text, const std::vector<std::string>& requiredMeshes);
    // Imports the level from its text in this process (the import library never sees a path; it is
    // loaded into the process here, see LevelImportLibrary.h) and converts it with convertScene. Empty, or the line that stops the import; a text the library
    // refuses first prints the fixed "Error when loading models" line and gives the library's words.
    std::string importLevel(const std::string& text, const std::vector<std::string>& requiredMeshes);
    // Converts the imported `scene` into `meshes` (counting meshCount), writing nothing. Empty when
    // the level is usable; otherwise the one line that says what is wrong with it.
    std::string convertScene(const std::vector<std::string>& requiredMeshes);
    // Writes the mesh to "<meshFolder>protoBinaries/<name>.txt"; a failed write ends the game.
    void writeProtoBinary(const MeshInfo& meshInfo) const;
    // Writes the cache file of every stored mesh: each to a temporary file beside its final name,
    // written out to the disk, then all renamed into place. A failure removes the temporaries and
    // ends the game before any old file is replaced.
    void writeMeshCache() const;

    // the cache path: loadMeshBinaries -> readProtoBinary
    // Reads the fourteen cache files the level is built from, in a fixed order, then those of
    // extraMeshNames.
    void loadMeshBinaries();
    // Reads one cache file and stores its mesh under the name inside it; a missing, unreadable or
    // inconsistent file ends the game.
    void readProtoBinary(const std::string& path);

    std::map<std::string, MeshInfo> meshes;             // by name; a later mesh replaces an earlier one
    std::string meshFolder = dataFolder() + "Meshfiles/"; // "Quorvel/Meshfiles/" unless the data lives elsewhere
    int meshCount = 0;                                  // meshes converted or read so far
    std::vector<std::string> extraMeshNames;            // the level's meshes beyond levelMeshNames()
    bool writeCache = true;     // the import writes the cache; off when the cache folder is not writable
    const aiScene* scene = nullptr;                     // the level imported in this process (importLevel);
                                                        // the import library's, kept to the process's end

private:
    MeshStorage() = default;

    // Each gives an empty string, or the line that stops the import.
    std::string processNode(const aiNode* node, std::size_t depth);
    std::string processMesh(const aiMesh* mesh, const aiNode* node);
    std::string levelLine(const std::string& problem) const;
    void writeCacheFiles(const std::vector<const MeshInfo*>& files) const;

    std::string levelPath; // the level being imported, for its messages
};

// The fourteen meshes the game builds its level from, in the order the cache path reads them.
const std::vector<std::string>& levelMeshNames();

// A mesh's name becomes its cache file's name. Empty when it is a plain file name; otherwise why
// not: empty, "." or "..", or holding a slash, a backslash or a control character.
std::string cacheNameProblem(const std::string& name);

// The name in double quotes, with control characters, quotes and backslashes as \xNN, so that a
// message naming it stays one line.
std::string printableName(const std::string& name);

// No level needs more nesting than this; the import library's recursion and ours stay shallow.
constexpr std::size_t maxLevelNesting = 256;

// The deepest nesting of XML elements in the text (comments, CDATA, processing instructions and
// declarations skipped; a self-closing element counts as nothing). Linear, recursion-free.
std::size_t xmlNestingDepth(const char* data, std::size_t size);

// Empty when every COLLADA index list (<p>, <vcount>, <h>) holds only digits and white space;
// otherwise the first stray character, in a few words. The import library loops on one, without end.
std::string indexListProblem(const char* data, std::size_t size);

// What the game checks of the level file's text before the import library parses it: the nesting
// (at most maxLevelNesting) and the index lists. Empty when both hold.
std::string levelTextProblem(const char* data, std::size_t size);

// The import's child process hands its result to the game as one message: the meshes stored and
// the number converted, each mesh in the cache's own serialisation...
std::string importedMeshesMessage(const std::map<std::string, MeshInfo>& meshes, int meshCount);
// ...or the one line that stops the import.
std::string importFailedMessage(const std::string& line);
// Reads such a message: every mesh is checked as a cache file is before any is allocated. Empty,
// with the meshes and the count given; otherwise the line of a failed import, or what is wrong
// with the message in a few words ("a mesh cut short"), with nothing allocated or given.
std::string readImportedMeshes(const std::string& bytes, std::map<std::string, MeshInfo>& outMeshes, int& outMeshCount);

// Fills outInterpolatedNormals (3 floats per vertex) with the normalised sum of the normals of all
// vertices whose positions compare equal as floats (so 0 and -0 are the same coordinate, while a
// last-bit difference is not). Each vertex weighs equally; a sum of length 0 stays (0, 0, 0).
void interpolateNormals(const float* positions, const float* normals, std::uint32_t vertexCount,
                        float* outInterpolatedNormals);
