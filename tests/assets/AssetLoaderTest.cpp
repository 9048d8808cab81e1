// Shader and texture loading on the real OpenGL context of the virtual display.
#include "AssetLoader.h"
#include "AssetsTestSupport.h"
#include "ImageHeader.h"
#include "MipChain.h"
#include "PngFiles.h"
#include "TestSupport.h"

#include <IL/il.h>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <unistd.h>

using assetstest::ScratchFolder;
using testsupport::bigEndian32;
using testsupport::pngChunk;
using testsupport::pngHeaderOnly;
using testsupport::pngSignature;

namespace {

const std::string shaderFolder = "Quorvel/Shaderfiles/";
const std::string textureFolder = "Quorvel/Texturefiles/";

// Asks for an extension no driver has with "warn": compiles, with a warning in its log.
const char* const vertexShader = R"(#version 330 core
#extension GL_QUORVEL_no_such_extension : warn
layout(location = 0) in vec3 position;
out vec3 shade;
void main()
{
    shade = position;
    gl_Position = vec4(position, 1.0);
}
)";

const char* const fragmentShader = R"(#version 330 core
in vec3 shade;
out vec4 color;
void main()
{
    color = vec4(shade, 1.0);
}
)";

// Calls a function that no shader defines: compiles, but cannot be linked.
const char* const unresolvedFragmentShader = R"(#version 330 core
in vec3 shade;
out vec4 color;
vec4 missingShading(vec3 shade);
void main()
{
    color = missingShading(shade);
}
)";

const char* const brokenShader = "#version 330 core\nvoid main() { this is not glsl; }\n";

// Each test runs in its own data folder with a window; GL must not cross a fork, so death tests
// start a fresh process that opens its own window.
class AssetLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        previousDeathTestStyle = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        testsupport::ensureWindow();
        // Mesa skips compiling (and so warning about) a source its shader cache has seen before.
        testsupport::writeFile(shaderFolder + "plain.vert",
                               vertexShader + std::string("// ") + std::to_string(std::random_device()()) + "\n");
        testsupport::writeFile(shaderFolder + "plain.frag", fragmentShader);
        testsupport::writeFile(shaderFolder + "unresolved.frag", unresolvedFragmentShader);
        testsupport::writeFile(shaderFolder + "broken.frag", brokenShader);
    }

    void TearDown() override
    {
        GTEST_FLAG_SET(death_test_style, previousDeathTestStyle);
    }

    std::string previousDeathTestStyle;
    ScratchFolder folder;
    AssetLoader loader;
};

// Writes an RGB (or with 4 channels an RGBA) image through DevIL (rows listed top first).
void writeImage(const std::string& path, ILenum type, int width, int height, const std::vector<unsigned char>& pixels,
                ILubyte channels = 3)
{
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(width, height, 1, channels, channels == 4 ? IL_RGBA : IL_RGB, IL_UNSIGNED_BYTE,
               const_cast<unsigned char*>(pixels.data()));
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(ilSave(type, path.c_str())) << "DevIL could not write " << path;
    ilDeleteImages(1, &image);
    ilShutDown();
}

GLint levelParameter(GLenum target, GLint level, GLenum parameter)
{
    GLint value = -1;
    glGetTexLevelParameteriv(target, level, parameter, &value);
    return value;
}

GLint textureParameter(GLenum target, GLenum parameter)
{
    GLint value = -1;
    glGetTexParameteriv(target, parameter, &value);
    return value;
}

// A DDS file: magic, 124-byte header (height, width, linear size, mipmap count, FourCC) and data.
std::string ddsFile(const char* fourCC, std::uint32_t width, std::uint32_t height, std::uint32_t linearSize,
                    std::uint32_t mipMapCount, std::size_t dataBytes)
{
    std::string header(124, '\0');
    auto put = [&header](std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(0, 124);
    put(8, height);
    put(12, width);
    put(16, linearSize);
    put(24, mipMapCount);
    header.replace(80, 4, fourCC);
    std::string data(dataBytes, '\0');
    for (std::size_t i = 0; i < dataBytes; ++i)
        data[i] = static_cast<char>(i * 37);
    return "DDS " + header + data;
}

// An 8-bit palette PNG: palette as red, green, blue triples; one index per pixel, rows top first.
std::string palettePng(const std::vector<unsigned char>& palette, const std::vector<unsigned char>& indices,
                       std::uint32_t width, std::uint32_t height)
{
    std::string rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows += '\0'; // no filter
        rows.append(reinterpret_cast<const char*>(indices.data()) + y * width, width);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    return pngHeaderOnly(width, height, 8, 3) + pngChunk("PLTE", std::string(palette.begin(), palette.end())) +
           pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

// A JPEG's start and baseline frame header claiming a 3-component image of this size, then its end.
std::string jpegHeaderOnly(std::uint16_t width, std::uint16_t height)
{
    std::string frame("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
    frame += {static_cast<char>(height >> 8), static_cast<char>(height), static_cast<char>(width >> 8), static_cast<char>(width)};
    frame += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return frame;
}

// Runs the function with standard input from /dev/null, as under a script, and restores it.
void withoutTerminal(const std::function<void()>& function)
{
    const int saved = dup(STDIN_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    close(devNull);
    function();
    dup2(saved, STDIN_FILENO);
    close(saved);
}

} // namespace

// A program links from the two files; its shaders are handed over for deletion, and a shader with
// only warnings loads without a word on the console.
TEST_F(AssetLoaderTest, LinksAProgramAndReleasesItsShaders)
{
    testing::internal::CaptureStdout();
    const GLuint vertex = loader.loadShader(GL_VERTEX_SHADER, "plain.vert");
    const GLuint fragment = loader.loadShader(GL_FRAGMENT_SHADER, "plain.frag");
    GLint warningLength = 0;
    glGetShaderiv(vertex, GL_INFO_LOG_LENGTH, &warningLength);
    EXPECT_GT(warningLength, 1) << "the vertex shader should compile with a warning";
    const GLuint program = loader.linkProgram(vertex, fragment);
    const GLuint viaCreate = loader.createProgram("plain.vert", "plain.frag");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    ASSERT_NE(program, 0u);
    ASSERT_NE(viaCreate, 0u);
    EXPECT_NE(viaCreate, program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    for (const GLuint shader : {vertex, fragment}) {
        GLint deleted = GL_FALSE;
        glGetShaderiv(shader, GL_DELETE_STATUS, &deleted);
        EXPECT_EQ(deleted, GL_TRUE) << "shader " << shader;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Shader failures end the game, naming the bare file (never the folder) and showing the log.
TEST_F(AssetLoaderTest, ShaderFailuresEndTheGame)
{
    struct Row {
        const char* label;
        std::function<void(const AssetLoader&)> load;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"missing file", [](const AssetLoader& l) { l.loadShader(GL_VERTEX_SHADER, "depthmap.vert"); },
         "\nFailed to open shader: depthmap\\.vert\n"},
        // A folder opens as a stream, but reading it throws: it must count as missing.
        {"folder in place of the file",
         [](const AssetLoader& l) {
             std::filesystem::create_directories(shaderFolder + "folder.vert");
             l.loadShader(GL_VERTEX_SHADER, "folder.vert");
         },
         "\nFailed to open shader: folder\\.vert\n"},
        {"missing fragment file of a program",
         [](const AssetLoader& l) { l.createProgram("plain.vert", "depthmap.frag"); },
         "\nFailed to open shader: depthmap\\.frag\n"},
        {"no shader object for the stage", [](const AssetLoader& l) { l.loadShader(GL_TEXTURE_2D, "plain.vert"); },
         "\nFailed to create shader: plain\\.vert\n"},
        {"compile error", [](const AssetLoader& l) { l.loadShader(GL_FRAGMENT_SHADER, "broken.frag"); },
         "\nFailed to compile shader: broken\\.frag\n[^\n]*error"},
        {"link error",
         [](const AssetLoader& l) {
             l.linkProgram(l.loadShader(GL_VERTEX_SHADER, "plain.vert"), l.loadShader(GL_FRAGMENT_SHADER, "unresolved.frag"));
         },
         // The files are named: the log alone did not say which program failed.
         "\nshader: Quorvel/Shaderfiles/plain\\.vert and Quorvel/Shaderfiles/unresolved\\.frag do not link into a "
         "program\nFailed to link shader program\n[^\n]*missingShading"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The leading line break anchors the message at the start of a line.
        EXPECT_FATAL((std::cout << std::endl, row.load(loader)), row.message);
    }
}

// Images come in as 2D textures of their own size with repeat wrapping, trilinear filtering and a
// full mipmap chain, and as 1D textures from the first row with nearest filtering and no mipmaps.
TEST_F(AssetLoaderTest, LoadsImagesAs2DAnd1DTextures)
{
    // 4 x 2 pixels: a grey top row, a red-to-blue bottom row.
    const std::vector<unsigned char> pixels = {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90,
                                               255, 0, 0, 170, 0, 85, 85, 0, 170, 0, 0, 255};
    writeImage(textureFolder + "ramp.png", IL_PNG, 4, 2, pixels);
    writeImage(textureFolder + "photo.jpg", IL_JPG, 4, 2, pixels);

    testing::internal::CaptureStdout();
    GLuint textures[3] = {};
    glGenTextures(3, textures);
    const std::uint64_t decodedBefore = texturesDecoded();
    loader.loadTexture2D(textures[0], "ramp.png");
    loader.loadTexture2D(textures[1], "photo.jpg");
    loader.loadTexture1D(textures[2], "ramp.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(texturesDecoded() - decodedBefore, 3u * 4 * 2 * 4) << "each counted at 4 bytes a pixel";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    for (const GLuint texture : {textures[0], textures[1]}) {
        SCOPED_TRACE(texture == textures[0] ? "png" : "jpg");
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 4);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 2);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH), 1) << "mipmaps down to 1 x 1";
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 2, GL_TEXTURE_HEIGHT), 1);
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_REPEAT);
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    }

    glBindTexture(GL_TEXTURE_1D, textures[2]);
    EXPECT_EQ(levelParameter(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(levelParameter(GL_TEXTURE_1D, 1, GL_TEXTURE_WIDTH), 0) << "no mipmaps";
    EXPECT_EQ(textureParameter(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // The ramp is the first row of DevIL's buffer, whose default origin is the lower left: the
    // image's bottom row, texel for texel.
    std::vector<unsigned char> texels(12, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels, std::vector<unsigned char>(pixels.begin() + 12, pixels.end()));
}

// The texels of the bound 2D texture's level 0 as a shader samples them, in rows bottom first.
std::vector<unsigned char> sampledTexels(const AssetLoader& loader, int width, int height)
{
    testsupport::writeFile(shaderFolder + "sample.vert", assetstest::coveringVertexShader);
    testsupport::writeFile(shaderFolder + "sample.frag", "#version 330 core\nuniform sampler2D image;\nout vec4 colour;\n"
                                                         "void main() { colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n");
    const GLuint program = loader.createProgram("sample.vert", "sample.frag");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glActiveTexture(GL_TEXTURE0);
    const std::vector<unsigned char> texels = assetstest::drawCovering(program, width, height);
    glDeleteProgram(program);
    return texels;
}

// An image that is white wherever it is not transparent (the letters' table) is kept as its alpha
// alone, a quarter of the memory, and samples as before: white with its alpha, mipmaps included.
// One texel off white keeps the whole image as it is.
TEST_F(AssetLoaderTest, WhiteImagesAreKeptAsTheirAlpha)
{
    // 4 x 2 texels, top row first: coverage from clear to solid.
    const std::vector<unsigned char> alphas = {0, 40, 80, 120, 160, 200, 240, 255};
    std::vector<unsigned char> white;
    for (const unsigned char alpha : alphas)
        white.insert(white.end(), {255, 255, 255, alpha});
    std::vector<unsigned char> offWhite = white;
    offWhite[4 * 5 + 1] = 254;
    writeImage(textureFolder + "letters.png", IL_PNG, 4, 2, white, 4);
    writeImage(textureFolder + "tinted.png", IL_PNG, 4, 2, offWhite, 4);

    struct Row {
        const char* file;
        GLint internalFormat;
        const std::vector<unsigned char>* rgba;
    };
    const std::vector<Row> rows = {
        {"letters.png", GL_R8, &white},
        {"tinted.png", GL_RGBA, &offWhite},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        loader.loadTexture2D(texture, row.file);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), row.internalFormat);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH), 1) << "mipmaps down to 1 x 1";
        // DevIL's buffer, as uploaded, starts with the image's bottom row, and so does the read.
        std::vector<unsigned char> expected(row.rgba->begin() + 16, row.rgba->end());
        expected.insert(expected.end(), row.rgba->begin(), row.rgba->begin() + 16);
        EXPECT_EQ(sampledTexels(loader, 4, 2), expected);
        glDeleteTextures(1, &texture);
    }

    // The mipmap levels keep the alpha the full image's levels would have.
    GLuint letters = 0;
    glGenTextures(1, &letters);
    loader.loadTexture2D(letters, "letters.png");
    std::vector<unsigned char> alphaLevel(2, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RED, GL_UNSIGNED_BYTE, alphaLevel.data());
    std::vector<unsigned char> bottomFirst(white.begin() + 16, white.end());
    bottomFirst.insert(bottomFirst.end(), white.begin(), white.begin() + 16);
    const std::vector<MipLevel> chain = buildMipChain(bottomFirst.data(), 4, 2, 4);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(alphaLevel, (std::vector<unsigned char>{chain[0].texels[3], chain[0].texels[7]}));
    glDeleteTextures(1, &letters);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture that cannot be loaded is reported on the console, naming the file, and the game goes
// on with DevIL's checker pattern in its place: a visible stand-in, and no OpenGL error for the
// frame loop. A size in the file's header that the image library would overflow on, or that no
// texture can hold, is refused before the library sees the file.
TEST_F(AssetLoaderTest, BadTextureIsNamedAndReplacedByAPattern)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const std::string most = std::to_string(largest);
    const std::vector<unsigned char> pixels(4 * 2 * 3, 128);
    writeImage(textureFolder + "whole.png", IL_PNG, 4, 2, pixels);
    const std::string whole = testsupport::readFile(textureFolder + "whole.png");
    const std::string devilCouldNotOpen = "After load image - Devil Error: " + std::to_string(IL_COULD_NOT_OPEN_FILE) + ", \n";
    struct Row {
        const char* label;
        std::string contents;  // empty: no file; "/": a folder in its place
        std::string expected;  // the whole output, or its start when it ends in DevIL's own line
    };
    const std::vector<Row> rows = {
        {"missing file", "", "cannot be opened\n" + devilCouldNotOpen},
        {"folder", "/", "not a regular file\n"},
        {"not an image", "just some text", "not a PNG or JPEG image\n"},
        {"PNG without its header", whole.substr(0, 12), "PNG without its IHDR header\n"},
        // The image library sizes its buffer in 32 bits: 65536 x 21846 x 3 wraps to 131072 bytes.
        {"PNG of 65536 x 21846", pngHeaderOnly(65536, 21846), "65536 x 21846 pixels, expected at most " + most + " on a side\n"},
        {"PNG of 0 x 5", pngHeaderOnly(0, 5), "0 x 5 pixels, expected at least 1 on a side\n"},
        {"PNG within the side limit but of too many pixels", pngHeaderOnly(largest, largest),
         most + " x " + most + " pixels, expected at most 67108864 pixels in all\n"},
        {"JPEG of 60000 x 60000", jpegHeaderOnly(60000, 60000), "60000 x 60000 pixels, expected at most " + most + " on a side\n"},
        {"JPEG without a frame header", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), "JPEG without a frame header before its image data\n"},
        {"PNG cut short after its header", whole.substr(0, 40), "cannot be decoded\nAfter load image - Devil Error: "},
        // A 16-bit image of the largest side the game draws took half a gigabyte from a small file.
        {"16-bit PNG beyond the budget for all textures", pngHeaderOnly(8192, 8192, 16, 6),
         "8192 x 8192 pixels take 512 MB decoded, more than the "},
    };
    for (const bool oneDimensional : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (oneDimensional ? ", 1D" : ", 2D"));
            const std::string path = textureFolder + "bad.png";
            std::filesystem::remove_all(path);
            if (row.contents == "/")
                std::filesystem::create_directories(path);
            else if (!row.contents.empty())
                testsupport::writeFile(path, row.contents);
            GLuint texture = 0;
            glGenTextures(1, &texture);
            testing::internal::CaptureStdout();
            if (oneDimensional)
                loader.loadTexture1D(texture, "bad.png");
            else
                loader.loadTexture2D(texture, "bad.png");
            const std::string output = testing::internal::GetCapturedStdout();
            const std::string expected = "texture: " + path + ": " + row.expected;
            EXPECT_EQ(output.substr(0, expected.size()), expected) << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), std::count(expected.begin(), expected.end(), '\n') +
                                                                           (expected.back() == '\n' ? 0 : 1))
                << output;
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            const GLenum target = oneDimensional ? GL_TEXTURE_1D : GL_TEXTURE_2D;
            glBindTexture(target, texture);
            EXPECT_GT(levelParameter(target, 0, GL_TEXTURE_WIDTH), 1) << "the checker pattern stands in";
        }
    }
}

// The budget for all textures together is counted from each image's header before it is decoded:
// 4 bytes a pixel, 8 for a 16-bit PNG; the figures of a refusal never contradict it.
TEST(TextureBudget, CountsFromTheHeaderAndRefusesWhatDoesNotFit)
{
    constexpr std::uint64_t megabyte = 1 << 20;
    const struct {
        const char* label;
        ImageHeader header;
        std::uint64_t used;
        std::uint64_t bytes;
        std::string problem;
    } rows[] = {
        {"the game's largest texture, nothing used", {ImageKind::Jpeg, 512, 512, false}, 0, 1 << 20, ""},
        {"exactly what is left", {ImageKind::Png, 4096, 4096, false}, 64 * megabyte, 64 * megabyte, ""},
        {"one pixel row more than is left", {ImageKind::Png, 4096, 4097, false}, 64 * megabyte, 4096ull * 4097 * 4,
         "4096 x 4097 pixels take 65 MB decoded, more than the 64 MB left of the 128 MB for all textures"},
        {"16 bits a channel count twice", {ImageKind::Png, 8192, 8192, true}, 0, 512 * megabyte,
         "8192 x 8192 pixels take 512 MB decoded, more than the 128 MB left of the 128 MB for all textures"},
        {"a pixel when nothing is left", {ImageKind::Png, 1, 1, false}, textureBudgetBytes, 4,
         "1 x 1 pixels take 1 MB decoded, more than the 0 MB left of the 128 MB for all textures"},
        {"more used than the budget", {ImageKind::Jpeg, 1, 1, false}, textureBudgetBytes + 1, 4,
         "1 x 1 pixels take 1 MB decoded, more than the 0 MB left of the 128 MB for all textures"},
        {"the largest sizes a header holds", {ImageKind::Png, 0xFFFFFFFF, 0xFFFFFFFF, true}, 0, UINT64_MAX,
         "4294967295 x 4294967295 pixels take 17592186044416 MB decoded, more than the 128 MB left of the 128 MB for "
         "all textures"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(decodedImageBytes(row.header), row.bytes);
        EXPECT_EQ(textureBudgetProblem(row.header, row.used), row.problem);
    }
}

// A palette image reaches OpenGL as RGBA, which it can take: the texture is the image's own
// colours and no OpenGL error is left for the frame loop.
TEST_F(AssetLoaderTest, PaletteImageIsConvertedToRGBA)
{
    // 2 x 1 pixels: palette entry 1 (red), then entry 0 (blue).
    testsupport::writeFile(textureFolder + "palette.png", palettePng({0, 0, 255, 255, 0, 0}, {1, 0}, 2, 1));
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    testing::internal::CaptureStdout();
    loader.loadTexture2D(textures[0], "palette.png");
    loader.loadTexture1D(textures[1], "palette.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindTexture(GL_TEXTURE_1D, textures[1]);
    std::vector<unsigned char> texels(8, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels, (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 255}));
}

// Compressed DDS levels are uploaded down to 1 x 1, each level smaller than a block still taking a
// whole block; levels the file does not hold completely are left out instead of read past the data.
TEST_F(AssetLoaderTest, LoadsTheDDSLevelsTheFileHolds)
{
    struct Level {
        GLint width, height, bytes;
    };
    struct Row {
        const char* label;
        std::string file;
        GLenum format;
        std::vector<Level> levels;
    };
    const std::vector<Level> dxt1Chain = {{32, 8, 128}, {16, 4, 32}, {8, 2, 16}, {4, 1, 8}, {2, 1, 8}, {1, 1, 8}};
    const std::vector<Row> rows = {
        {"DXT1 32 x 8, six levels", ddsFile("DXT1", 32, 8, 128, 6, 200), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, dxt1Chain},
        {"DXT3 8 x 8, four levels", ddsFile("DXT3", 8, 8, 64, 4, 112), GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
         {{8, 8, 64}, {4, 4, 16}, {2, 2, 16}, {1, 1, 16}}},
        {"DXT5 4 x 4, one level, extra bytes ignored", ddsFile("DXT5", 4, 4, 16, 1, 64), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
         {{4, 4, 16}}},
        {"mipmap count 0", ddsFile("DXT1", 8, 8, 32, 0, 32), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, {}},
        {"truncated in level 2", ddsFile("DXT1", 32, 8, 128, 6, 170), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
         {dxt1Chain[0], dxt1Chain[1]}},
        {"linear size beyond the file", ddsFile("DXT1", 32, 8, 0x7FFFFFFF, 6, 100), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, {}},
        // Twice the linear size (32) does not cover the rounded-up chain (40): the last level stays out.
        {"chain longer than twice level 0", ddsFile("DXT1", 8, 4, 16, 4, 40), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
         {{8, 4, 16}, {4, 2, 8}, {2, 1, 8}}},
        // 2^30 x 2^30 blocks of 16 bytes are 2^64 bytes: counted in 64 bits the level took 0 bytes,
        // "fitted" and reached OpenGL as a -1 x -1 image (found by the DDS fuzz target).
        {"level of 2^64 bytes", ddsFile("DXT5", 0xFFFFFFFF, 0xFFFFFFFF, 64, 1, 64), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        testsupport::writeFile("texture.dds", row.file);
        testing::internal::CaptureStdout();
        const GLuint texture = loader.loadDDS("texture.dds");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_NE(texture, 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindTexture(GL_TEXTURE_2D, texture);
        for (std::size_t level = 0; level < row.levels.size(); ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const GLint l = static_cast<GLint>(level);
            EXPECT_EQ(levelParameter(GL_TEXTURE_2D, l, GL_TEXTURE_WIDTH), row.levels[level].width);
            EXPECT_EQ(levelParameter(GL_TEXTURE_2D, l, GL_TEXTURE_HEIGHT), row.levels[level].height);
            EXPECT_EQ(levelParameter(GL_TEXTURE_2D, l, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(row.format));
            EXPECT_EQ(levelParameter(GL_TEXTURE_2D, l, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), row.levels[level].bytes);
        }
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, static_cast<GLint>(row.levels.size()), GL_TEXTURE_WIDTH), 0)
            << "one level too many";
    }
}

// Files that are not DXT-compressed DDS images give 0 and no texture; only a file that cannot be
// opened says so (and, at a terminal, waits for a key).
TEST_F(AssetLoaderTest, RejectsWhatIsNotACompressedDDS)
{
    struct Row {
        const char* label;
        std::string file;      // empty: no file
        std::string output;
    };
    std::string badMagic = ddsFile("DXT1", 4, 4, 8, 1, 8);
    badMagic[3] = 'X';
    const std::vector<Row> rows = {
        {"missing file", "",
         "texture.dds could not be opened. Are you in the right directory ? Don't forget to read the FAQ !\n"},
        {"magic is not \"DDS \"", badMagic, ""},
        {"uncompressed FourCC", ddsFile("RGBA", 4, 4, 64, 1, 64), ""},
        {"header cut short", ddsFile("DXT1", 4, 4, 8, 1, 0).substr(0, 60), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::remove("texture.dds");
        if (!row.file.empty())
            testsupport::writeFile("texture.dds", row.file);
        GLuint before = 0;
        glGenTextures(1, &before);
        GLuint texture = 1;
        testing::internal::CaptureStdout();
        withoutTerminal([&] { texture = loader.loadDDS("texture.dds"); });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.output);
        EXPECT_EQ(texture, 0u);
        // No texture name was taken in between.
        GLuint after = 0;
        glGenTextures(1, &after);
        EXPECT_EQ(after, before + 1);
    }
}

// The mipmap count comes from the file: a chain that would only repeat 1 x 1 levels is cut at
// ddsMaxLevels, so neither the level list nor the OpenGL calls grow with a forged count.
TEST(DdsLayout, ChainIsCutAtTheLastPossibleLevelWhateverTheCountSays)
{
    DdsHeader header;
    header.format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    header.blockSize = 8;
    header.width = 4;
    header.height = 4;
    header.mipMapCount = 0xFFFFFFFF;
    const std::vector<DdsLevel> levels = layoutDDSLevels(header, 1u << 20);
    ASSERT_EQ(levels.size(), ddsMaxLevels);
    EXPECT_EQ(levels.back().width, 1u);
    EXPECT_EQ(levels.back().offset, 8u * (ddsMaxLevels - 1));
}
