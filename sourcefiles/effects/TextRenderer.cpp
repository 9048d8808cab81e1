// Screen text: layout of a line in the glyph grid and its drawing.
#include "TextRenderer.h"

#include "AssetLoader.h"
#include "GameState.h"

#include <cstdint>
#include <utility>

namespace {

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

    // The window size is read once: the text keeps its pixel grid if the window changes later.
    const GameState* state = GameState::getInstance();
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "WIDTH"), state->width);
    glUniform1i(glGetUniformLocation(program, "HEIGHT"), state->height);
    glUseProgram(0);
}

void TextRenderer::drawText(TextInfo item)
{
    if (vertexArray == 0)
        glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    if (item.text.empty())
        return;

    const TextGeometry geometry = layoutText(item);
    const GLsizei corners = static_cast<GLsizei>(geometry.vertices.size());

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, corners * sizeof(glm::vec2), geometry.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, uvBuffer);
    glBufferData(GL_ARRAY_BUFFER, corners * sizeof(glm::vec2), geometry.uvs.data(), GL_STATIC_DRAW);

    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(samplerLocation, 0);

    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, uvBuffer);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, corners);
    glDisable(GL_BLEND);

    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
}
