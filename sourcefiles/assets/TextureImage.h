// A texture's image made ready for upload: decoded, checked, and its mipmap chain built, all
// without OpenGL, so that it can be done on any thread.
#pragma once

#include "MipChain.h"

#include <cstdint>
#include <string>
#include <vector>

// What uploading one texture file needs, owned: the decoder is done with it. Formats and types
// are OpenGL enumerants (the image library uses the same numbers).
struct TextureImage {
    std::string consoleLines;     // what decoding had to say, each line ending in '\n': printed at the upload
    std::uint64_t decodedBytes = 0;  // counted against the textures' budget at the upload
    bool sizeRefused = false;     // the header's size did not pass the check against the maximum given

    int width = 0;
    int height = 0;
    int format = 0;               // the image library's layout (GL_RGB, GL_BGRA, GL_LUMINANCE, ...)
    int type = 0;                 // GL_UNSIGNED_BYTE for every 8-bit image
    bool hasPixels = false;       // false when the decoder had no pixels at all: the texture gets none
    std::vector<std::uint8_t> pixels;  // level 0, rows tightly packed; empty when kept as alpha

    // An 8-bit RGBA image that is white wherever it is not transparent: its alpha alone, level 0.
    std::vector<std::uint8_t> alpha;
    // Every level below level 0 (of the alpha when there is one), for a mipmapped texture of 8-bit
    // texels; empty otherwise.
    std::vector<MipLevel> levelsBelow;
    // A mipmapped texture whose levels the processor does not make: OpenGL generates them.
    bool generateMipmaps = false;
};

// Reads and decodes the image file at `path` (a PNG or JPEG) and, when `mipmapped`, makes what a
// mipmapped 2D texture needs of it (the alpha of a white image, the levels below); a 1D texture
// uses the image as it is. The file's header is checked first, so an image that is not a PNG or
// JPEG, whose size exceeds `maxTextureSize`, or that does not fit in what the textures' budget has
// left after `decodedSoFar` bytes never reaches the decoder. Every failure leaves a line naming the
// file in consoleLines, and the image is then whatever the decoder reports (its checker pattern,
// or no pixels at all with "ERROR: Could not load texture").
// Uses the image library, which keeps global state: one call at a time in the whole process.
TextureImage prepareTextureImage(const std::string& path, bool mipmapped, std::int64_t maxTextureSize,
                                 std::uint64_t decodedSoFar);
