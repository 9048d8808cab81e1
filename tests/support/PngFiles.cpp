// PNG files made byte by byte for the tests.
#include "PngFiles.h"

#include <zlib.h>

namespace testsupport {

const std::string pngSignature("\x89PNG\r\n\x1A\n", 8);

std::string bigEndian32(std::uint32_t value)
{
    // Most significant byte first, as PNG requires: 320 (0x140) gives the bytes 00 00 01 40.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    const std::string typed = type + data;
    // zlib's crc32 seeded with 0 is the CRC that PNG uses; it covers the type and the data, while
    // the length field stays outside it.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    return bigEndian32(static_cast<std::uint32_t>(data.size())) + typed + bigEndian32(crc);
}

std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType)
{
    // After bit depth and colour type come the compression, filter and interlace methods, all 0.
    const std::string rest = {static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0, 0};
    return pngSignature + pngChunk("IHDR", bigEndian32(width) + bigEndian32(height) + rest);
}

std::string blackPng(std::uint32_t width, std::uint32_t height)
{
    // Each row: filter type 0, then one zero byte a pixel.
    const std::string rows(static_cast<std::size_t>(height) * (width + 1), '\0');
    // compressBound is the worst case, so compress cannot run short of room; it writes the real
    // length back into packedSize for the resize below. A 3 by 2 image packs 2 × (3 + 1) = 8 raw
    // bytes.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    return pngHeaderOnly(width, height, 8, 0) + pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

} // namespace testsupport
