// Any bytes as a DDS file, laid out the way AssetLoader::loadDDS reads one: the header decoder
// looks only at the header, the buffer never exceeds the file, and the levels handed to OpenGL lie
// back to back inside the buffer, each exactly as large as its 4 x 4 blocks, for as long as the
// header's chain goes and the data hold the next level.
#include "AssetLoader.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

volatile unsigned levelBytesSink = 0;

// The bytes of a level of the given size, in exact arithmetic (a level may need more than 64 bits).
unsigned __int128 exactLevelBytes(std::uint32_t width, std::uint32_t height, std::uint32_t blockSize)
{
    const unsigned __int128 blocksWide = (static_cast<unsigned __int128>(width) + 3) / 4;
    const unsigned __int128 blocksHigh = (static_cast<unsigned __int128>(height) + 3) / 4;
    return blocksWide * blocksHigh * blockSize;
}

std::uint32_t halved(std::uint32_t size)
{
    return size / 2 > 0 ? size / 2 : 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The header's bytes in a buffer of their own, as loadDDS reads them.
    const std::vector<std::uint8_t> headerBytes(data, data + std::min(size, ddsFileHeaderSize));
    DdsHeader header;
    if (!parseDDSHeader(headerBytes.data(), headerBytes.size(), header))
        return 0;
    FUZZ_CHECK(size >= ddsFileHeaderSize);
    FUZZ_CHECK(header.blockSize == (header.format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ? 8u : 16u));

    const std::uint64_t available = size - ddsFileHeaderSize;
    const std::uint64_t dataSize = ddsDataSize(header, available);
    FUZZ_CHECK(dataSize <= available);
    const std::vector<std::uint8_t> buffer(data + ddsFileHeaderSize, data + ddsFileHeaderSize + dataSize);

    const std::vector<DdsLevel> levels = layoutDDSLevels(header, buffer.size());
    const std::uint32_t chain = std::min(header.mipMapCount, ddsMaxLevels);
    FUZZ_CHECK(levels.size() <= chain);
    std::uint32_t width = header.width;
    std::uint32_t height = header.height;
    std::uint64_t offset = 0;
    unsigned checksum = 0;
    for (const DdsLevel& level : levels) {
        FUZZ_CHECK(level.width == width && level.height == height);
        FUZZ_CHECK(level.offset == offset);
        FUZZ_CHECK(level.size == exactLevelBytes(width, height, header.blockSize));
        FUZZ_CHECK(level.offset + level.size <= buffer.size());
        // What OpenGL would read: summed into a sink the optimiser must keep, so the reads stay and
        // AddressSanitizer checks their bounds.
        for (std::uint64_t i = 0; i < level.size; ++i)
            checksum += buffer[level.offset + i];
        offset += level.size;
        width = halved(width);
        height = halved(height);
    }
    // The chain stops early only at a level the data do not hold completely.
    const bool empty = header.width == 0 && header.height == 0;
    if (levels.size() < chain && !empty)
        FUZZ_CHECK(exactLevelBytes(width, height, header.blockSize) > buffer.size() - offset);
    if (empty)
        FUZZ_CHECK(levels.empty());
    levelBytesSink = checksum;
    return 0;
}
