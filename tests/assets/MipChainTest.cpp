// The mipmap chain made on the processor: its arithmetic, and that it holds the levels OpenGL's
// own generation gives, on the real context of the virtual display.
#include "AssetLoader.h"
#include "MipChain.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each row halves an image by hand: even sides average two texels, odd sides take the bilinear
// sample at the smaller texel's centre, a side of 1 stays 1.
TEST(MipChain, HalvesLikeALinearBlit)
{
    const struct {
        const char* name;
        int width, height, channels;
        Bytes source;
        int outWidth, outHeight;
        Bytes expected;
    } rows[] = {
        {"2 x 2 colour averages to one texel", 2, 2, 3, {0, 10, 200, 10, 20, 201, 20, 30, 202, 30, 40, 204}, 1, 1,
         {15, 25, 202}},
        {"a half rounds up", 2, 1, 1, {0, 1}, 1, 1, {1}},
        {"4 x 2 rounds each pair, then the two rows", 4, 2, 1, {0, 1, 10, 13, 2, 2, 250, 255}, 2, 1, {2, 133}},
        {"4 x 1 pairs up, height stays 1", 4, 1, 1, {0, 100, 200, 255}, 2, 1, {50, 228}},
        {"3 x 1 takes the middle texel", 3, 1, 1, {10, 77, 200}, 1, 1, {77}},
        {"5 x 1 samples at 0.75 and 3.25", 5, 1, 1, {0, 40, 80, 120, 160}, 2, 1, {30, 130}},
        {"1 x 4 halves downwards", 1, 4, 2, {0, 0, 4, 8, 100, 50, 200, 150}, 1, 2, {2, 4, 150, 100}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MipLevel level = halveLevel(row.source.data(), row.width, row.height, row.channels);
        EXPECT_EQ(level.width, row.outWidth);
        EXPECT_EQ(level.height, row.outHeight);
        EXPECT_EQ(level.texels, row.expected);
    }
}

// A patterned image: gradients, a hard edge and noise, so that every filter tap matters.
Bytes pattern(int width, int height, int channels);

// Where both sides are even (every level of the game's textures) each texel is the mean of the
// 2 x 2 texels it covers, across first and then down, each mean rounded half up to a byte, on
// every channel and up to the last row and column: one rounding taken the other way, or a texel
// read from the wrong row, and the chain no longer matches OpenGL's own levels.
TEST(MipChain, EvenSidesAverageTwoByTwo)
{
    const struct {
        int width, height, channels;
    } rows[] = {
        {2, 2, 1}, {6, 4, 3}, {8, 2, 4}, {4, 8, 2}, {64, 32, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + " x " +
                     std::to_string(row.channels));
        const Bytes image = pattern(row.width, row.height, row.channels);
        const MipLevel level = halveLevel(image.data(), row.width, row.height, row.channels);
        ASSERT_EQ(level.width, row.width / 2);
        ASSERT_EQ(level.height, row.height / 2);
        const auto at = [&](int x, int y, int c) {
            return static_cast<int>(image[static_cast<std::size_t>((y * row.width + x) * row.channels + c)]);
        };
        int wrong = 0;
        for (int y = 0; y < level.height; ++y) {
            for (int x = 0; x < level.width; ++x) {
                for (int c = 0; c < row.channels; ++c) {
                    const int upper = (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + 1) / 2;
                    const int lower = (at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c) + 1) / 2;
                    const int expected = (upper + lower + 1) / 2;
                    if (level.texels[static_cast<std::size_t>((y * level.width + x) * row.channels + c)] != expected)
                        ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "bytes that are not the rounded 2 x 2 mean";
    }
}

// The chain runs down to 1 x 1 and no further; a 1 x 1 image has nothing below it.
TEST(MipChain, RunsDownToOneByOne)
{
    const Bytes image(8 * 2 * 4, 7);
    const std::vector<MipLevel> chain = buildMipChain(image.data(), 8, 2, 4);
    ASSERT_EQ(chain.size(), 3u);
    const int sizes[3][2] = {{4, 1}, {2, 1}, {1, 1}};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(chain[i].width, sizes[i][0]);
        EXPECT_EQ(chain[i].height, sizes[i][1]);
        EXPECT_EQ(chain[i].texels, Bytes(static_cast<std::size_t>(sizes[i][0] * sizes[i][1] * 4), 7));
    }
    EXPECT_TRUE(buildMipChain(image.data(), 1, 1, 4).empty());
}

// Every level of the bound 2D texture, read back in the given format.
std::vector<Bytes> readLevels(GLenum format, int channels)
{
    std::vector<Bytes> levels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLint level = 0;; ++level) {
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width == 0 || height == 0)
            break;
        Bytes texels(static_cast<std::size_t>(width * height * channels));
        glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, texels.data());
        levels.push_back(std::move(texels));
    }
    return levels;
}

// The levels OpenGL generates itself from the image.
std::vector<Bytes> generatedLevels(const Bytes& image, int width, int height, GLenum format, int channels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, image.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    std::vector<Bytes> levels = readLevels(format, channels);
    glDeleteTextures(1, &texture);
    return levels;
}

// Level by level, texel by texel, the same bytes. One unit of rounding is let through so that
// another driver's last bit does not fail the test; a chain that rounds its own way drifts
// further than that within a few levels.
void expectSameLevels(const std::vector<Bytes>& actual, const std::vector<Bytes>& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << "number of levels";
    for (std::size_t level = 0; level < actual.size(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(actual[level].size(), expected[level].size());
        int worst = 0;
        for (std::size_t i = 0; i < actual[level].size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(actual[level][i]) - static_cast<int>(expected[level][i])));
        EXPECT_LE(worst, 1) << "largest difference of one byte";
    }
}

// A patterned image: gradients, a hard edge and noise, so that every filter tap matters.
Bytes pattern(int width, int height, int channels)
{
    Bytes image(static_cast<std::size_t>(width * height * channels));
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                noise = noise * 1103515245u + 12345u;
                const int value = c == 0 ? x * 255 / width : c == 1 ? (y < height / 3 ? 240 : 20)
                                                                    : static_cast<int>((noise >> 16) & 0xff);
                image[static_cast<std::size_t>((y * width + x) * channels + c)] = static_cast<std::uint8_t>(value);
            }
        }
    }
    return image;
}

// The chain the game uploads holds the levels OpenGL's own generation makes (on this machine's
// renderer, byte for byte), for the texture sizes the game ships and for sides that do not halve
// evenly: what a player sees does not change with the way the levels are made.
TEST(MipChain, MatchesOpenGLsGeneratedLevels)
{
    testsupport::ensureWindow();
    const struct {
        int width, height;
        GLenum format;
        int channels;
    } rows[] = {
        {64, 32, GL_RGB, 3},
        {16, 16, GL_RGBA, 4},
        {256, 1, GL_RGB, 3},
        {24, 10, GL_RGB, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + " x " +
                     std::to_string(row.channels));
        const Bytes image = pattern(row.width, row.height, row.channels);
        std::vector<Bytes> chain = {image};
        for (MipLevel& level : buildMipChain(image.data(), row.width, row.height, row.channels))
            chain.push_back(std::move(level.texels));
        expectSameLevels(chain, generatedLevels(image, row.width, row.height, row.format, row.channels));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture of the game loads with the whole chain, equal to what OpenGL generates from the same
// picture.
TEST(MipChain, GameTexturesCarryTheGeneratedLevels)
{
    testsupport::ensureWindow();
    testsupport::useRepositoryDataFolder();
    const AssetLoader loader;
    for (const char* name : {"concrete.jpg", "fire1.png"}) {
        SCOPED_TRACE(name);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        loader.loadTexture2D(texture, name);
        GLint internalFormat = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        const bool alpha = internalFormat == GL_RGBA || internalFormat == GL_RGBA8;
        const GLenum format = alpha ? GL_RGBA : GL_RGB;
        const int channels = alpha ? 4 : 3;
        const std::vector<Bytes> loaded = readLevels(format, channels);
        ASSERT_FALSE(loaded.empty());
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        expectSameLevels(loaded, generatedLevels(loaded[0], width, height, format, channels));
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
