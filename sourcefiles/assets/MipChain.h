// The mipmap chain of an 8-bit image, made on the processor.
//
// The game's textures are uploaded with every level below the image already made here, instead
// of asking OpenGL to generate them: on a software renderer the first generation for each pixel
// format compiles the renderer's blit shaders, which costs far more start-up time than the
// arithmetic. The levels are the ones a linear blit down the chain gives.
#pragma once

#include <cstdint>
#include <vector>

// One mipmap level: rows packed tightly, `channels` bytes per texel, bottom row first as uploaded.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;  // width * height * channels bytes
};

// The level below an image of width x height texels (each side halved, never below 1): every
// texel is the bilinear sample of the image at that texel's centre, clamped at the edges, made
// as an 8-bit linear filter makes it (blend across, round to a byte, blend down, round), so for
// even sides it is the average of the 2 x 2 texels it covers. Each level is made from the one
// above it, as OpenGL's own generation does. Width, height and channels (1 to 4) must be
// positive; `source` holds width * height * channels bytes.
MipLevel halveLevel(const std::uint8_t* source, int width, int height, int channels);

// Every level below the image, down to 1 x 1 (none for a 1 x 1 image), in order.
std::vector<MipLevel> buildMipChain(const std::uint8_t* source, int width, int height, int channels);
