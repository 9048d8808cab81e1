// Imports the level's meshes and reads and writes the mesh cache.
#include "MeshStorage.h"

#include "Fatal.h"
#include "GameState.h"
#include "MeshCache.h"

#include <assimp/postprocess.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

// Assimp's real-time preset at its highest quality, plus deboning. No flipping of texture
// coordinates or winding and no change of handedness: the level is used as the file has it.
constexpr unsigned int importFlags = aiProcessPreset_TargetRealtime_MaxQuality | aiProcess_Debone;
static_assert(importFlags == 0x4379ECB, "the level is imported with the post-processing it was made for");

// The meshes the level is built from, read in this order on the cache path.
constexpr std::array<const char*, 14> cacheFileNames = {
    "Cow.txt",      "Cylinder.txt", "Ground.txt", "Laser1.txt", "Laserbeam1.txt", "FlameThrower.txt", "Platform.txt",
    "Platform2.txt", "Blue.txt",    "Red.txt",    "Green.txt",  "Yellow.txt",     "TestObject.txt",   "Wall.txt",
};

// Every imported vertex is drawn pure green; the level's material colours are not used.
constexpr float vertexColor[3] = {0.0f, 1.0f, 0.0f};

// A position key: std::array compares its floats with <, so 0 and -0 are the same key.
using PositionKey = std::array<float, 3>;

} // namespace

void interpolateNormals(const float* positions, const float* normals, std::uint32_t vertexCount,
                        float* outInterpolatedNormals)
{
    using Collector = std::map<PositionKey, std::array<float, 3>>;
    Collector normalsCollector;
    // Each vertex remembers its entry, so the second pass needs no lookup (a NaN coordinate
    // would make a lookup unreliable).
    std::vector<Collector::iterator> entries;
    entries.reserve(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const PositionKey key = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
        const std::array<float, 3> normal = {normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
        const auto [entry, isNew] = normalsCollector.try_emplace(key, normal);
        if (!isNew) {
            for (int j = 0; j < 3; ++j)
                entry->second[j] += normal[j];
        }
        entries.push_back(entry);
    }
    for (auto& [position, sum] : normalsCollector) {
        const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        if (length != 0.0f) {
            for (float& component : sum)
                component /= length;
        }
    }
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        for (int j = 0; j < 3; ++j)
            outInterpolatedNormals[3 * i + j] = entries[i]->second[j];
    }
}

MeshStorage* MeshStorage::getInstance()
{
    static MeshStorage* instance = nullptr;
    if (!instance) {
        instance = new MeshStorage();
        if (GameState::getInstance()->loadBinaries)
            instance->loadMeshBinaries();
        else
            instance->loadMeshes(instance->meshFolder + "level.dae");
    }
    return instance;
}

std::unique_ptr<MeshStorage> MeshStorage::createEmpty()
{
    return std::unique_ptr<MeshStorage>(new MeshStorage());
}

MeshInfo MeshStorage::getMesh(const std::string& name) const
{
    const auto found = meshes.find(name);
    if (found == meshes.end())
        fatalError("Mesh with name " + name + " does not exist in the model file, abort!");
    return found->second;
}

void MeshStorage::loadMeshes(const std::string& path)
{
    std::cout << "------LOADING MESHES------" << std::endl;
    scene = importer.ReadFile(path, importFlags);
    if (!scene || !scene->mRootNode)
        fatalError("Error when loading models, maybe the file " + path + " does not exist or is unreadable.");
    processNode(scene->mRootNode);
    std::cout << "------" << meshCount << " MESHES LOADED------" << std::endl;
}

void MeshStorage::processNode(const aiNode* node)
{
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        processMesh(scene->mMeshes[node->mMeshes[i]], node);
        ++meshCount;
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        processNode(node->mChildren[i]);
}

void MeshStorage::processMesh(const aiMesh* mesh, const aiNode* node)
{
    const std::string name = node->mName.C_Str();
    std::cout << name << ", mesh number " << meshCount << std::endl;
    const std::uint32_t n = mesh->mNumVertices;
    const std::uint32_t m = 3 * mesh->mNumFaces;
    std::cout << "Number of vertices: " << n << std::endl;
    std::cout << "Number of indices: " << m << std::endl;

    // Zero-filled: an attribute the mesh lacks reads as zeros, never as stale memory, both on the
    // GPU and in the cache file.
    MeshInfo meshInfo = MeshInfo::allocate(name, n, m);
    float* positions = meshInfo.positions;
    float* normals = meshInfo.normals;
    float* interpolatedNormals = meshInfo.interpolatedNormals;
    float* colors = meshInfo.colors;
    float* uvs = meshInfo.uvs;
    std::uint32_t* indices = meshInfo.indices;

    // Each missing attribute is reported once per mesh (and not at all for a mesh without vertices).
    if (n > 0 && !mesh->HasPositions())
        std::cout << "Couldn't load positions!" << std::endl;
    if (n > 0 && !mesh->HasTextureCoords(0))
        std::cout << "Couldn't load texture coordinats!" << std::endl;
    if (n > 0 && !mesh->HasNormals())
        std::cout << "Couldn't load normals!" << std::endl;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (mesh->HasPositions()) {
            positions[3 * i] = mesh->mVertices[i].x;
            positions[3 * i + 1] = mesh->mVertices[i].y;
            positions[3 * i + 2] = mesh->mVertices[i].z;
        }
        if (mesh->HasTextureCoords(0)) {
            uvs[2 * i] = mesh->mTextureCoords[0][i].x;
            uvs[2 * i + 1] = mesh->mTextureCoords[0][i].y;
        }
        if (mesh->HasNormals()) {
            normals[3 * i] = mesh->mNormals[i].x;
            normals[3 * i + 1] = mesh->mNormals[i].y;
            normals[3 * i + 2] = mesh->mNormals[i].z;
        }
        for (int j = 0; j < 3; ++j)
            colors[3 * i + j] = vertexColor[j];
    }

    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        // The triangulation leaves points and lines alone; such a face would leave indices unset.
        if (face.mNumIndices != 3) {
            fatalError("Mesh " + name + ": face " + std::to_string(f) + " has " + std::to_string(face.mNumIndices) +
                       " indices, expected 3");
        }
        for (int k = 0; k < 3; ++k)
            indices[3 * f + k] = face.mIndices[k];
    }

    // Assimp's matrix is row-major (a1..a4 is the first row); glm's element [c][r] is column c, row r.
    const aiMatrix4x4& transformation = node->mTransformation;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            meshInfo.modelMatrix[c][r] = transformation[r][c];
    }

    // Without normals the sums are all zero, so every vertex gets (0, 0, 0).
    interpolateNormals(positions, normals, n, interpolatedNormals);

    meshes.insert_or_assign(name, meshInfo);
    writeProtoBinary(meshInfo);
    std::cout << "---" << std::endl;
}

void MeshStorage::writeProtoBinary(const MeshInfo& meshInfo) const
{
    std::cout << "create protoBinary" << std::endl;
    const proto::MeshInfoProto message = meshInfoToProto(meshInfo);
    const std::string path = meshFolder + "protoBinaries/" + meshInfo.name + ".txt";
    // The cache folder is part of the data folder and is never created here.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !message.SerializeToOstream(&file))
        fatalError("Error serializing the proto binary output!");
    file.close();
    if (file.fail())
        fatalError("Error serializing the proto binary output!");
}

void MeshStorage::loadMeshBinaries()
{
    std::cout << "------ LOADING MESH BINARIES------" << std::endl;
    for (const char* fileName : cacheFileNames)
        readProtoBinary(meshFolder + "protoBinaries/" + fileName);
    std::cout << "------" << meshCount << " MESHES LOADED------" << std::endl;
}

void MeshStorage::readProtoBinary(const std::string& path)
{
    std::cout << path << std::endl;
    std::ifstream file(path, std::ios::binary);
    MeshInfo meshInfo;
    // A missing count is reported by the game's own message alone, like any other bad file.
    if (!file || !readMeshCache(file, meshInfo))
        fatalError("Error reading the proto binary!");
    meshes.insert_or_assign(meshInfo.name, meshInfo);
    ++meshCount;
}
