// The kind and size of a texture image, read from the file's own header before the image library
// decodes it, and the sizes the game agrees to decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ImageKind { Png, Jpeg };

// What a PNG's IHDR chunk or a JPEG's frame header says.
struct ImageHeader {
    ImageKind kind = ImageKind::Png;
    std::uint32_t width = 0;  // pixels
    std::uint32_t height = 0; // pixels
    bool sixteenBit = false;  // a PNG of 16 bits a channel (or one whose header ends before its depth)
};

// The decoded pixels of an image that passes imageSizeProblem stay well below this (4 bytes a
// pixel at most for the game's textures; 16-bit images take twice that, still far from 2^32).
constexpr std::uint64_t maxImageBytes = std::uint64_t(1) << 28;

// Reads the header from the first `size` bytes of a file: a PNG must start with its signature and
// IHDR chunk, a JPEG with SOI, and its first frame header (SOF) must come before the scan data.
// False, with the reason in outProblem (one phrase, no file name), for anything else.
bool readImageHeader(const std::uint8_t* data, std::size_t size, ImageHeader& outHeader, std::string& outProblem);

// All textures together, decoded, take at most this: the game's own come to about 6 MB, so there
// is room for replacements many times their size (a 4096 x 4096 texture takes 64 MB), while the
// worst case stays a few hundred megabytes: the whole budget kept by OpenGL with its mipmaps
// (171 MB), and the last image in the decoder on top of that.
constexpr std::uint64_t textureBudgetBytes = std::uint64_t(128) << 20;

// What the image takes decoded, counted from its header: 4 bytes a pixel, 8 for a 16-bit PNG (held
// at the largest 64-bit number should that not hold it).
std::uint64_t decodedImageBytes(const ImageHeader& header);

// Empty when the image, decoded, fits in what is left of textureBudgetBytes after `usedBytes`;
// otherwise the reason, such as "4096 x 4096 pixels take 64 MB decoded, more than the 59 MB left
// of the 128 MB for all textures".
std::string textureBudgetProblem(const ImageHeader& header, std::uint64_t usedBytes);

// Empty when an image of this size can be decoded and uploaded: both sides at least 1 pixel and at
// most maxTextureSize (the context's GL_MAX_TEXTURE_SIZE), and width x height x 4 bytes at most
// maxImageBytes. Otherwise the reason, such as "65536 x 21846 pixels, expected at most 16384 on a side".
std::string imageSizeProblem(const ImageHeader& header, std::int64_t maxTextureSize);
