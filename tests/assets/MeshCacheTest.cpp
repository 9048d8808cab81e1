// The mesh cache files: their exact bytes, round trips, and the files the game refuses to read.
#include "AssetsTestSupport.h"
#include "MeshInfoProto.pb.h"
#include "MeshStorage.h"
#include "TestSupport.h"

#include <glm/gtc/type_ptr.hpp>

#include <sys/resource.h>

#include <cfloat>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

namespace fs = std::filesystem;
using assetstest::ScratchFolder;
using assetstest::snapshotFolder;

namespace {

const std::string cacheFolder = "Quorvel/Meshfiles/protoBinaries/";

// A mesh whose arrays hold the given values (counts taken from the index list and positions).
MeshInfo makeMesh(const std::string& name, std::vector<float> positions, std::vector<float> normals,
                  std::vector<float> interpolatedNormals, std::vector<float> colors, std::vector<float> uvs,
                  std::vector<std::uint32_t> indices, const glm::mat4& modelMatrix)
{
    auto copy = [](const auto& values) {
        using T = typename std::decay_t<decltype(values)>::value_type;
        T* array = new T[values.size() + 1]();
        std::copy(values.begin(), values.end(), array);
        return array;
    };
    return MeshInfo(name, static_cast<std::uint32_t>(positions.size() / 3), static_cast<std::uint32_t>(indices.size()),
                    copy(positions), copy(normals), copy(interpolatedNormals), copy(colors), copy(uvs), copy(indices),
                    modelMatrix);
}

// A model matrix whose 16 values all differ, so that a transposed or shifted matrix shows.
glm::mat4 distinctMatrix()
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = 0.5f + static_cast<float>(i);
    return glm::make_mat4(values);
}

// Wire-format pieces written out by hand, to state the expected bytes independently of the library.
std::string varint(std::uint64_t value)
{
    std::string out;
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
    return out;
}

std::string littleEndian(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out;
}

std::string fixed(char tag, const std::vector<float>& values)
{
    std::string out;
    for (const float value : values)
        out += tag + littleEndian(value);
    return out;
}

std::vector<float> matrixValues(const glm::mat4& matrix)
{
    const float* values = glm::value_ptr(matrix);
    return std::vector<float>(values, values + 16);
}

bool sameBits(const float* a, const float* b, std::size_t count)
{
    return std::memcmp(a, b, count * sizeof(float)) == 0;
}

// A well-formed message of a one-triangle mesh, for the malformed variants.
proto::MeshInfoProto triangleMessage()
{
    proto::MeshInfoProto message;
    message.set_name("Triangle");
    message.set_vertexcount(3);
    message.set_indexcount(3);
    for (int i = 0; i < 9; ++i) {
        message.add_positions(static_cast<float>(i));
        message.add_normals(0.0f);
        message.add_interpolatednormals(0.0f);
        message.add_colors(1.0f);
    }
    for (int i = 0; i < 6; ++i)
        message.add_uvs(0.25f);
    for (int i = 0; i < 3; ++i)
        message.add_indices(i);
    for (int i = 0; i < 16; ++i)
        message.add_modelmatrix(i % 5 == 0 ? 1.0f : 0.0f);
    return message;
}

// Makes every write of a file beyond `bytes` fail with "File too large" instead of raising a
// signal: a full disk, for the process that calls it.
void limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

// The file layout other tools and older caches depend on: unpacked repeated fields in field-number
// order, name always present, nothing before or after the message.
TEST(MeshCache, WritesTheExactBytesOfTheFormat)
{
    ScratchFolder folder;
    auto storage = MeshStorage::createEmpty();
    const glm::mat4 matrix = distinctMatrix();
    struct Row {
        const char* label;
        MeshInfo mesh;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"one vertex, one triangle",
         makeMesh("Tiny", {1.0f, -2.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.25f},
                  {0.75f, 0.125f}, {0, 0, 0}, matrix),
         std::string("\x0A\x04Tiny\x10\x01\x18\x03", 10) + fixed('\x25', {1.0f, -2.0f, 0.5f}) +
             fixed('\x2D', {0.0f, 1.0f, 0.0f}) + fixed('\x35', {0.0f, 0.0f, -1.0f}) +
             fixed('\x3D', {0.0f, 1.0f, 0.25f}) + fixed('\x45', {0.75f, 0.125f}) + std::string("\x48\x00\x48\x00\x48\x00", 6) +
             fixed('\x55', matrixValues(matrix))},
        // A mesh without vertices: name, both counts and the matrix only.
        {"zero vertices", makeMesh("Empty", {}, {}, {}, {}, {}, {}, matrix),
         std::string("\x0A\x05" "Empty\x10\x00\x18\x00", 11) + fixed('\x55', matrixValues(matrix))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        testing::internal::CaptureStdout();
        storage->writeProtoBinary(row.mesh);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "create protoBinary\n");
        EXPECT_EQ(testsupport::readFile(cacheFolder + row.mesh.name + ".txt"), row.expected);
    }
}

// Every float must come back bit for bit (negative zero, subnormals, infinities, NaN payloads),
// and a second write of the same mesh must replace the file with identical bytes.
TEST(MeshCache, RoundTripKeepsEveryBitAndRewritesIdentically)
{
    ScratchFolder folder;
    const float nanWithPayload = std::nanf("0x2a");
    const float subnormal = std::numeric_limits<float>::denorm_min();
    const float infinity = std::numeric_limits<float>::infinity();
    const MeshInfo written = makeMesh(
        "RoundTrip", {-0.0f, subnormal, FLT_MAX, 1.0f / 3.0f, -infinity, 2.0f, 3.0f, 4.0f, nanWithPayload},
        {0.0f, 1.0f, 0.0f, -0.0f, -1.0f, 0.0f, 0.6f, 0.8f, 0.0f}, {1e-7f, 2e-7f, 3e-7f, 4.5f, 5.5f, 6.5f, 7, 8, 9},
        {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}, {-0.0f, 1.5f, 2.5f, nanWithPayload, 1e30f, -1e-30f},
        {2, 0, 1, 1, 2, 0}, distinctMatrix());

    auto writer = MeshStorage::createEmpty();
    writer->writeProtoBinary(written);
    const std::string firstBytes = testsupport::readFile(cacheFolder + "RoundTrip.txt");
    writer->writeProtoBinary(written);
    EXPECT_EQ(testsupport::readFile(cacheFolder + "RoundTrip.txt"), firstBytes);

    auto reader = MeshStorage::createEmpty();
    testing::internal::CaptureStdout();
    reader->readProtoBinary(cacheFolder + "RoundTrip.txt");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), cacheFolder + "RoundTrip.txt\n");
    EXPECT_EQ(reader->meshCount, 1);
    ASSERT_EQ(reader->meshes.count("RoundTrip"), 1u);
    const MeshInfo read = reader->getMesh("RoundTrip");
    ASSERT_EQ(read.vertexCount, 3u);
    ASSERT_EQ(read.indexCount, 6u);
    EXPECT_TRUE(sameBits(read.positions, written.positions, 9));
    EXPECT_TRUE(sameBits(read.normals, written.normals, 9));
    EXPECT_TRUE(sameBits(read.interpolatedNormals, written.interpolatedNormals, 9));
    EXPECT_TRUE(sameBits(read.colors, written.colors, 9));
    EXPECT_TRUE(sameBits(read.uvs, written.uvs, 6));
    EXPECT_TRUE(sameBits(glm::value_ptr(read.modelMatrix), glm::value_ptr(written.modelMatrix), 16));
    EXPECT_EQ(std::vector<std::uint32_t>(read.indices, read.indices + 6), (std::vector<std::uint32_t>{2, 0, 1, 1, 2, 0}));
    // Fresh arrays, not the writer's.
    EXPECT_NE(read.positions, written.positions);
}

// A file without a name keys its mesh under the schema's default.
TEST(MeshCache, ReadsAMissingNameAsNonplayer)
{
    ScratchFolder folder;
    proto::MeshInfoProto message = triangleMessage();
    message.clear_name();
    testsupport::writeFile(cacheFolder + "Anonymous.txt", message.SerializeAsString());
    auto storage = MeshStorage::createEmpty();
    storage->readProtoBinary(cacheFolder + "Anonymous.txt");
    ASSERT_EQ(storage->meshes.size(), 1u);
    EXPECT_EQ(storage->meshes.begin()->first, "Nonplayer");
    EXPECT_EQ(storage->meshes.begin()->second.name, "Nonplayer");
}

// Packed repeated fields are valid encodings of the same message and must read as the unpacked ones.
TEST(MeshCache, AcceptsPackedRepeatedFields)
{
    ScratchFolder folder;
    auto packedFloats = [](int field, const std::vector<float>& values) {
        std::string payload;
        for (const float value : values)
            payload += littleEndian(value);
        return static_cast<char>(field << 3 | 2) + varint(payload.size()) + payload;
    };
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const std::vector<float> colors = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    const std::vector<float> uvs = {0, 0, 1, 0, 0, 1};
    const glm::mat4 matrix = distinctMatrix();
    const std::string indices = std::string("\x4A\x03\x02\x00\x01", 5);  // field 9, packed varints 2, 0, 1
    // Fields deliberately out of number order, as any parser must accept.
    const std::string bytes = packedFloats(10, matrixValues(matrix)) + indices + std::string("\x10\x03\x18\x03", 4) +
                              packedFloats(4, positions) + packedFloats(5, normals) + packedFloats(6, normals) +
                              packedFloats(7, colors) + packedFloats(8, uvs) + std::string("\x0A\x06Packed", 8);
    testsupport::writeFile(cacheFolder + "Packed.txt", bytes);

    auto storage = MeshStorage::createEmpty();
    storage->readProtoBinary(cacheFolder + "Packed.txt");
    const MeshInfo mesh = storage->getMesh("Packed");
    ASSERT_EQ(mesh.vertexCount, 3u);
    ASSERT_EQ(mesh.indexCount, 3u);
    EXPECT_TRUE(sameBits(mesh.positions, positions.data(), 9));
    EXPECT_TRUE(sameBits(mesh.interpolatedNormals, normals.data(), 9));
    EXPECT_TRUE(sameBits(mesh.uvs, uvs.data(), 6));
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.indices, mesh.indices + 3), (std::vector<std::uint32_t>{2, 0, 1}));
    EXPECT_EQ(mesh.modelMatrix, matrix);
}

// A cache file the game cannot trust must stop it with its message before any array is sized from
// the file's counts, and reading must never write anything.
TEST(MeshCache, RejectsMalformedFiles)
{
    ScratchFolder folder;
    using Edit = std::function<void(proto::MeshInfoProto&)>;
    struct Row {
        const char* label;
        std::function<std::string()> contents;  // nullptr: no file at all
        const char* problem;                    // the line naming the file says this
    };
    auto edited = [](Edit edit) {
        return [edit] {
            proto::MeshInfoProto message = triangleMessage();
            edit(message);
            return message.SerializePartialAsString();
        };
    };
    const std::vector<Row> rows = {
        {"missing file", nullptr, "cannot be opened"},
        {"garbage", [] { return std::string("\xFF\xFF\xFF\xFF not a mesh", 15); }, "not a mesh cache message"},
        {"empty file", [] { return std::string(); }, "no vertex count"},
        {"no vertexCount", edited([](auto& m) { m.clear_vertexcount(); }), "no vertex count"},
        {"no indexCount", edited([](auto& m) { m.clear_indexcount(); }), "no index count"},
        {"positions one short", edited([](auto& m) { m.mutable_positions()->RemoveLast(); }), "positions holds 8 values, expected 9"},
        {"normals one too many", edited([](auto& m) { m.add_normals(0.0f); }), "normals holds 10 values, expected 9"},
        {"interpolatedNormals empty", edited([](auto& m) { m.clear_interpolatednormals(); }),
         "interpolatedNormals holds 0 values, expected 9"},
        {"colors one short", edited([](auto& m) { m.mutable_colors()->RemoveLast(); }), "colors holds 8 values, expected 9"},
        {"uvs one too many", edited([](auto& m) { m.add_uvs(0.0f); }), "uvs holds 7 values, expected 6"},
        {"indices one short", edited([](auto& m) { m.mutable_indices()->RemoveLast(); }), "indices holds 2 values, expected 3"},
        {"indices one too many", edited([](auto& m) { m.add_indices(0); }), "indices holds 4 values, expected 3"},
        {"negative index", edited([](auto& m) { m.set_indices(1, -1); }), "index 1 is -1, expected below the vertex count 3"},
        {"index equal to vertexCount", edited([](auto& m) { m.set_indices(2, 3); }),
         "index 2 is 3, expected below the vertex count 3"},
        {"matrix of 15 values", edited([](auto& m) { m.mutable_modelmatrix()->RemoveLast(); }),
         "modelMatrix holds 15 values, expected 16"},
        {"matrix of 17 values", edited([](auto& m) { m.add_modelmatrix(0.0f); }), "modelMatrix holds 17 values, expected 16"},
        // Sized from the count, these would ask for tens of gigabytes.
        {"huge vertexCount without data", edited([](auto& m) {
             m.set_vertexcount(0xFFFFFFFFu);
             m.clear_positions();
             m.clear_normals();
             m.clear_interpolatednormals();
             m.clear_colors();
             m.clear_uvs();
             m.clear_indices();
             m.set_indexcount(0);
         }),
         "positions holds 0 values, expected 12884901885"},
        // A partial triangle passes every count, then breaks the collision shape built from it.
        {"index count 2", edited([](auto& m) {
             m.set_indexcount(2);
             m.mutable_indices()->RemoveLast();
         }),
         "index count 2 is not a multiple of 3"},
        {"huge indexCount without data", edited([](auto& m) {
             m.set_indexcount(0xFFFFFFFFu);
             m.clear_indices();
         }),
         "indices holds 0 values, expected 4294967295"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string path = cacheFolder + "Bad.txt";
        fs::remove(path);
        if (row.contents)
            testsupport::writeFile(path, row.contents());
        const auto before = snapshotFolder(folder.path);
        auto storage = MeshStorage::createEmpty();
        EXPECT_FATAL(storage->readProtoBinary(path),
                     path + "\nmesh cache: " + path + ": " + row.problem + "\nError reading the proto binary!\n");
        EXPECT_EQ(snapshotFolder(folder.path), before);
    }
}

// Every way the write can fail ends the game with the same message, followed by the file and the
// cause; no temporary file is left behind and nothing outside the cache folder is written.
TEST(MeshCache, WriteFailuresEndTheGameAndLeaveNoTemporaries)
{
    ScratchFolder folder;
    // Larger than the file size allowed on the "full disk" below, which the test's own output is not.
    const MeshInfo mesh = MeshInfo::allocate("Cached", 400, 3);
    struct Row {
        const char* label;
        std::string name;
        std::function<void()> prepare;
        bool diskFull;          // every file write beyond a few bytes fails, as on a full disk
        std::string cause;      // regular expression for the line after the fixed message
    };
    const std::string target = cacheFolder + "Cached\\.txt";
    const std::vector<Row> rows = {
        // The writer never creates the cache folder.
        {"cache folder missing", "Cached", [] { fs::remove_all(cacheFolder); }, false,
         "mesh cache: " + target + ": No such file or directory"},
        {"target is a folder", "Cached", [] { fs::create_directories(cacheFolder + "Cached.txt"); }, false,
         "mesh cache: " + target + ": not a regular file"},
        {"disk full", "Cached", [] {}, true, "mesh cache: " + target + "\\.......: File too large"},
        {"name climbing out of the folder", "../../Escape", [] {}, false,
         "mesh cache: " + cacheFolder + ": mesh \"\\.\\./\\.\\./Escape\": a name holding a slash or backslash cannot name a "
         "cache file"},
        {"empty name", "", [] {}, false, "mesh cache: " + cacheFolder + ": mesh \"\": an empty name cannot name a cache file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove_all(cacheFolder);
        fs::create_directories(cacheFolder);
        row.prepare();
        const auto before = snapshotFolder(folder.path);
        MeshInfo named = mesh;
        named.name = row.name;
        auto storage = MeshStorage::createEmpty();
        EXPECT_FATAL(
            {
                if (row.diskFull)
                    limitFileSize(4096);
                storage->writeProtoBinary(named);
            },
            "create protoBinary\nError serializing the proto binary output!\n" + row.cause + "\n");
        EXPECT_EQ(snapshotFolder(folder.path), before);
    }
}
