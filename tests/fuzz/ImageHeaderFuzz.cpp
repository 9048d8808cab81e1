// Any bytes as the start of a texture file: the header reader stays inside the bytes, reports a
// PNG's size exactly as its IHDR chunk holds it, and an image that passes the size check can
// neither overflow the image library's 32-bit buffer arithmetic nor exceed the texture limit. An
// image the budget for all textures takes fits in what was left of it.
#include "FuzzCheck.h"
#include "ImageHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A common limit of OpenGL implementations, and one smaller one.
constexpr std::int64_t largestTextures[] = {16384, 2048};

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageHeader header;
    std::string problem;
    if (!readImageHeader(data, size, header, problem)) {
        FUZZ_CHECK(!problem.empty() && problem.find('\n') == std::string::npos);
        return 0;
    }
    if (header.kind == ImageKind::Png) {
        FUZZ_CHECK(size >= 24 && data[0] == 0x89 && data[1] == 'P');
        FUZZ_CHECK(header.width == bigEndian32(data + 16) && header.height == bigEndian32(data + 20));
    } else {
        FUZZ_CHECK(size >= 2 && data[0] == 0xFF && data[1] == 0xD8);
        FUZZ_CHECK(header.width <= 0xFFFF && header.height <= 0xFFFF);
    }
    const std::uint64_t pixels = std::uint64_t(header.width) * header.height;
    FUZZ_CHECK(decodedImageBytes(header) / 4 >= std::min<std::uint64_t>(pixels, UINT64_MAX / 8));
    for (const std::uint64_t used : {std::uint64_t(0), textureBudgetBytes / 3, textureBudgetBytes, UINT64_MAX}) {
        const std::string budgetProblem = textureBudgetProblem(header, used);
        FUZZ_CHECK(budgetProblem.find('\n') == std::string::npos);
        const std::uint64_t left = used < textureBudgetBytes ? textureBudgetBytes - used : 0;
        if (budgetProblem.empty())
            FUZZ_CHECK(decodedImageBytes(header) <= left);
    }
    for (const std::int64_t largest : largestTextures) {
        const std::string sizeProblem = imageSizeProblem(header, largest);
        FUZZ_CHECK(sizeProblem.find('\n') == std::string::npos);
        if (!sizeProblem.empty())
            continue;
        FUZZ_CHECK(header.width >= 1 && header.height >= 1);
        FUZZ_CHECK(header.width <= largest && header.height <= largest);
        // The image library's widest pixels (four 16-bit channels) still fit in 32 bits.
        FUZZ_CHECK(pixels * 4 <= maxImageBytes);
        FUZZ_CHECK(pixels * 8 < (std::uint64_t(1) << 32));
    }
    return 0;
}
