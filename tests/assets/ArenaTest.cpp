// The arenas: reading an arena's description, and every shipped arena as its generator made it,
// with a cache that equals a fresh import, start places on the floor and the laser within reach.
#include "Arena.h"
#include "AssetsTestSupport.h"
#include "MeshStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Half the edge of a player cube's physics box.
constexpr float cubeHalfExtent = 0.605f;

// The flame thrower's burning column reaches this far from its node, across and along z.
constexpr float fireHalfWidth = 0.8f;
constexpr float fireHalfDepth = 1.0f;

// An arena's committed cache as the game reads it (run from the repository root).
std::unique_ptr<MeshStorage> readArenaCache(const Arena& arena)
{
    auto storage = MeshStorage::createEmpty();
    storage->meshFolder = arena.folder;
    storage->extraMeshNames = arena.pieceMeshes();
    testing::internal::CaptureStdout();
    storage->loadMeshBinaries();
    testing::internal::GetCapturedStdout();
    return storage;
}

} // namespace

// Each line of arena.txt is read or refused with a line naming the file and the line: a bad
// description must not half-build an arena, nor name a cache file outside its folder.
TEST(ArenaText, ReadsItsLinesOrNamesTheBadOne)
{
    const struct {
        const char* name;
        std::string text;
        std::string problem;  // empty: read
        std::size_t pieces;
    } cases[] = {
        {"about and pieces", "about=Two islands\npiece=Pylon bricks.jpg\r\n# a note\n\npiece=Rock concrete.jpg\n", "", 2},
        {"nothing at all", "", "", 0},
        {"unknown key", "about=x\ncolour=red\n", "line 2: expected about=TEXT or piece=MESH TEXTURE", 0},
        {"piece without texture", "piece=Pylon\n", "line 1: expected piece=MESH TEXTURE", 0},
        {"piece with a third word", "piece=Pylon bricks.jpg more\n", "line 1: expected piece=MESH TEXTURE", 0},
        {"mesh outside the cache folder", "piece=../Pylon bricks.jpg\n",
         "line 1: mesh \"../Pylon\": a name holding a slash or backslash cannot name a cache file", 0},
        {"a piece every arena has", "piece=Ground bricks.jpg\n", "line 1: mesh Ground is one of the pieces every arena has", 0},
        {"a piece twice", "piece=Pylon bricks.jpg\npiece=Pylon concrete.jpg\n", "line 2: piece Pylon is named twice", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Arena arena;
        const std::string problem = readArenaText(row.text, "A/arena.txt", arena);
        if (row.problem.empty()) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(arena.pieces.size(), row.pieces);
        } else {
            EXPECT_EQ(problem, "arena: A/arena.txt: " + row.problem);
            EXPECT_TRUE(arena.pieces.empty());
        }
    }
    Arena arena;
    readArenaText("about=Two islands\npiece=Pylon bricks.jpg\n", "A/arena.txt", arena);
    EXPECT_EQ(arena.about, "Two islands");
    ASSERT_EQ(arena.pieces.size(), 1u);
    EXPECT_EQ(arena.pieces[0].mesh, "Pylon");
    EXPECT_EQ(arena.pieces[0].texture, "bricks.jpg");
}

TEST(ArenaText, NamesThatCanNameAnArena)
{
    for (const char* good : {"ring", "bridge-2", "a"})
        EXPECT_TRUE(isArenaName(good)) << good;
    for (const char* bad : {"", "Ring", "ring/..", "..", "random", "list", "a b", "thirty-three-letters-is-too-long-x"})
        EXPECT_FALSE(isArenaName(bad)) << bad;
}

// The game lists today's level first, then every arena folder; a folder that cannot name an arena
// is not one.
TEST(ShippedArenas, AreListedAfterTodaysLevel)
{
    testsupport::useScratchDataFolder();
    fs::create_directories("Quorvel/Arenas/Not An Arena");
    std::vector<std::string> expected = {defaultArenaName};
    expected.insert(expected.end(), testsupport::shippedArenas().begin(), testsupport::shippedArenas().end());
    EXPECT_EQ(arenaNames(), expected);
    EXPECT_EQ(arenaFolder("classic"), "Quorvel/Meshfiles/");
    EXPECT_EQ(arenaFolder("ring"), "Quorvel/Arenas/ring/");
    testsupport::useRepositoryDataFolder();
}

// The committed arena folders are what the generator makes from the descriptions: nobody edited
// an output by hand, and no description was changed without making its arena again.
TEST(ShippedArenas, GeneratorMakesTheCommittedFolders)
{
    const std::string out = testsupport::useScratchDataFolder() + "/generated";
    const testsupport::RunResult run = testsupport::runCommand("python3 tools/make_arenas.py --out " + out, testsupport::sourceDir());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& name : testsupport::shippedArenas()) {
        for (const char* file : {"level.dae", "arena.txt"}) {
            SCOPED_TRACE(name + "/" + file);
            const std::string committed = testsupport::readFile(testsupport::sourceDir() + "/Quorvel/Arenas/" + name + "/" + file);
            EXPECT_FALSE(committed.empty());
            EXPECT_TRUE(committed == testsupport::readFile(out + "/" + name + "/" + file))
                << "run python3 tools/make_arenas.py and make assets";
        }
    }
    testsupport::useRepositoryDataFolder();
}

// Each arena's committed cache is exactly what the game's import writes from its level.dae.
TEST(ShippedArenas, CacheEqualsAFreshImport)
{
    for (const std::string& name : testsupport::shippedArenas()) {
        SCOPED_TRACE(name);
        testsupport::useRepositoryDataFolder();
        const Arena arena = loadArena(name);
        const auto committed = assetstest::snapshotFolder(testsupport::sourceDir() + "/" + arena.folder + "protoBinaries");
        const std::string scratch = testsupport::useScratchDataFolder();
        for (const auto& entry : fs::directory_iterator(arena.folder + "protoBinaries"))
            fs::remove(entry.path());
        auto storage = MeshStorage::createEmpty();
        storage->meshFolder = arena.folder;
        std::vector<std::string> required = levelMeshNames();
        for (const std::string& mesh : arena.pieceMeshes())
            required.push_back(mesh);
        testing::internal::CaptureStdout();
        storage->loadMeshes(arena.folder + "level.dae", required);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.find("Couldn't load"), std::string::npos) << output;
        const auto fresh = assetstest::snapshotFolder(arena.folder + "protoBinaries");
        EXPECT_EQ(fresh.size(), committed.size());
        for (const auto& [file, bytes] : fresh) {
            SCOPED_TRACE(file);
            ASSERT_EQ(committed.count(file), 1u) << "not committed; run make assets";
            EXPECT_TRUE(committed.at(file) == bytes) << "differs from a fresh import; run make assets";
        }
        testsupport::useRepositoryDataFolder();
        fs::remove_all(scratch);
    }
}

// In every arena each cube starts resting on a floor (not inside it, not over the void), apart
// from the others and out of the fire; the burner stands on a floor too.
TEST(ShippedArenas, StartPlacesAreOnTheFloorApartAndOutOfTheFire)
{
    testsupport::useRepositoryDataFolder();
    for (const std::string& name : testsupport::shippedArenas()) {
        SCOPED_TRACE(name);
        const Arena arena = loadArena(name);
        const auto storage = readArenaCache(arena);
        ASSERT_EQ(storage->meshCount, static_cast<int>(levelMeshNames().size() + arena.pieces.size()));
        std::vector<std::string> floors = {"Ground", "Platform", "Platform2", "Wall"};
        for (const std::string& mesh : arena.pieceMeshes())
            floors.push_back(mesh);
        const auto floorBelow = [&](const glm::vec3& point) {
            std::optional<float> floor;
            for (const std::string& solid : floors) {
                const auto height = assetstest::surfaceHeightBelow(storage->getMesh(solid), point.x, point.z, point.y + 1e-3f);
                if (height && (!floor || *height > *floor))
                    floor = height;
            }
            return floor;
        };
        const glm::vec3 fire(storage->getMesh("FlameThrower").modelMatrix[3]);
        std::vector<glm::vec3> starts;
        for (const char* cube : {"Blue", "Red", "Green", "Yellow"}) {
            SCOPED_TRACE(cube);
            const glm::vec3 centre(storage->getMesh(cube).modelMatrix[3]);
            const auto floor = floorBelow(centre - glm::vec3(0.0f, cubeHalfExtent, 0.0f));
            ASSERT_TRUE(floor.has_value()) << "starts over the void";
            EXPECT_NEAR(*floor, centre.y - cubeHalfExtent, 1e-3f);
            EXPECT_FALSE(std::fabs(centre.x - fire.x) < fireHalfWidth + cubeHalfExtent &&
                         std::fabs(centre.z - fire.z) < fireHalfDepth + cubeHalfExtent)
                << "starts in the fire";
            for (const glm::vec3& other : starts)
                EXPECT_GT(glm::length(centre - other), 3.0f * cubeHalfExtent);
            starts.push_back(centre);
        }
        // The burner's lowest point is its foot.
        const MeshInfo burner = storage->getMesh("FlameThrower");
        glm::vec3 foot(0.0f, 1e9f, 0.0f);
        for (std::uint32_t i = 0; i < burner.vertexCount; ++i) {
            const glm::vec3 p = assetstest::worldVertex(burner, i);
            if (p.y < foot.y)
                foot = p;
        }
        const auto floor = floorBelow(glm::vec3(fire.x, foot.y, fire.z));
        ASSERT_TRUE(floor.has_value()) << "the burner stands over the void";
        EXPECT_NEAR(*floor, foot.y, 1e-3f);
    }
}

// In every arena the laser's emitter stands at the edge of the floor the cubes fight on (the
// ground, the decks), not out in the void on a piece of its own: a cube thrown up by a hit can
// come down on the emitter's head and rest there, and only from that floor can a rival push it
// off. Guards against an emitter out of every cube's reach, where such a cube waits out the
// round for ever.
TEST(ShippedArenas, LaserStandsWithinReachOfTheFloor)
{
    testsupport::useRepositoryDataFolder();
    constexpr float reach = 2.0f * cubeHalfExtent;  // a rival beside a cube on the emitter's head
    for (const std::string& name : testsupport::shippedArenas()) {
        SCOPED_TRACE(name);
        const Arena arena = loadArena(name);
        const auto storage = readArenaCache(arena);
        const glm::vec3 emitter(storage->getMesh("Laser1").modelMatrix[3]);
        const float foot = emitter.y - 0.6f;  // the emitter's centre stands 0.6 above its floor
        bool reachable = false;
        for (float dx = -reach; dx <= reach + 1e-3f; dx += 0.1f) {
            for (float dz = -reach; dz <= reach + 1e-3f; dz += 0.1f) {
                if (dx * dx + dz * dz > reach * reach)
                    continue;
                for (const char* solid : {"Ground", "Platform", "Platform2"}) {
                    const auto height = assetstest::surfaceHeightBelow(storage->getMesh(solid), emitter.x + dx,
                                                                       emitter.z + dz, foot + 0.05f);
                    reachable = reachable || (height && std::fabs(*height - foot) < 0.05f);
                }
            }
        }
        EXPECT_TRUE(reachable) << "the emitter at " << emitter.x << ", " << emitter.z << " has no floor within "
                               << reach;
    }
}
