// Any line of text at any place: the layout gives six corners and six texture coordinates per
// character, each character in its own cell of `size` pixels, shifted as a whole by the
// alignment, and every texture coordinate on the glyph grid's 1/16 lattice. Lines may run past
// the int range: their corners must still be the exact positions, rounded to float.
//
// Input: x, y (signed 32-bit, little-endian), size (the low 20 bits of an unsigned 32-bit
// number), one alignment byte, then the text (at most 4096 bytes). Sizes are pixel counts, so
// negative ones are left out; below 2^20 a line of 4096 glyphs stays narrower than 2^32 pixels.
#include "FuzzCheck.h"
#include "TextRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t prefixBytes = 13;
constexpr std::size_t maxTextBytes = 4096;
constexpr std::uint32_t sizeMask = (1u << 20) - 1;
const char* const alignments[] = {"left", "right", "middle", "centre"};

std::uint32_t read32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

bool onLattice(float coordinate)
{
    const float scaled = coordinate * 16.0f;
    return scaled == std::floor(scaled) && scaled >= -16.0f && scaled <= 16.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < prefixBytes || size - prefixBytes > maxTextBytes)
        return 0;
    const std::int64_t x = static_cast<std::int32_t>(read32(data));
    const std::int64_t y = static_cast<std::int32_t>(read32(data + 4));
    const std::int64_t cell = read32(data + 8) & sizeMask;
    const std::string alignment = alignments[data[12] % 4];
    const TextInfo item(static_cast<int>(x), static_cast<int>(y), static_cast<int>(cell),
                        std::string(reinterpret_cast<const char*>(data + prefixBytes), size - prefixBytes), alignment);

    const TextGeometry geometry = layoutText(item);
    const std::int64_t n = static_cast<std::int64_t>(item.text.size());
    FUZZ_CHECK(geometry.vertices.size() == static_cast<std::size_t>(6 * n));
    FUZZ_CHECK(geometry.uvs.size() == static_cast<std::size_t>(6 * n));

    // The left edge of the line, worked out in 64 bits: the whole width to the left of x for
    // "right", half of it (rounded down) for "middle".
    std::int64_t left = x;
    if (alignment == "right")
        left -= n * cell;
    else if (alignment == "middle")
        left -= n * cell / 2;
    for (std::int64_t i = 0; i < n; ++i) {
        const float l = static_cast<float>(left + i * cell);
        const float r = static_cast<float>(left + (i + 1) * cell);
        const float top = static_cast<float>(y + cell);
        const float bottom = static_cast<float>(y);
        const glm::vec2 corners[6] = {{l, top}, {l, bottom}, {r, top}, {r, bottom}, {r, top}, {l, bottom}};
        const glm::vec2 cellCorner = glyphCell(item.text[static_cast<std::size_t>(i)]);
        const glm::vec2 uvs[6] = {cellCorner,
                                  cellCorner + glm::vec2(0.0f, 1.0f / 16.0f),
                                  cellCorner + glm::vec2(1.0f / 16.0f, 0.0f),
                                  cellCorner + glm::vec2(1.0f / 16.0f, 1.0f / 16.0f),
                                  cellCorner + glm::vec2(1.0f / 16.0f, 0.0f),
                                  cellCorner + glm::vec2(0.0f, 1.0f / 16.0f)};
        for (int k = 0; k < 6; ++k) {
            const std::size_t at = static_cast<std::size_t>(6 * i + k);
            FUZZ_CHECK(geometry.vertices[at] == corners[k]);
            FUZZ_CHECK(geometry.uvs[at] == uvs[k]);
            FUZZ_CHECK(onLattice(geometry.uvs[at].x) && onLattice(geometry.uvs[at].y));
        }
    }
    return 0;
}
