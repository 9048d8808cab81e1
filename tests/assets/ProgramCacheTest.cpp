// The program cache on the real OpenGL context: kept programs link without compiling and draw the
// same, anything wrong with a kept file falls back to the shaders' texts in silence, and the game
// started twice draws and prints the same.
#include "AssetLoader.h"
#include "AssetsTestSupport.h"
#include "ProgramCache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using assetstest::ScratchFolder;

namespace {

const std::string shaderFolder = "Quorvel/Shaderfiles/";

std::string flatFragmentShader(const char* colour)
{
    return std::string("#version 330 core\nout vec4 colour;\nvoid main()\n{\n    colour = vec4(") + colour + ", 1.0);\n}\n";
}

// An environment variable set for the test's length and put back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name(name)
    {
        if (const char* before = std::getenv(name))
            saved = before;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

// The colour the program draws, read back from a small target of its own.
struct Drawn {
    int red = -1;
    int green = -1;
    int blue = -1;
    bool operator==(const Drawn& other) const { return red == other.red && green == other.green && blue == other.blue; }
};

Drawn draw(GLuint program)
{
    const std::vector<unsigned char> pixels = assetstest::drawCovering(program, 8, 8);
    const std::size_t middle = (4 * 8 + 4) * 4;
    return {pixels[middle], pixels[middle + 1], pixels[middle + 2]};
}

bool compiled(GLuint shader)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status != GL_FALSE;
}

// What a build of the program from "cover.vert" and "flat.frag" did.
struct Build {
    GLuint program = 0;
    bool shadersCompiled = false;  // either of the two
    Drawn drawn;
};

class ProgramCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        testsupport::writeFile(shaderFolder + "cover.vert", assetstest::coveringVertexShader);
        testsupport::writeFile(shaderFolder + "flat.frag", flatFragmentShader("0.2, 0.6, 0.4"));
    }

    // loadShader for both files, then linkShaders with the binding, as the game's objects do.
    Build build(const char* colourOutput = nullptr)
    {
        Build result;
        const GLuint vertex = loader.loadShader(GL_VERTEX_SHADER, "cover.vert");
        const GLuint fragment = loader.loadShader(GL_FRAGMENT_SHADER, "flat.frag");
        result.program = glCreateProgram();
        glAttachShader(result.program, vertex);
        glAttachShader(result.program, fragment);
        EXPECT_TRUE(linkShaders(result.program, vertex, fragment, colourOutput));
        result.shadersCompiled = compiled(vertex) || compiled(fragment);
        result.drawn = draw(result.program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return result;
    }

    std::vector<fs::path> keptFiles() const
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(cacheFolder, error))
            files.push_back(entry.path());
        return files;
    }

    ScratchFolder folder;  // which keeps the programs in its own cache folder
    std::string cacheFolder = folder.path + "/cache/quorvel/programs/";
    AssetLoader loader;
};

} // namespace

TEST(ProgramCacheFolder, FollowsTheFreedesktopFolders)
{
    struct Row {
        const char* label;
        const char* cacheHome;
        const char* home;
        std::string folder;
    };
    const std::vector<Row> rows = {
        {"XDG_CACHE_HOME", "/tmp/cache", "/home/player", "/tmp/cache/quorvel/programs/"},
        {"a relative XDG_CACHE_HOME is ignored", "cache", "/home/player", "/home/player/.cache/quorvel/programs/"},
        {"HOME alone", nullptr, "/home/player", "/home/player/.cache/quorvel/programs/"},
        {"neither: no cache", nullptr, nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScopedVariable cache("XDG_CACHE_HOME", row.cacheHome);
        ScopedVariable home("HOME", row.home);
        EXPECT_EQ(programCacheFolder(), row.folder);
    }
}

// The first build compiles, links and keeps the program; the next one links it from the kept
// file without compiling either shader, and draws the same.
TEST_F(ProgramCacheTest, KeptProgramLinksWithoutCompiling)
{
    testing::internal::CaptureStdout();
    const Build first = build();
    const std::vector<fs::path> kept = keptFiles();
    const Build second = build();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_TRUE(first.shadersCompiled);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].extension(), ".program");
    EXPECT_EQ(testsupport::readFile(kept[0].string()).substr(0, 16), "quorvel-program\n");
    EXPECT_FALSE(second.shadersCompiled);
    EXPECT_EQ(first.drawn, (Drawn{51, 153, 102}));
    EXPECT_EQ(second.drawn, first.drawn);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The outputs bound before linking are part of what is kept: a program with its output bound
// is kept apart from the same shaders without, and comes back with the binding.
TEST_F(ProgramCacheTest, BindingsAreKeptWithTheProgram)
{
    build();
    build("colour");
    EXPECT_EQ(keptFiles().size(), 2u);
    const Build bound = build("colour");
    EXPECT_FALSE(bound.shadersCompiled);
    EXPECT_EQ(glGetFragDataLocation(bound.program, "colour"), 0);
}

// A changed shader text is a program of its own: it is compiled and draws the new colour.
TEST_F(ProgramCacheTest, ChangedTextIsCompiledAfresh)
{
    build();
    testsupport::writeFile(shaderFolder + "flat.frag", flatFragmentShader("1.0, 0.0, 0.0"));
    const Build changed = build();
    EXPECT_TRUE(changed.shadersCompiled);
    EXPECT_EQ(changed.drawn, (Drawn{255, 0, 0}));
}

// Whatever is wrong with a kept file, the program is compiled from its texts without a word, draws
// the same, and is kept anew: the build after it links from the cache again.
TEST_F(ProgramCacheTest, DamagedFilesAreCompiledAgainInSilence)
{
    using Edit = std::function<void(std::string&)>;
    struct Row {
        const char* label;
        Edit edit;
    };
    const std::vector<Row> rows = {
        {"empty", [](std::string& bytes) { bytes.clear(); }},
        {"cut in half", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        {"header only", [](std::string& bytes) { bytes.resize(60); }},
        {"a byte of the binary changed", [](std::string& bytes) { bytes[bytes.size() - 10] ^= 0x5a; }},
        {"another version", [](std::string& bytes) { bytes[16] = 2; }},
        {"another magic", [](std::string& bytes) { bytes[0] = 'Q'; }},
        {"another program's fingerprint", [](std::string& bytes) { bytes[36] ^= 1; }},
        {"a binary format the driver lacks", [](std::string& bytes) { bytes[44] ^= 0x40; }},
        {"a byte more", [](std::string& bytes) { bytes.push_back('x'); }},
    };
    const Build original = build();
    ASSERT_EQ(keptFiles().size(), 1u);
    const std::string file = keptFiles()[0].string();
    const std::string good = testsupport::readFile(file);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string bytes = good;
        row.edit(bytes);
        testsupport::writeFile(file, bytes);
        testing::internal::CaptureStdout();
        const Build again = build();
        const Build after = build();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(again.shadersCompiled);
        EXPECT_EQ(again.drawn, original.drawn);
        EXPECT_FALSE(after.shadersCompiled);
        EXPECT_EQ(after.drawn, original.drawn);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without a cache folder, or with one that cannot be made, every build compiles, in silence.
TEST_F(ProgramCacheTest, WithoutAWritableFolderEveryBuildCompiles)
{
    struct Row {
        const char* label;
        std::function<void()> arrange;
        const char* cacheHome;
        const char* home;
    };
    const std::string blocked = folder.path + "/blocked";
    testsupport::writeFile(blocked, "a file where the folder would go\n");
    const std::vector<Row> rows = {
        {"no cache folder", [] {}, nullptr, nullptr},
        {"a file in the folder's way", [] {}, blocked.c_str(), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScopedVariable cache("XDG_CACHE_HOME", row.cacheHome);
        ScopedVariable home("HOME", row.home);
        testing::internal::CaptureStdout();
        const Build first = build();
        const Build second = build();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(first.shadersCompiled);
        EXPECT_TRUE(second.shadersCompiled);
        EXPECT_EQ(second.drawn, (Drawn{51, 153, 102}));
    }
    EXPECT_TRUE(keptFiles().empty());
}

// From the outside: the game started with an empty cache and started again with the programs it
// kept prints the same lines and saves the same picture.
TEST(ProgramCacheGame, SecondStartDrawsAndPrintsTheSame)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=180\nfullscreen=false\ndebug=false\nloadBinaries=true\n");
    const std::string shot = dir + "/shot.png";
    const auto play = [&] {
        return testsupport::runCommand("XDG_CACHE_HOME=" + dir + "/cache ALSOFT_DRIVERS=null " + testsupport::gameBinary() +
                                           " --seats cccc --fixed-step --frames 90 --screenshot " + shot,
                                       dir);
    };
    const testsupport::RunResult cold = play();
    std::error_code error;
    fs::rename(shot, dir + "/cold.png", error);
    ASSERT_FALSE(fs::is_empty(dir + "/cache/quorvel/programs", error)) << cold.output;
    const testsupport::RunResult warm = play();

    EXPECT_EQ(cold.exitCode, 0) << cold.output;
    EXPECT_EQ(warm.exitCode, 0) << warm.output;
    EXPECT_EQ(warm.output, cold.output);
    testsupport::Image first;
    testsupport::Image second;
    ASSERT_TRUE(testsupport::readImage(dir + "/cold.png", first)) << cold.output;
    ASSERT_TRUE(testsupport::readImage(shot, second)) << warm.output;
    EXPECT_EQ(second.width, first.width);
    EXPECT_TRUE(second.rgb == first.rgb) << "the pictures differ";
    fs::remove_all(dir);
}
