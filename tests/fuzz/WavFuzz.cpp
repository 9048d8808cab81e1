// Any bytes as a sound file, read the way SoundFile reads one: the header decoder must look at no
// byte past the canonical header or the input, treat missing bytes as zeros, refuse with the
// message of the first bad tag, and keep and upload no more samples than the file holds.
#include "FuzzCheck.h"
#include "SoundFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool sameHeader(const WavHeader& a, const WavHeader& b)
{
    return a.channels == b.channels && a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample &&
           a.dataSize == b.dataSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Only the header's bytes go in, in a buffer of exactly that length, as SoundFile reads them.
    const std::size_t headerRead = std::min(size, wavHeaderSize);
    const std::vector<std::uint8_t> headerBytes(data, data + headerRead);
    WavHeader header;
    std::string error;
    const bool accepted = parseWavHeader(headerBytes.data(), headerBytes.size(), header, error);

    // A cut-off header reads exactly like the same header padded with zeros.
    std::uint8_t padded[wavHeaderSize] = {};
    std::memcpy(padded, data, headerRead);
    WavHeader paddedHeader;
    std::string paddedError;
    FUZZ_CHECK(parseWavHeader(padded, sizeof padded, paddedHeader, paddedError) == accepted);
    FUZZ_CHECK(accepted ? sameHeader(header, paddedHeader) : error == paddedError);

    if (!accepted) {
        // The first tag that differs names the refusal.
        const struct {
            std::size_t offset;
            const char* tag;
            const char* message;
        } tags[] = {{0, "RIFF", "No RIFF"}, {8, "WAVE", "Not a WAVE file!"}, {12, "fmt ", "not ftm"}, {36, "data", "not data"}};
        for (const auto& tag : tags) {
            if (std::memcmp(padded + tag.offset, tag.tag, 4) != 0) {
                FUZZ_CHECK(error == tag.message);
                return 0;
            }
        }
        FUZZ_CHECK(!"a header with every tag in place was refused");
    }
    FUZZ_CHECK(header.dataSize == (std::uint32_t(padded[40]) | std::uint32_t(padded[41]) << 8 |
                                   std::uint32_t(padded[42]) << 16 | std::uint32_t(padded[43]) << 24));

    // The samples: never more than the file holds after the header, nor than the data chunk says.
    const std::size_t bytesAfterHeader = size - headerRead;
    const std::size_t kept = wavSampleBytes(header, bytesAfterHeader);
    FUZZ_CHECK(kept <= bytesAfterHeader && kept <= header.dataSize);
    FUZZ_CHECK(kept == bytesAfterHeader || kept == header.dataSize);
    const std::vector<std::uint8_t> samples(data + headerRead, data + headerRead + kept);

    // What goes to OpenAL: whole frames of the kept samples, and nothing for a layout it refuses.
    const std::size_t uploaded = wholeFrameBytes(header, samples.size());
    FUZZ_CHECK(uploaded <= samples.size());
    if (wavBufferFormat(header) == 0) {
        FUZZ_CHECK(uploaded == 0);
    } else {
        const std::size_t frameBytes = static_cast<std::size_t>(header.channels) * (header.bitsPerSample / 8);
        FUZZ_CHECK(uploaded % frameBytes == 0 && samples.size() - uploaded < frameBytes);
    }
    return 0;
}
