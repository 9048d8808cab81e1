// Any bytes as a mesh name from the level file, which becomes a cache file's name: a name the
// check accepts gives a path that stays directly inside the cache folder, and the printed form of
// any name is one line without control characters.
#include "FuzzCheck.h"
#include "MeshStorage.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string printable = printableName(name);
    for (const char c : printable)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);

    if (!cacheNameProblem(name).empty())
        return 0;
    const std::filesystem::path folder = "Quorvel/Meshfiles/protoBinaries";
    const std::filesystem::path path = folder / (name + ".txt");
    FUZZ_CHECK(path.parent_path() == folder);
    FUZZ_CHECK(path.filename() == name + ".txt");
    FUZZ_CHECK(path.lexically_normal().parent_path() == folder);
    FUZZ_CHECK(!name.empty() && name != "." && name != "..");
    FUZZ_CHECK(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
    return 0;
}
