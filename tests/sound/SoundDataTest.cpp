// The shipped sounds are exactly what their generator makes: nobody edits a WAV file by hand and
// the generator's recipe never drifts from the committed data.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Relative path -> contents of every file below the folder.
std::map<std::string, std::string> folderContents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = testsupport::readFile(entry.path().string());
    return files;
}

TEST(SoundData, ShippedSoundsMatchTheirGenerator)
{
    const std::string root = testsupport::sourceDir();
    if (testsupport::runCommand("command -v espeak-ng && command -v sox && command -v python3", root).exitCode != 0)
        GTEST_SKIP() << "espeak-ng, sox or python3 missing (sh tools/install-deps.sh --tools)";

    char pattern[] = "/tmp/quorvel-sounds-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path output = fs::path(pattern) / "Audiofiles";
    const testsupport::RunResult run = testsupport::runCommand("bash tools/make_sounds.sh " + output.string(), root);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto shipped = folderContents(fs::path(root) / "Quorvel" / "Audiofiles");
    const auto fresh = folderContents(output);
    fs::remove_all(pattern);
    ASSERT_EQ(shipped.size(), fresh.size());
    for (const auto& [name, contents] : fresh) {
        SCOPED_TRACE(name);
        ASSERT_EQ(shipped.count(name), 1u);
        EXPECT_TRUE(shipped.at(name) == contents) << "differs from a fresh run of tools/make_sounds.sh";
    }
}

} // namespace
