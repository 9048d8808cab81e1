// PNG files made byte by byte for the tests: real images of one colour, and headers claiming sizes
// whose pixels never come.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// The eight bytes every PNG starts with.
extern const std::string pngSignature;

std::string bigEndian32(std::uint32_t value);

// One PNG chunk: length, type, data and the CRC over type and data.
std::string pngChunk(const std::string& type, const std::string& data);

// A PNG's signature and IHDR chunk claiming an image of this size, bit depth and colour type (2:
// RGB), and nothing more.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height, int bitDepth = 8, int colourType = 2);

// A whole 8-bit grey PNG of this size, every pixel black: a few kilobytes of file for millions of
// pixels.
std::string blackPng(std::uint32_t width, std::uint32_t height);

} // namespace testsupport
