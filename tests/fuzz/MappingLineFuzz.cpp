// Any bytes as a line of the controller mappings file: only a line the window library can take is
// handed over (a GUID of 32 hex digits and a comma first, at most 1023 characters, a name of at
// most 127), and a refused line says why in one line of its own.
#include "FuzzCheck.h"
#include "GamepadMappings.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const MappingLine kind = classifyMappingLine(line, problem);
    if (kind == MappingLine::refused) {
        FUZZ_CHECK(!problem.empty() && problem.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(problem.empty());
    if (kind == MappingLine::blank)
        return 0;
    FUZZ_CHECK(line.size() <= 1023 && line.size() > 32 && line[32] == ',');
    for (std::size_t i = 0; i < 32; ++i)
        FUZZ_CHECK(std::isxdigit(static_cast<unsigned char>(line[i])));
    const std::size_t nameEnd = line.find(',', 33);
    FUZZ_CHECK((nameEnd == std::string::npos ? line.size() : nameEnd) - 33 <= 127);
    if (kind == MappingLine::mapping) {
        // This platform's, or one without a platform field (or an empty one).
        const std::size_t platform = line.find(",platform:");
        if (platform != std::string::npos) {
            const std::size_t start = platform + 10;
            const std::size_t end = line.find(',', start);
            const std::string value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            FUZZ_CHECK(value.empty() || value == "Linux");
        }
    }
    return 0;
}
