// The mesh storage: importing COLLADA levels written by the tests, interpolated normals, the
// cache path and the game's single instance.
#include "AssetsTestSupport.h"
#include "GameState.h"
#include "MeshInfoProto.pb.h"
#include "MeshStorage.h"
#include "TestSupport.h"

#include <glm/gtc/type_ptr.hpp>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;
using assetstest::DaeGeometry;
using assetstest::DaeNode;
using assetstest::makeCollada;
using assetstest::ScratchFolder;
using assetstest::snapshotFolder;

namespace {

const std::string levelPath = "Quorvel/Meshfiles/level.dae";
const std::string cacheFolder = "Quorvel/Meshfiles/protoBinaries/";


using Vec3 = std::array<float, 3>;

// The index of the vertex with exactly these position bits (so 0 and -0 differ here) and this
// imported normal, or -1.
int findVertex(const MeshInfo& mesh, const Vec3& position, const Vec3& normal)
{
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
        if (std::memcmp(mesh.positions + 3 * i, position.data(), sizeof(Vec3)) == 0 &&
            mesh.normals[3 * i] == normal[0] && mesh.normals[3 * i + 1] == normal[1] && mesh.normals[3 * i + 2] == normal[2])
            return static_cast<int>(i);
    }
    return -1;
}

Vec3 interpolatedNormalOf(const MeshInfo& mesh, int vertex)
{
    return {mesh.interpolatedNormals[3 * vertex], mesh.interpolatedNormals[3 * vertex + 1],
            mesh.interpolatedNormals[3 * vertex + 2]};
}

void expectNear(const Vec3& actual, const Vec3& expected)
{
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(actual[j], expected[j], 1e-6f) << "component " << j;
}

std::string captureImport(MeshStorage& storage, const std::string& path)
{
    testing::internal::CaptureStdout();
    storage.loadMeshes(path);
    return testing::internal::GetCapturedStdout();
}

// A one-triangle geometry without normals or texture coordinates.
DaeGeometry triangle(const std::string& id)
{
    return {id, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, {0, 1, 2}};
}

// A tiny well-formed mesh with its own arrays.
MeshInfo tinyMesh(const std::string& name)
{
    float* positions = new float[9]{0, 0, 0, 1, 0, 0, 0, 1, 0};
    float* normals = new float[9]{0, 0, 1, 0, 0, 1, 0, 0, 1};
    float* interpolated = new float[9]{0, 0, 1, 0, 0, 1, 0, 0, 1};
    float* colors = new float[9]{0, 1, 0, 0, 1, 0, 0, 1, 0};
    float* uvs = new float[6]{0, 0, 1, 0, 0, 1};
    std::uint32_t* indices = new std::uint32_t[3]{0, 1, 2};
    return MeshInfo(name, 3, 3, positions, normals, interpolated, colors, uvs, indices, glm::mat4(1.0f));
}

// The fourteen cache files of the level, each holding a mesh of its own name.
void writeLevelCache()
{
    auto writer = MeshStorage::createEmpty();
    testing::internal::CaptureStdout();
    for (const std::string& name : levelMeshNames())
        writer->writeProtoBinary(tinyMesh(name));
    testing::internal::GetCapturedStdout();
}

} // namespace

// Interpolated normals must key on exact float positions: vertices at one position share one
// averaged normal (each vertex weighing the same, 0 and -0 alike), a last-bit difference keeps
// two positions apart, and normals that cancel give (0, 0, 0). Every probe vertex has a normal of
// its own, so the import's vertex joining keeps it apart from the others.
TEST(MeshStorage, ImportAveragesNormalsOfExactlyEqualPositions)
{
    ScratchFolder folder;
    const float oneAndABit = std::nextafter(1.0f, 2.0f);
    DaeGeometry probe;
    probe.id = "probe";
    probe.positions = {
        5, 5, 5,    6, 5, 5,   5, 6, 5,     // 0-2   small triangle at S
        5, 5, 15,   5, 15, 5,               // 3-4   large triangle at S
        15, 5, 5,   5, 5, 10,               // 5-6   third triangle at S
        0, 1, 0,    2, 1, 0,   0, 3, 0,     // 7-9   at B = (0, 1, 0)
        -0.0f, 1, -0.0f, 0, 1, 2, 0, 3, 2,  // 10-12 at B' = (-0, 1, -0)
        1, -5, 0,   3, -5, 0,  1, -3, 0,    // 13-15 at X = (1, -5, 0)
        oneAndABit, -5, 0, 1, -5, 2, 1, -3, 2, // 16-18 at X' one bit further along x
        -5, -5, -5, -3, -5, -5, -5, -5, -3, // 19-21 at R, normal up
        -7, -5, -5, -5, -5, -7,             // 22-23 at R, normal down
    };
    probe.normals = {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, -1, 0};
    probe.corners = {
        0, 0, 1, 0, 2, 0,     0, 1, 3, 1, 4, 1,     0, 2, 5, 2, 6, 2,     // S with +z, +x, +y
        7, 0, 8, 0, 9, 0,     10, 1, 11, 1, 12, 1,                        // B with +z, B' with +x
        13, 0, 14, 0, 15, 0,  16, 1, 17, 1, 18, 1,                        // X with +z, X' with +x
        19, 2, 20, 2, 21, 2,  19, 3, 22, 3, 23, 3,                        // R with +y and -y
    };
    testsupport::writeFile(levelPath, makeCollada({probe}, {{"Probe", {}, {"probe"}, {}}}));

    auto storage = MeshStorage::createEmpty();
    captureImport(*storage, levelPath);
    const MeshInfo mesh = storage->getMesh("Probe");

    const Vec3 up = {0, 1, 0}, down = {0, -1, 0}, plusX = {1, 0, 0}, plusZ = {0, 0, 1};
    const int s[3] = {findVertex(mesh, {5, 5, 5}, plusZ), findVertex(mesh, {5, 5, 5}, plusX),
                      findVertex(mesh, {5, 5, 5}, up)};
    const int b = findVertex(mesh, {0, 1, 0}, plusZ);
    const int bNegativeZero = findVertex(mesh, {-0.0f, 1, -0.0f}, plusX);
    const int x = findVertex(mesh, {1, -5, 0}, plusZ);
    const int xNext = findVertex(mesh, {oneAndABit, -5, 0}, plusX);
    const int r[2] = {findVertex(mesh, {-5, -5, -5}, up), findVertex(mesh, {-5, -5, -5}, down)};
    for (const int vertex : {s[0], s[1], s[2], b, bNegativeZero, x, xNext, r[0], r[1]})
        ASSERT_GE(vertex, 0) << "a probe vertex did not survive the import's post-processing";

    const float third = 1.0f / std::sqrt(3.0f), half = 1.0f / std::sqrt(2.0f);
    for (const int vertex : s)
        expectNear(interpolatedNormalOf(mesh, vertex), {third, third, third});
    expectNear(interpolatedNormalOf(mesh, b), {half, 0, half});
    EXPECT_EQ(interpolatedNormalOf(mesh, b), interpolatedNormalOf(mesh, bNegativeZero));
    EXPECT_EQ(interpolatedNormalOf(mesh, x), plusZ);
    EXPECT_EQ(interpolatedNormalOf(mesh, xNext), plusX);
    EXPECT_EQ(interpolatedNormalOf(mesh, r[0]), (Vec3{0, 0, 0}));
    EXPECT_EQ(interpolatedNormalOf(mesh, r[1]), (Vec3{0, 0, 0}));
}

// The averaging on its own, on positions no importer would deliver unchanged.
TEST(MeshStorage, InterpolatedNormalsKeyOnFloatEquality)
{
    const float oneAndABit = std::nextafter(1.0f, 2.0f);
    const float s = 1.0f / std::sqrt(2.0f);
    struct Row {
        const char* label;
        std::vector<float> positions, normals, expected;
    };
    const std::vector<Row> rows = {
        {"0 and -0 in every coordinate", {0, 0, 0, -0.0f, -0.0f, -0.0f}, {1, 0, 0, 0, 1, 0}, {s, s, 0, s, s, 0}},
        {"last bit of z, sums not yet unit", {1, 1, 1, 1, 1, oneAndABit}, {0, 0, 2, 0, 3, 0}, {0, 0, 1, 0, 1, 0}},
        {"normals that cancel", {2, 2, 2, 2, 2, 2, 3, 3, 3}, {0, 1, 0, 0, -1, 0, 0, 0, 4}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"a mesh without normals (zero-filled)", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<float> out(row.positions.size(), -1.0f);
        interpolateNormals(row.positions.data(), row.normals.data(), static_cast<std::uint32_t>(row.positions.size() / 3),
                           out.data());
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], row.expected[i], 1e-6f) << "value " << i;
    }
}

// All meshes of one node are stored under the node's name: the second replaces the first in the
// map and in its cache file, while the count includes both. The console shows every step.
TEST(MeshStorage, NodeWithTwoMeshesKeepsTheSecondAndCountsBoth)
{
    ScratchFolder folder;
    DaeGeometry square = {"square", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {}, {}, {0, 1, 2, 0, 2, 3}};
    testsupport::writeFile(levelPath, makeCollada({triangle("tri"), square}, {{"Pair", {}, {"tri", "square"}, {}}}));

    auto storage = MeshStorage::createEmpty();
    const std::string output = captureImport(*storage, levelPath);
    EXPECT_EQ(output,
              "------LOADING MESHES------\n"
              "Pair, mesh number 0\nNumber of vertices: 3\nNumber of indices: 3\n"
              "Couldn't load texture coordinats!\ncreate protoBinary\n---\n"
              "Pair, mesh number 1\nNumber of vertices: 4\nNumber of indices: 6\n"
              "Couldn't load texture coordinats!\ncreate protoBinary\n---\n"
              "------2 MESHES LOADED------\n");
    EXPECT_EQ(storage->meshCount, 2);
    ASSERT_EQ(storage->meshes.size(), 1u);
    const MeshInfo pair = storage->getMesh("Pair");
    EXPECT_EQ(pair.vertexCount, 4u);
    EXPECT_EQ(pair.indexCount, 6u);
    // Missing texture coordinates read as zeros; every vertex is green.
    for (std::uint32_t i = 0; i < pair.vertexCount; ++i) {
        EXPECT_EQ(pair.uvs[2 * i], 0.0f);
        EXPECT_EQ(pair.uvs[2 * i + 1], 0.0f);
        EXPECT_EQ((Vec3{pair.colors[3 * i], pair.colors[3 * i + 1], pair.colors[3 * i + 2]}), (Vec3{0, 1, 0}));
    }

    proto::MeshInfoProto cached;
    ASSERT_TRUE(cached.ParseFromString(testsupport::readFile(cacheFolder + "Pair.txt")));
    EXPECT_EQ(cached.vertexcount(), 4u);
    EXPECT_EQ(snapshotFolder(cacheFolder).size(), 1u);
}

// A mesh's model matrix is its node's own transformation, not the product with its parents', and
// COLLADA's row-major matrix arrives unchanged as glm's column-major one (translation in column 3).
TEST(MeshStorage, ModelMatrixIsTheNodesOwnTransformation)
{
    ScratchFolder folder;
    DaeGeometry textured = {"textured", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0.125f, 0.25f, 0.5f, 0.75f, 1.0f, 0.875f},
                            {0, 0, 1, 1, 2, 2}};
    // A quarter turn about z with a translation, and below it a stretch along y with another.
    const DaeNode hand = {"Hand", {1, 0, 0, 7, 0, 2, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1}, {"textured"}, {}};
    const DaeNode arm = {"Arm", {0, -1, 0, 2, 1, 0, 0, 3, 0, 0, 1, 4, 0, 0, 0, 1}, {"textured"}, {hand}};
    testsupport::writeFile(levelPath, makeCollada({textured}, {arm}));

    auto storage = MeshStorage::createEmpty();
    const std::string output = captureImport(*storage, levelPath);
    EXPECT_EQ(output.find("Couldn't load"), std::string::npos) << output;
    // Depth-first: the parent's mesh is number 0, the child's number 1.
    EXPECT_NE(output.find("Arm, mesh number 0\n"), std::string::npos);
    EXPECT_NE(output.find("Hand, mesh number 1\n"), std::string::npos);

    const glm::mat4 armMatrix(glm::vec4(0, 1, 0, 0), glm::vec4(-1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(2, 3, 4, 1));
    const glm::mat4 handMatrix(glm::vec4(1, 0, 0, 0), glm::vec4(0, 2, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(7, 8, 9, 1));
    EXPECT_EQ(storage->getMesh("Arm").modelMatrix, armMatrix);
    EXPECT_EQ(storage->getMesh("Hand").modelMatrix, handMatrix);

    // The cache keeps the matrix column-major: the translation is values 12 to 14.
    proto::MeshInfoProto cached;
    ASSERT_TRUE(cached.ParseFromString(testsupport::readFile(cacheFolder + "Hand.txt")));
    ASSERT_EQ(cached.modelmatrix_size(), 16);
    EXPECT_EQ((Vec3{cached.modelmatrix(12), cached.modelmatrix(13), cached.modelmatrix(14)}), (Vec3{7, 8, 9}));

    // Texture coordinate set 0 arrives as written (the import flips nothing).
    const MeshInfo mesh = storage->getMesh("Hand");
    std::set<std::pair<float, float>> uvs;
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i)
        uvs.insert({mesh.uvs[2 * i], mesh.uvs[2 * i + 1]});
    EXPECT_EQ(uvs, (std::set<std::pair<float, float>>{{0.125f, 0.25f}, {0.5f, 0.75f}, {1.0f, 0.875f}}));
}

// The import turns a zero-area triangle into a line and splits lines off into a mesh of their own
// under the same node. Such a mesh is skipped with a line naming the node; it must neither stop
// the import nor replace the node's triangles.
TEST(MeshStorage, MeshesOfPointsOrLinesAreSkipped)
{
    struct Row {
        const char* label;
        std::vector<DaeGeometry> geometries;
        std::vector<std::string> instances;
    };
    const DaeGeometry wire = {"wire", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, {0, 1, 1, 2}, "lines"};
    const DaeGeometry withDegenerate = {"sliver", {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, 2}, {}, {}, {0, 1, 2, 0, 3, 3}};
    const std::vector<Row> rows = {
        {"triangles, then lines", {triangle("tri"), wire}, {"tri", "wire"}},
        {"lines, then triangles", {triangle("tri"), wire}, {"wire", "tri"}},
        {"a zero-area triangle beside a real one", {withDegenerate}, {"sliver"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScratchFolder folder;
        testsupport::writeFile(levelPath, makeCollada(row.geometries, {{"Wire", {}, row.instances, {}}}));
        auto storage = MeshStorage::createEmpty();
        const std::string output = captureImport(*storage, levelPath);
        EXPECT_NE(output.find("level: " + levelPath + ": node \"Wire\": a mesh of points or lines is skipped\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(storage->meshCount, 1);
        EXPECT_EQ(storage->getMesh("Wire").indexCount, 3u);
        proto::MeshInfoProto cached;
        ASSERT_TRUE(cached.ParseFromString(testsupport::readFile(cacheFolder + "Wire.txt")));
        EXPECT_EQ(cached.indexcount(), 3u);
    }
}

// A level that cannot be used whole stops the import with one line naming the level and what is
// wrong, before any cache file is written: the old cache stays byte for byte, and nothing is
// written anywhere else (a node name is outside input that would become a path).
TEST(MeshStorage, RefusedLevelLeavesTheCacheUntouched)
{
    // A chain of nodes nested `depth` deep, the deepest holding the triangle.
    const auto nested = [](int depth) {
        DaeNode node = {"Deep", {}, {"tri"}, {}};
        for (int i = 1; i < depth; ++i)
            node = DaeNode{"Deep" + std::to_string(i), {}, {}, {node}};
        return node;
    };
    struct Row {
        const char* label;
        std::vector<DaeNode> nodes;
        std::vector<std::string> required;
        std::string line; // regular expression
    };
    const std::string level = "level: Quorvel/Meshfiles/level\\.dae: ";
    const std::vector<Row> rows = {
        {"name climbing out of the folder, in the last node", {{"Good", {}, {"tri"}, {}}, {"../../Escape", {}, {"tri"}, {}}},
         {}, level + "node \"\\.\\./\\.\\./Escape\": a name holding a slash or backslash cannot name a cache file"},
        {"backslash in a name", {{"a\\b", {}, {"tri"}, {}}}, {},
         level + "node \"a\\\\x5Cb\": a name holding a slash or backslash cannot name a cache file"},
        {"name \"..\"", {{"..", {}, {"tri"}, {}}}, {}, level + "node \"\\.\\.\": \"\\.\\.\" cannot name a cache file"},
        // The import library's own words follow its fixed line.
        {"no mesh instances", {{"Empty", {}, {}, {}}}, {},
         "does not exist or is unreadable\\.\nNo meshes remaining"},
        {"a mesh the game needs is missing", {{"Good", {}, {"tri"}, {}}}, {"Good", "Wall"},
         level + "no mesh Wall, which the game needs"},
        {"nested far too deep", {nested(400)}, {}, level + "elements nested [0-9]+ deep, expected at most 256"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScratchFolder folder;
        testsupport::writeFile(levelPath, makeCollada({triangle("tri")}, row.nodes));
        testing::internal::CaptureStdout();
        MeshStorage::createEmpty()->writeProtoBinary(tinyMesh("Good"));
        testing::internal::GetCapturedStdout();
        const auto before = snapshotFolder(folder.path);
        auto storage = MeshStorage::createEmpty();
        EXPECT_FATAL(storage->loadMeshes(levelPath, row.required), row.line + "\n");
        EXPECT_EQ(snapshotFolder(folder.path), before);
        EXPECT_FALSE(fs::exists(folder.path + "/Escape.txt"));
        EXPECT_FALSE(fs::exists(folder.path + "/Quorvel/Escape.txt"));
    }
}

TEST(MeshStorage, MissingLevelFileStopsTheGame)
{
    ScratchFolder folder;
    auto storage = MeshStorage::createEmpty();
    EXPECT_FATAL(storage->loadMeshes(levelPath),
                 "------LOADING MESHES------\nError when loading models, maybe the file Quorvel/Meshfiles/level\\.dae "
                 "does not exist or is unreadable\\.\n");
}

// The import library crashed inside the game on a misspelt count attribute (the player saw only
// "Segmentation fault"); it runs in a child process now, and its crash is one line naming the
// level, exit 255, the cache as it was. A FIFO in the level's place is refused before anything
// opens it for reading.
TEST(MeshStorage, ImportLibraryCrashIsOneLineNamingTheLevel)
{
    struct Row {
        const char* label;
        std::function<void()> make;
        std::string line; // regular expression
    };
    const std::string level = "level: Quorvel/Meshfiles/level\\.dae: ";
    const std::vector<Row> rows = {
        {"a misspelt count attribute",
         [] {
             std::string text = makeCollada({triangle("tri")}, {{"Good", {}, {"tri"}, {}}});
             const std::string count = "<float_array id=\"tri-positions-array\" count=";
             text.replace(text.find(count), count.size(), "<float_array id=\"tri-positions-array\" cuont=");
             testsupport::writeFile(levelPath, text);
         },
         // A signal, or the exit status the sanitizers end a crashed process with.
         "------LOADING MESHES------\n(.*\n)*" + level + "the import library crashed on it \\((signal|exit status) [0-9]+"},
        {"a FIFO", [] { mkfifo(levelPath.c_str(), 0600); },
         "------LOADING MESHES------\nError when loading models, maybe the file Quorvel/Meshfiles/level\\.dae does not "
         "exist or is unreadable\\.\n" + level + "not a regular file\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScratchFolder folder;
        row.make();
        testing::internal::CaptureStdout();
        MeshStorage::createEmpty()->writeProtoBinary(tinyMesh("Good"));
        testing::internal::GetCapturedStdout();
        const auto before = snapshotFolder(folder.path);
        auto storage = MeshStorage::createEmpty();
        EXPECT_FATAL(storage->loadMeshes(levelPath), row.line);
        EXPECT_EQ(snapshotFolder(folder.path), before);
    }
}

// The import library is loaded only by the import's child: the game's own process never maps it,
// so a game playing from the cache pays neither its memory nor its start-up time, and nothing of
// it runs beside the game.
TEST(MeshStorage, ImportLibraryStaysOutOfTheGamesProcess)
{
    ScratchFolder folder;
    testsupport::writeFile(levelPath, makeCollada({triangle("tri")}, {{"Good", {}, {"tri"}, {}}}));
    auto storage = MeshStorage::createEmpty();
    captureImport(*storage, levelPath);
    EXPECT_EQ(storage->getMesh("Good").indexCount, 3u);

    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        EXPECT_EQ(line.find("libassimp"), std::string::npos) << line;
}

// The import's child process hands the meshes over as cache messages, read with the cache's own
// checks: what arrives is the meshes the child stored, bit for bit, and anything else is refused
// with nothing allocated and nothing given.
TEST(MeshStorage, ImportedMeshesArriveAsTheChildStoredThem)
{
    std::map<std::string, MeshInfo> sent = {{"Good", tinyMesh("Good")}, {"Other", tinyMesh("Other")}};
    sent.at("Other").modelMatrix[3][0] = 7.5f;
    std::map<std::string, MeshInfo> received;
    int count = 0;
    ASSERT_EQ(readImportedMeshes(importedMeshesMessage(sent, 3), received, count), "");
    EXPECT_EQ(count, 3);
    ASSERT_EQ(received.size(), 2u);
    for (const auto& [name, mesh] : sent) {
        SCOPED_TRACE(name);
        const MeshInfo& got = received.at(name);
        EXPECT_EQ(got.name, name);
        EXPECT_EQ(got.vertexCount, mesh.vertexCount);
        EXPECT_EQ(got.indexCount, mesh.indexCount);
        EXPECT_EQ(std::memcmp(got.positions, mesh.positions, 9 * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(got.uvs, mesh.uvs, 6 * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(got.indices, mesh.indices, 3 * sizeof(std::uint32_t)), 0);
        EXPECT_EQ(got.modelMatrix, mesh.modelMatrix);
    }

    MeshInfo badIndex = tinyMesh("Bad");
    badIndex.indices[2] = 7;
    const std::string whole = importedMeshesMessage(sent, 2);
    const struct {
        const char* label;
        std::string bytes;
        std::string problem;
    } rows[] = {
        {"a failed import", importFailedMessage("level: x.dae: no mesh Wall, which the game needs"),
         "level: x.dae: no mesh Wall, which the game needs"},
        {"nothing", "", "nothing"},
        // Found by the fuzz target: it passed for an import without meshes.
        {"a failed import without its line", "E", "a failed import without its line"},
        {"another tag", "X" + whole.substr(1), "not the import's meshes"},
        {"no count", "M1234", "not the import's meshes"},
        {"cut short", whole.substr(0, whole.size() - 1), "a mesh cut short"},
        {"a mesh with an index beyond its vertices", importedMeshesMessage({{"Bad", badIndex}}, 1),
         "a mesh the game cannot read: index 2 is 7, expected below the vertex count 3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::map<std::string, MeshInfo> untouched;
        int untouchedCount = -1;
        EXPECT_EQ(readImportedMeshes(row.bytes, untouched, untouchedCount), row.problem);
        EXPECT_TRUE(untouched.empty());
        EXPECT_EQ(untouchedCount, -1);
    }
}

// The cache path reads exactly the fourteen files of the level, in their order, keys each mesh by
// the name inside its file, ignores other files and writes nothing; a missing file stops the game
// right after its path.
TEST(MeshStorage, CachePathReadsTheFourteenLevelFiles)
{
    ScratchFolder folder;
    writeLevelCache();
    auto writer = MeshStorage::createEmpty();
    testing::internal::CaptureStdout();
    writer->writeProtoBinary(tinyMesh("Extra"));
    MeshInfo renamed = tinyMesh("Bessie");
    writer->writeProtoBinary(renamed);
    testing::internal::GetCapturedStdout();
    fs::rename(cacheFolder + "Bessie.txt", cacheFolder + "Cow.txt");
    const auto before = snapshotFolder(folder.path);

    auto storage = MeshStorage::createEmpty();
    testing::internal::CaptureStdout();
    storage->loadMeshBinaries();
    std::string expected = "------ LOADING MESH BINARIES------\n";
    for (const std::string& name : levelMeshNames())
        expected += cacheFolder + name + ".txt\n";
    expected += "------14 MESHES LOADED------\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(storage->meshCount, 14);
    std::set<std::string> keys;
    for (const auto& [name, mesh] : storage->meshes)
        keys.insert(name);
    std::set<std::string> expectedKeys(levelMeshNames().begin(), levelMeshNames().end());
    expectedKeys.erase("Cow");
    expectedKeys.insert("Bessie");
    EXPECT_EQ(keys, expectedKeys);
    EXPECT_EQ(snapshotFolder(folder.path), before);

    fs::remove(cacheFolder + "Platform2.txt");
    auto another = MeshStorage::createEmpty();
    EXPECT_FATAL(another->loadMeshBinaries(),
                 "Platform\\.txt\nQuorvel/Meshfiles/protoBinaries/Platform2\\.txt\n"
                 "mesh cache: Quorvel/Meshfiles/protoBinaries/Platform2\\.txt: cannot be opened\n"
                 "Error reading the proto binary!\n");
}

// The game's instance imports the level when loadBinaries is off and reads the cache when it is on
// (the level file then need not exist); lookups share the stored arrays, and an unknown name ends
// the game.
TEST(MeshStorage, GameInstanceFollowsLoadBinariesAndSharesArrays)
{
    ScratchFolder folder;
    // The game's import insists on every mesh the level is built from; a level lacking one is refused.
    std::vector<DaeNode> nodes;
    for (const std::string& name : levelMeshNames())
        nodes.push_back({name, {}, {"tri"}, {}});
    testsupport::writeFile(levelPath, makeCollada({triangle("tri")}, nodes));
    GameState::getInstance()->loadBinaries = false;
    EXPECT_EXIT(
        {
            testsupport::redirectStdoutToStderr();
            MeshStorage* storage = MeshStorage::getInstance();
            std::exit(storage->meshCount == 14 && storage->meshes.count("Blue") == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "------LOADING MESHES------\nCow, mesh number 0\n");
    nodes.pop_back();
    testsupport::writeFile(levelPath, makeCollada({triangle("tri")}, nodes));
    EXPECT_FATAL(MeshStorage::getInstance(), "level: Quorvel/Meshfiles/level\\.dae: no mesh Wall, which the game needs\n");

    fs::remove(levelPath);
    for (const std::string& name : levelMeshNames())
        fs::remove(cacheFolder + name + ".txt");
    writeLevelCache();
    const auto before = snapshotFolder(folder.path);
    GameState::getInstance()->loadBinaries = true;
    testing::internal::CaptureStdout();
    MeshStorage* storage = MeshStorage::getInstance();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("------ LOADING MESH BINARIES------\n", 0), 0u) << output;
    EXPECT_EQ(storage->meshCount, 14);
    EXPECT_EQ(MeshStorage::getInstance(), storage);
    EXPECT_EQ(snapshotFolder(folder.path), before);

    const MeshInfo first = storage->getMesh("Blue");
    const MeshInfo second = storage->getMesh("Blue");
    EXPECT_EQ(first.positions, second.positions);
    EXPECT_EQ(first.indices, second.indices);
    first.positions[0] = 42.0f;
    EXPECT_EQ(second.positions[0], 42.0f);

    EXPECT_FATAL(storage->getMesh("Purple"), "Mesh with name Purple does not exist in the model file, abort!\n");
}
