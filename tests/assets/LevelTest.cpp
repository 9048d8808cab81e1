// The shipped level file and its committed mesh cache: what the game reads at every start.
#include "AssetsTestSupport.h"
#include "MeshStorage.h"
#include "ParticleSystem.h"
#include "TestSupport.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

const std::string levelPath = "Quorvel/Meshfiles/level.dae";
const std::string cacheFolder = "Quorvel/Meshfiles/protoBinaries/";

// Half the edge of a player cube's physics box.
constexpr float cubeHalfExtent = 0.605f;

bool levelExists()
{
    return fs::exists(testsupport::sourceDir() + "/" + levelPath);
}

// The committed cache as the game reads it at start-up (run from the repository root).
std::unique_ptr<MeshStorage> readCommittedCache()
{
    testsupport::useRepositoryDataFolder();
    for (const std::string& name : levelMeshNames()) {
        if (!fs::exists(cacheFolder + name + ".txt")) {
            ADD_FAILURE() << cacheFolder << name << ".txt is missing; regenerate the cache with quorvel_import_level";
            return nullptr;
        }
    }
    auto storage = MeshStorage::createEmpty();
    testing::internal::CaptureStdout();
    storage->loadMeshBinaries();
    testing::internal::GetCapturedStdout();
    return storage;
}

} // namespace

// Every mesh the scene asks for is in the committed cache with counts the renderer and the
// physics can use, unit normals and real texture coordinates.
TEST(Level, CommittedCacheHoldsTheFourteenMeshes)
{
    if (!levelExists())
        GTEST_SKIP() << "no " << levelPath << " yet (made by tools/make_level.py)";
    const auto storage = readCommittedCache();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->meshCount, 14);
    for (const std::string& name : levelMeshNames()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(storage->meshes.count(name), 1u);
        const MeshInfo mesh = storage->getMesh(name);
        EXPECT_GT(mesh.vertexCount, 0u);
        EXPECT_GT(mesh.indexCount, 0u);
        EXPECT_EQ(mesh.indexCount % 3, 0u);
        bool anyTextureCoordinate = false;
        for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
            const glm::vec3 normal(mesh.normals[3 * i], mesh.normals[3 * i + 1], mesh.normals[3 * i + 2]);
            EXPECT_NEAR(glm::length(normal), 1.0f, 1e-3f) << "normal of vertex " << i;
            anyTextureCoordinate = anyTextureCoordinate || mesh.uvs[2 * i] != 0.0f || mesh.uvs[2 * i + 1] != 0.0f;
        }
        EXPECT_TRUE(anyTextureCoordinate);
    }
}

// Each cube's box starts resting on (or just above) the ground or a platform: not inside it, not
// over the void.
TEST(Level, EveryCubeStartsOnSolidGround)
{
    if (!levelExists())
        GTEST_SKIP() << "no " << levelPath << " yet (made by tools/make_level.py)";
    const auto storage = readCommittedCache();
    ASSERT_TRUE(storage);
    for (const char* cube : {"Blue", "Red", "Green", "Yellow"}) {
        SCOPED_TRACE(cube);
        const glm::vec3 centre(storage->getMesh(cube).modelMatrix[3]);
        const float bottom = centre.y - cubeHalfExtent;
        std::optional<float> ground;
        for (const char* solid : {"Ground", "Platform", "Platform2"}) {
            const auto height = assetstest::surfaceHeightBelow(storage->getMesh(solid), centre.x, centre.z, bottom + 1e-3f);
            if (height && (!ground || *height > *ground))
                ground = height;
        }
        ASSERT_TRUE(ground) << "nothing solid below the cube at " << centre.x << ", " << centre.z;
        EXPECT_LE(bottom - *ground, 0.5f) << "the cube starts high above the surface at " << *ground;
    }
}

// The committed cache is exactly what the game's import writes from the committed level, so a run
// with loadBinaries on sees the same level as one that imports it.
TEST(Level, FreshImportWritesTheCommittedCache)
{
    if (!levelExists())
        GTEST_SKIP() << "no " << levelPath << " yet (made by tools/make_level.py)";
    const auto committed = assetstest::snapshotFolder(testsupport::sourceDir() + "/" + cacheFolder);
    const std::string scratch = testsupport::useScratchDataFolder();
    for (const auto& entry : fs::directory_iterator(cacheFolder))
        fs::remove(entry.path());

    auto storage = MeshStorage::createEmpty();
    testing::internal::CaptureStdout();
    storage->loadMeshes(levelPath);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find("Couldn't load"), std::string::npos) << "every level mesh needs positions, normals and uvs";
    const auto fresh = assetstest::snapshotFolder(cacheFolder);
    testsupport::useRepositoryDataFolder();
    fs::remove_all(scratch);

    for (const auto& [file, bytes] : fresh) {
        SCOPED_TRACE(file);
        ASSERT_EQ(committed.count(file), 1u) << "not committed; run quorvel_import_level";
        EXPECT_TRUE(committed.at(file) == bytes) << "differs from a fresh import; run quorvel_import_level";
    }
    for (const auto& [file, bytes] : committed)
        EXPECT_EQ(fresh.count(file), 1u) << file << " is not written by the import";
}

// The fire leaves the flame thrower's nozzle: the particles start at a fixed point of the flame
// thrower's own space, and the level puts the top of the nozzle (the burner's highest point)
// right there, while the burner still stands on the ground. A fire floating a unit above the
// grate would show the level and the particles out of step.
TEST(Level, FireStartsAtTheNozzleMouth)
{
    if (!levelExists())
        GTEST_SKIP() << "no " << levelPath << " yet (made by tools/make_level.py)";
    const auto storage = readCommittedCache();
    ASSERT_TRUE(storage);
    const MeshInfo burner = storage->getMesh("FlameThrower");
    float top = -1e9f;
    float bottom = 1e9f;
    glm::vec2 topAt(1e9f);
    for (std::uint32_t i = 0; i < burner.vertexCount; ++i) {
        const float* p = burner.positions + 3 * i;
        if (p[1] > top) {
            top = p[1];
            topAt = glm::vec2(p[0], p[2]);
        }
        bottom = std::min(bottom, assetstest::worldVertex(burner, i).y);
    }
    EXPECT_NEAR(top, particleSpawnPosition.y, 1e-4f) << "the fire starts away from the nozzle mouth";
    EXPECT_LT(glm::length(topAt - glm::vec2(particleSpawnPosition.x, particleSpawnPosition.z)), 0.2f);
    EXPECT_NEAR(bottom, 0.0f, 1e-4f) << "the burner does not stand on the ground";
}
