// Screen text: where the glyph corners go, which grid cell each character samples, and what a
// draw leaves on the screen.
#include "TextRenderer.h"

#include "GameState.h"
#include "PixelProbe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using effectstest::countBright;
using effectstest::readPixels;

// Alignment shifts the whole line; every character then advances by `size`, and its six corners
// come in the order up-left, down-left, up-right, down-right, up-right, down-left.
TEST(TextLayout, AlignmentAndCorners)
{
    const struct {
        const char* name;
        TextInfo item;
        int left;   // left edge of the first character
    } cases[] = {
        {"left", TextInfo(100, 50, 25, "Hello", "left"), 100},
        // 5 x 25 = 125, halved in unsigned arithmetic: 62, not 62.5 rounded up.
        {"middle, odd width", TextInfo(100, 50, 25, "Hello", "middle"), 38},
        {"middle, even width", TextInfo(100, 50, 20, "ab", "middle"), 80},
        // 8 characters end exactly at x.
        {"right", TextInfo(300, 50, 25, "12345678", "right"), 100},
        {"unknown alignment acts as left", TextInfo(100, 50, 25, "Hi", "centre"), 100},
        {"empty alignment acts as left", TextInfo(100, 50, 25, "Hi", ""), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.item.text.size());
        const TextGeometry g = layoutText(c.item);
        ASSERT_EQ(g.vertices.size(), 6u * n);
        ASSERT_EQ(g.uvs.size(), 6u * n);
        const float top = static_cast<float>(c.item.y + c.item.size);
        const float bottom = static_cast<float>(c.item.y);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("character " + std::to_string(i));
            const float l = static_cast<float>(c.left + i * c.item.size);
            const float r = static_cast<float>(c.left + (i + 1) * c.item.size);
            const glm::vec2 expected[6] = {{l, top}, {l, bottom}, {r, top}, {r, bottom}, {r, top}, {l, bottom}};
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(g.vertices[6 * i + k], expected[k]) << "corner " << k;
        }
        EXPECT_EQ(g.vertices.back().x + c.item.size, static_cast<float>(c.left + n * c.item.size));
    }
}

// Every character samples its own cell of the 16 x 16 grid, and the cell's corners match the
// screen corners, so glyphs are neither mirrored nor upside down.
TEST(TextLayout, GlyphCells)
{
    const struct {
        const char* name;
        char c;
        glm::vec2 cell;
    } cases[] = {
        {"blank", ' ', {0.0f, 0.0f}},
        {"A", 'A', {0.0625f, 0.125f}},
        {"0", '0', {0.0f, 0.0625f}},
        {"tilde", '~', {0.875f, 0.3125f}},
        {"127, last of the grid", static_cast<char>(127), {0.9375f, 0.3125f}},
        // Outside 32..127 the cell index turns negative (truncating, signed) and the lookup lands
        // outside the grid, where the texture repeats.
        {"newline", '\n', {-0.375f, -0.0625f}},
        {"byte 200 (signed -56)", static_cast<char>(200), {-0.5f, -0.3125f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(glyphCell(c.c), c.cell);
        const TextGeometry g = layoutText(TextInfo(0, 0, 10, std::string(1, c.c), "left"));
        ASSERT_EQ(g.uvs.size(), 6u);
        const float s = 1.0f / 16.0f;
        const glm::vec2 expected[6] = {c.cell,
                                       c.cell + glm::vec2(0.0f, s),
                                       c.cell + glm::vec2(s, 0.0f),
                                       c.cell + glm::vec2(s, s),
                                       c.cell + glm::vec2(s, 0.0f),
                                       c.cell + glm::vec2(0.0f, s)};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(g.uvs[k], expected[k]) << "corner " << k;
    }
}

// A line running past the int range keeps exact corners (rounded to float) instead of
// overflowing int arithmetic (found by the text layout fuzz target).
TEST(TextLayout, CornersPastTheIntRange)
{
    constexpr std::int64_t maxInt = std::numeric_limits<int>::max();
    constexpr std::int64_t minInt = std::numeric_limits<int>::min();
    const struct {
        const char* name;
        TextInfo item;
        std::int64_t left;    // left edge of the first character
    } cases[] = {
        {"left, ending past the largest int", TextInfo(maxInt - 30, 0, 25, "ab", "left"), maxInt - 30},
        {"right, starting before the smallest int", TextInfo(minInt + 30, 0, 25, "ab", "right"), minInt - 20},
        {"top past the largest int", TextInfo(0, maxInt - 10, 25, "a", "left"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextGeometry g = layoutText(c.item);
        const std::int64_t n = static_cast<std::int64_t>(c.item.text.size());
        ASSERT_EQ(g.vertices.size(), static_cast<std::size_t>(6 * n));
        const std::int64_t right = c.left + n * c.item.size;
        const std::int64_t top = std::int64_t{c.item.y} + c.item.size;
        EXPECT_EQ(g.vertices.front(), glm::vec2(static_cast<float>(c.left), static_cast<float>(top)));
        EXPECT_EQ(g.vertices[6 * (n - 1) + 3], glm::vec2(static_cast<float>(right), static_cast<float>(c.item.y)));
    }
}

class TextRendererDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        width = GameState::getInstance()->width;
        height = GameState::getInstance()->height;
        renderer = new TextRenderer();
        effectstest::clearWindowTarget(width, height);
    }
    void TearDown() override { delete renderer; }

    int width = 0;
    int height = 0;
    TextRenderer* renderer = nullptr;
};

// The glyphs land on the window pixels the layout names (+y up from the bottom edge), right
// side up: "_" lights the lower part of its cell, "^" the upper part.
TEST_F(TextRendererDrawing, GlyphsStandWhereTheLayoutPutsThem)
{
    renderer->drawText(TextInfo(200, 100, 64, "_^", "left"));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const auto pixels = readPixels(0, 0, width, height);
    const int lit = countBright(pixels, 0, 0, width, height, 128);
    EXPECT_GT(lit, 100);
    EXPECT_EQ(countBright(pixels, 200, 100, 328, 164, 128), lit) << "light outside the two cells";

    const int underscoreLow = countBright(pixels, 200, 100, 264, 132, 128);
    const int underscoreHigh = countBright(pixels, 200, 132, 264, 164, 128);
    const int caretLow = countBright(pixels, 264, 100, 328, 132, 128);
    const int caretHigh = countBright(pixels, 264, 132, 328, 164, 128);
    EXPECT_GT(underscoreLow, 0);
    EXPECT_EQ(underscoreHigh, 0);
    EXPECT_GT(caretHigh, 0);
    EXPECT_EQ(caretLow, 0);
}

// A blank line is a no-op: the picture under it stays as it was.
TEST_F(TextRendererDrawing, EmptyTextDrawsNothing)
{
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->drawText(TextInfo(200, 100, 64, "", "left"));
    renderer->drawText(TextInfo(200, 100, 64, "   ", "middle"));
    const auto pixels = readPixels(0, 0, width, height);
    // Clear grey is 63 or 64 in every channel; the blanks' transparent cells must not change it.
    EXPECT_EQ(countBright(pixels, 0, 0, width, height, 60), width * height);
    EXPECT_EQ(countBright(pixels, 0, 0, width, height, 66), 0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace
