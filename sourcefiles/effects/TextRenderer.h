// Screen text with a bitmap font: the description of one line of text and the renderer that
// turns it into textured triangles in window pixels.
#pragma once

#include "Gl.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// One line of screen text. x and y are window pixels with +y up; y is the bottom edge of the
// glyph row. Every character is a square cell of `size` pixels, so the font is monospaced.
class TextInfo {
public:
    TextInfo(int x, int y, int size, std::string text, std::string alignment);

    int x = 0;              // anchor, pixels from the left edge
    int y = 0;              // bottom of the glyphs, pixels from the bottom edge
    int size = 0;           // edge of a glyph cell and advance per character, pixels
    std::string alignment;  // "left", "right" or "middle"; anything else acts as "left"
    std::string text;       // one byte per character
};

// The geometry of one text line: six corners (two triangles) per character, in window pixels,
// and the matching glyph-grid texture coordinates. Pure arithmetic, no GL.
struct TextGeometry {
    std::vector<glm::vec2> vertices;
    std::vector<glm::vec2> uvs;
};

// Top-left corner of a character's cell in the 16 x 16 glyph grid (blank at (0, 0)). Codes
// outside 32..127 give a negative cell, which samples the repeating texture outside the grid.
glm::vec2 glyphCell(char c);

// Lays out the item: alignment shift, then for each character the corners in the order up-left,
// down-left, up-right, down-right, up-right, down-left. An empty text gives no corners.
TextGeometry layoutText(const TextInfo& item);

// Draws TextInfo items over the picture with the glyph grid "textLookupTable.png". Owns its
// program, buffers, texture and vertex array; they live until the process ends.
class TextRenderer {
public:
    // Builds program, buffers and texture; needs the GL context and the window size in GameState.
    TextRenderer();

    // Draws one item in white with the current viewport and depth state; nothing for an empty
    // text. Leaves the text program in use.
    void drawText(TextInfo item);
    // The same in the colour: the glyphs' coverage times the colour's alpha.
    void drawText(const TextInfo& item, const glm::vec4& colour);
    // The letters in the colour over a dark drop shadow `shadowWidth` pixels down and right, so
    // they stay readable on light and dark ground alike.
    void drawShadowedText(const TextInfo& item, const glm::vec4& colour);
    // Fills a rectangle of window pixels (x, y its bottom-left corner) with the colour, blended
    // by its alpha.
    void fillRectangle(int x, int y, int width, int height, const glm::vec4& colour);

    // The window size in pixels that item positions refer to; the window size in GameState at
    // construction, and the new framebuffer size after every resize.
    void setScreenSize(int width, int height);

    static constexpr const char* textureFile = "textLookupTable.png";
    int shadowWidth = 2;          // pixels the dark shadow of shadowed letters reaches down and right
    GLuint vertexBuffer = 0;      // corner positions, refilled at each draw
    GLuint uvBuffer = 0;          // corner texture coordinates, refilled at each draw
    GLint samplerLocation = -1;   // "myTextureSampler"
    GLint colourLocation = -1;    // "textColour"
    GLint solidLocation = -1;     // "solidFill": 1 fills the corners, 0 draws glyphs
    GLint depthLocation = -1;     // "depth": clip-space z of the corners
    GLuint program = 0;           // "text.vert" + "text.frag"
    GLuint texture = 0;           // the glyph grid
    GLuint vertexArray = 0;       // created at the first draw

private:
    // Uploads the corners once and draws them in the colour; the first shadowCorners of them
    // (if any) first, dark and a little behind the rest.
    void drawGeometry(const TextGeometry& geometry, const glm::vec4& colour, bool solid, GLsizei shadowCorners = 0);
};
