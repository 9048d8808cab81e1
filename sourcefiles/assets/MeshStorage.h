// Imports the level's meshes and reads and writes the mesh cache.
#pragma once

#include "MeshInfo.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Every mesh of the level by name. The game's one instance fills itself on the first
// getInstance(), by importing "level.dae" (writing a cache file per mesh) or, with the setting
// loadBinaries on, by reading the fourteen cache files; afterwards it only answers lookups.
// Owns the meshes' map and the importer with the imported scene; never destroyed.
class MeshStorage {
public:
    // The game's storage, created and filled on the first call.
    static MeshStorage* getInstance();

    // A storage that has loaded nothing, for tools and tests that run the import or the cache
    // reading themselves (relative to the working directory, like the game).
    static std::unique_ptr<MeshStorage> createEmpty();

    // A copy of the mesh stored under the name, sharing its arrays; a missing name ends the game.
    MeshInfo getMesh(const std::string& name) const;

    // the import path: loadMeshes -> processNode -> processMesh -> writeProtoBinary
    // Imports a COLLADA file, converting and caching every mesh of every node.
    void loadMeshes(const std::string& path);
    // Writes the mesh to "<meshFolder>protoBinaries/<name>.txt"; a failed write ends the game.
    void writeProtoBinary(const MeshInfo& meshInfo) const;

    // the cache path: loadMeshBinaries -> readProtoBinary
    // Reads the fourteen cache files the level is built from, in a fixed order.
    void loadMeshBinaries();
    // Reads one cache file and stores its mesh under the name inside it; a missing, unreadable or
    // inconsistent file ends the game.
    void readProtoBinary(const std::string& path);

    std::map<std::string, MeshInfo> meshes;             // by name; a later mesh replaces an earlier one
    std::string meshFolder = "Quorvel/Meshfiles/";      // relative to the working directory
    int meshCount = 0;                                  // meshes converted or read so far
    const aiScene* scene = nullptr;                     // the imported level; owned by importer
    Assimp::Importer importer;                          // keeps scene alive as long as the storage

private:
    MeshStorage() = default;

    void processNode(const aiNode* node);
    void processMesh(const aiMesh* mesh, const aiNode* node);
};

// Fills outInterpolatedNormals (3 floats per vertex) with the normalised sum of the normals of all
// vertices whose positions compare equal as floats (so 0 and -0 are the same coordinate, while a
// last-bit difference is not). Each vertex weighs equally; a sum of length 0 stays (0, 0, 0).
void interpolateNormals(const float* positions, const float* normals, std::uint32_t vertexCount,
                        float* outInterpolatedNormals);
