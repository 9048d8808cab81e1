// Screen text: layout of a line in the glyph grid and its drawing.
#include "TextRenderer.h"

#include "AssetLoader.h"
#include "GameState.h"

#include <cstdint>
#include <iterator>
#include <utility>

namespace {

// Clip-space depth of screen text: just behind the near plane, in front of everything the scene
// drew; a drop shadow a hair further back.
constexpr float letterDepth = -0.999f;
constexpr float shadowDepth = -0.998f;

constexpr int glyphColumns = 16;           // the grid is 16 x 16 cells
constexpr float cellSize = 1.0f / 16.0f;   // a cell's width and height in texture coordinates
constexpr int firstGlyph = 32;             // the blank stands in the top-left cell

} // namespace

TextInfo::TextInfo(int x, int y, int size, std::string text, std::string alignment)
    : x(x), y(y), size(size), alignment(std::move(alignment)), text(std::move(text))
{
}

glm::vec2 glyphCell(char c)
{
    // The byte is taken as signed: codes above 127 land before the grid, like those below 32.
    const int d = static_cast<int>(static_cast<signed char>(c)) - firstGlyph;
    const int column = d % glyphColumns;  // truncating: keeps the sign of d
    const int row = d / glyphColumns;
    return glm::vec2(static_cast<float>(column) / glyphColumns, static_cast<float>(row) / glyphColumns);
}

TextGeometry layoutText(const TextInfo& item)
{
    TextGeometry out;
    const int n = static_cast<int>(item.text.size());
    if (n == 0)
        return out;
    // Corners are worked out in 64 bits, so a line running past the int range (placed near its
    // edge, or with a negative size) cannot overflow; within the range they are the same integers.
    std::int64_t x = item.x;
    const std::int64_t y = item.y;
    const std::int64_t size = item.size;
    if (item.alignment == "middle") {
        // Unsigned, truncating: 5 glyphs of 25 pixels shift by 62, not 62.5.
        x -= static_cast<int>((static_cast<unsigned int>(n) * static_cast<unsigned int>(item.size)) / 2u);
    } else if (item.alignment == "right") {
        x -= n * size;
    }
    out.vertices.reserve(6 * n);
    out.uvs.reserve(6 * n);
    for (int i = 0; i < n; ++i) {
        const glm::vec2 upLeft(static_cast<float>(x + i * size), static_cast<float>(y + size));
        const glm::vec2 upRight(static_cast<float>(x + (i + 1) * size), static_cast<float>(y + size));
        const glm::vec2 downLeft(static_cast<float>(x + i * size), static_cast<float>(y));
        const glm::vec2 downRight(static_cast<float>(x + (i + 1) * size), static_cast<float>(y));
        out.vertices.insert(out.vertices.end(), {upLeft, downLeft, upRight, downRight, upRight, downLeft});

        const glm::vec2 cell = glyphCell(item.text[i]);
        const glm::vec2 uvUpLeft = cell;
        const glm::vec2 uvUpRight(cell.x + cellSize, cell.y);
        const glm::vec2 uvDownRight(cell.x + cellSize, cell.y + cellSize);
        const glm::vec2 uvDownLeft(cell.x, cell.y + cellSize);
        out.uvs.insert(out.uvs.end(), {uvUpLeft, uvDownLeft, uvUpRight, uvDownRight, uvUpRight, uvDownLeft});
    }
    return out;
}

TextRenderer::TextRenderer()
{
    const AssetLoader glsm;
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &uvBuffer);
    program = glsm.createProgram("text.vert", "text.frag");
    glGenTextures(1, &texture);
    glsm.loadTexture2D(texture, textureFile);
    samplerLocation = glGetUniformLocation(program, "myTextureSampler");
    colourLocation = glGetUniformLocation(program, "textColour");
    solidLocation = glGetUniformLocation(program, "solidFill");
    depthLocation = glGetUniformLocation(program, "depth");

    const GameState* state = GameState::getInstance();
    setScreenSize(state->width, state->height);
}

void TextRenderer::setScreenSize(int width, int height)
{
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "WIDTH"), width);
    glUniform1i(glGetUniformLocation(program, "HEIGHT"), height);
    glUseProgram(0);
}

void TextRenderer::drawText(TextInfo item)
{
    drawText(item, glm::vec4(1.0f));
}

void TextRenderer::drawText(const TextInfo& item, const glm::vec4& colour)
{
    drawGeometry(layoutText(item), colour, false);
}

void TextRenderer::drawShadowedText(const TextInfo& item, const glm::vec4& colour)
{
    const TextGeometry geometry = layoutText(item);
    if (geometry.vertices.empty()) {
        drawGeometry(geometry, colour, false);
        return;
    }
    // The letters drawn dark a few times just below and to the right of their place make a solid
    // shadow. Nothing dark goes above or left of the letters, so their glow there stays.
    const float w = static_cast<float>(shadowWidth);
    const glm::vec2 offsets[] = {{w, -w}, {w * 0.5f, -w}, {w, -w * 0.5f}, {0.0f, -w}, {w, 0.0f}};
    // Shadow copies first, then the letters, in one upload: the software renderer waits for
    // every queued draw before a buffer it reads is filled again.
    TextGeometry combined;
    const std::size_t corners = geometry.vertices.size();
    combined.vertices.reserve(corners * (std::size(offsets) + 1));
    combined.uvs.reserve(corners * (std::size(offsets) + 1));
    for (const glm::vec2& offset : offsets) {
        for (const glm::vec2& corner : geometry.vertices)
            combined.vertices.push_back(corner + offset);
        combined.uvs.insert(combined.uvs.end(), geometry.uvs.begin(), geometry.uvs.end());
    }
    combined.vertices.insert(combined.vertices.end(), geometry.vertices.begin(), geometry.vertices.end());
    combined.uvs.insert(combined.uvs.end(), geometry.uvs.begin(), geometry.uvs.end());
    drawGeometry(combined, colour, false, static_cast<GLsizei>(corners * std::size(offsets)));
}

void TextRenderer::fillRectangle(int x, int y, int width, int height, const glm::vec4& colour)
{
    TextGeometry geometry;
    const glm::vec2 downLeft(static_cast<float>(x), static_cast<float>(y));
    const glm::vec2 downRight(static_cast<float>(x + width), static_cast<float>(y));
    const glm::vec2 upLeft(static_cast<float>(x), static_cast<float>(y + height));
    const glm::vec2 upRight(static_cast<float>(x + width), static_cast<float>(y + height));
    geometry.vertices = {upLeft, downLeft, upRight, downRight, upRight, downLeft};
    geometry.uvs.assign(6, glm::vec2(0.0f));
    drawGeometry(geometry, colour, true);
}

void TextRenderer::drawGeometry(const TextGeometry& geometry, const glm::vec4& colour, bool solid,
                                GLsizei shadowCorners)
{
    if (vertexArray == 0)
        glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    if (geometry.vertices.empty())
        return;

    const GLsizei corners = static_cast<GLsizei>(geometry.vertices.size());

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, corners * sizeof(glm::vec2), geometry.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, uvBuffer);
    glBufferData(GL_ARRAY_BUFFER, corners * sizeof(glm::vec2), geometry.uvs.data(), GL_STATIC_DRAW);

    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(samplerLocation, 0);
    glUniform4f(colourLocation, colour.r, colour.g, colour.b, colour.a);
    glUniform1i(solidLocation, solid ? 1 : 0);

    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, uvBuffer);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (shadowCorners > 0) {
        // The shadow stands a little behind the letters, so they pass the depth test over it.
        // (Switching depth writes off for it instead makes the software renderer stall.)
        glUniform1f(depthLocation, shadowDepth);
        glUniform4f(colourLocation, 0.0f, 0.0f, 0.0f, colour.a * 0.85f);
        glDrawArrays(GL_TRIANGLES, 0, shadowCorners);
        glUniform4f(colourLocation, colour.r, colour.g, colour.b, colour.a);
    }
    glUniform1f(depthLocation, letterDepth);
    glDrawArrays(GL_TRIANGLES, shadowCorners, corners - shadowCorners);
    glDisable(GL_BLEND);

    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
}
