// The mipmap chain of an 8-bit image, made on the processor.
#include "MipChain.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Where a texel centre of the smaller side falls on the larger one: the two texels to blend
// (clamped to the side) and the weight of the second, in 1/256ths.
struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
};

// a + (b - a) * weight / 256, rounded to the nearest byte, a half upwards: the blend a software
// renderer's 8-bit linear filter makes.
int blend(int a, int b, int weight)
{
    const int scaled = (b - a) * weight + 128;
    // Floor division, also for a negative difference.
    return a + (scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256));
}

std::vector<Tap> tapsAlong(int sourceSize, int targetSize)
{
    std::vector<Tap> taps(static_cast<std::size_t>(targetSize));
    const float scale = static_cast<float>(sourceSize) / static_cast<float>(targetSize);
    for (int i = 0; i < targetSize; ++i) {
        const float at = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        const float below = std::floor(at);
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = std::clamp(static_cast<int>(below), 0, sourceSize - 1);
        tap.second = std::clamp(static_cast<int>(below) + 1, 0, sourceSize - 1);
        tap.weight = static_cast<int>(std::lround((at - below) * 256.0f));
    }
    return taps;
}

// The level below an image whose sides are both even: every texel covers 2 x 2 whole texels
// and every blend has the weight one half, where blend(a, b, 128) is (a + b + 1) / 2. The same
// bytes as the general way, without its taps and their weights: every level of the game's
// textures (square, their sides powers of two) is made this way.
void halveEvenLevel(const std::uint8_t* source, int width, int channels, MipLevel& level)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const std::size_t step = static_cast<std::size_t>(channels);
    std::uint8_t* out = level.texels.data();
    for (int y = 0; y < level.height; ++y) {
        const std::uint8_t* top = source + static_cast<std::size_t>(2 * y) * rowBytes;
        const std::uint8_t* bottom = top + rowBytes;
        for (int x = 0; x < level.width; ++x, top += 2 * step, bottom += 2 * step) {
            for (std::size_t c = 0; c < step; ++c) {
                const int upper = (top[c] + top[c + step] + 1) >> 1;
                const int lower = (bottom[c] + bottom[c + step] + 1) >> 1;
                *out++ = static_cast<std::uint8_t>((upper + lower + 1) >> 1);
            }
        }
    }
}

} // namespace

MipLevel halveLevel(const std::uint8_t* source, int width, int height, int channels)
{
    assert(source && width > 0 && height > 0 && channels >= 1 && channels <= 4);
    MipLevel level;
    level.width = std::max(1, width / 2);
    level.height = std::max(1, height / 2);
    level.texels.resize(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) *
                        static_cast<std::size_t>(channels));
    if (width % 2 == 0 && height % 2 == 0) {
        halveEvenLevel(source, width, channels, level);
        return level;
    }
    const std::vector<Tap> across = tapsAlong(width, level.width);
    const std::vector<Tap> down = tapsAlong(height, level.height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::uint8_t* out = level.texels.data();
    for (const Tap& row : down) {
        const std::uint8_t* top = source + static_cast<std::size_t>(row.first) * rowBytes;
        const std::uint8_t* bottom = source + static_cast<std::size_t>(row.second) * rowBytes;
        for (const Tap& column : across) {
            const std::size_t left = static_cast<std::size_t>(column.first) * static_cast<std::size_t>(channels);
            const std::size_t right = static_cast<std::size_t>(column.second) * static_cast<std::size_t>(channels);
            // Across first, then down, each blend rounded to a byte on its own.
            for (int c = 0; c < channels; ++c) {
                const int upper = blend(top[left + c], top[right + c], column.weight);
                const int lower = blend(bottom[left + c], bottom[right + c], column.weight);
                *out++ = static_cast<std::uint8_t>(blend(upper, lower, row.weight));
            }
        }
    }
    return level;
}

std::vector<MipLevel> buildMipChain(const std::uint8_t* source, int width, int height, int channels)
{
    std::vector<MipLevel> chain;
    chain.reserve(32);  // no side of an int halves more often than that
    const std::uint8_t* above = source;
    while (width > 1 || height > 1) {
        chain.push_back(halveLevel(above, width, height, channels));
        width = chain.back().width;
        height = chain.back().height;
        above = chain.back().texels.data();
    }
    return chain;
}
