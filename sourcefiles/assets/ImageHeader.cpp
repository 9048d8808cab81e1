// The kind and size of a texture image, read from the file's own header before the image library
// decodes it. The image library sizes its buffers from these numbers in 32 bits, so they are
// checked here first.
#include "ImageHeader.h"

namespace {

constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t readBigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

std::uint32_t readBigEndian16(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 8 | std::uint32_t(bytes[1]);
}

bool readPngHeader(const std::uint8_t* data, std::size_t size, ImageHeader& outHeader, std::string& outProblem)
{
    // Signature, then the IHDR chunk first of all: length 13, type, width, height.
    constexpr std::size_t ihdrEnd = 8 + 4 + 4 + 8;
    if (size < ihdrEnd || readBigEndian32(data + 8) != 13 || data[12] != 'I' || data[13] != 'H' || data[14] != 'D' ||
        data[15] != 'R') {
        outProblem = "PNG without its IHDR header";
        return false;
    }
    outHeader.kind = ImageKind::Png;
    outHeader.width = readBigEndian32(data + 16);
    outHeader.height = readBigEndian32(data + 20);
    // The bit depth follows the size; without it the image counts as its largest kind.
    outHeader.sixteenBit = size <= ihdrEnd || data[ihdrEnd] == 16;
    return true;
}

// Start-of-frame markers: every SOFn except DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readJpegHeader(const std::uint8_t* data, std::size_t size, ImageHeader& outHeader, std::string& outProblem)
{
    std::size_t at = 2; // after SOI
    while (true) {
        // A marker is 0xFF, any number of 0xFF fill bytes, then the marker code.
        if (at >= size || data[at] != 0xFF)
            break;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        const std::uint8_t marker = data[at++];
        // Markers without a length: TEM and the restart markers.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // The scan data, the image's end or a second SOI before any frame header.
        if (marker == 0xDA || marker == 0xD9 || marker == 0xD8 || marker == 0x00)
            break;
        if (size - at < 2)
            break;
        const std::uint32_t length = readBigEndian16(data + at);
        if (length < 2 || size - at < length)
            break;
        if (isFrameMarker(marker)) {
            // Length, precision, height, width, component count.
            if (length < 8)
                break;
            outHeader.kind = ImageKind::Jpeg;
            outHeader.sixteenBit = false;
            outHeader.height = readBigEndian16(data + at + 3);
            outHeader.width = readBigEndian16(data + at + 5);
            return true;
        }
        at += length;
    }
    outProblem = "JPEG without a frame header before its image data";
    return false;
}

} // namespace

bool readImageHeader(const std::uint8_t* data, std::size_t size, ImageHeader& outHeader, std::string& outProblem)
{
    if (size >= sizeof pngSignature) {
        bool isPng = true;
        for (std::size_t i = 0; i < sizeof pngSignature; ++i)
            isPng = isPng && data[i] == pngSignature[i];
        if (isPng)
            return readPngHeader(data, size, outHeader, outProblem);
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return readJpegHeader(data, size, outHeader, outProblem);
    outProblem = "not a PNG or JPEG image";
    return false;
}

std::string imageSizeProblem(const ImageHeader& header, std::int64_t maxTextureSize)
{
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
    if (header.width == 0 || header.height == 0)
        return size + ", expected at least 1 on a side";
    if (maxTextureSize < 1 || header.width > maxTextureSize || header.height > maxTextureSize)
        return size + ", expected at most " + std::to_string(maxTextureSize) + " on a side";
    if (std::uint64_t(header.width) * header.height * 4 > maxImageBytes)
        return size + ", expected at most " + std::to_string(maxImageBytes / 4) + " pixels in all";
    return {};
}

std::uint64_t decodedImageBytes(const ImageHeader& header)
{
    // Two 32-bit sides fit in 64 bits; the bytes of the largest might not, and are held at the top.
    const std::uint64_t pixels = std::uint64_t(header.width) * header.height;
    const std::uint64_t perPixel = header.sixteenBit ? 8 : 4;
    return pixels > UINT64_MAX / perPixel ? UINT64_MAX : pixels * perPixel;
}

std::string textureBudgetProblem(const ImageHeader& header, std::uint64_t usedBytes)
{
    constexpr std::uint64_t megabyte = std::uint64_t(1) << 20;
    const std::uint64_t needed = decodedImageBytes(header);
    const std::uint64_t left = usedBytes < textureBudgetBytes ? textureBudgetBytes - usedBytes : 0;
    if (needed <= left)
        return {};
    // Rounded so that the figures never contradict the refusal: up for the image, down for the rest.
    return std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels take " +
           std::to_string(needed / megabyte + (needed % megabyte != 0)) + " MB decoded, more than the " +
           std::to_string(left / megabyte) + " MB left of the " + std::to_string(textureBudgetBytes / megabyte) +
           " MB for all textures";
}
