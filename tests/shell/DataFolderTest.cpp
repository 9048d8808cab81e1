// Where the game finds its data: the places in their order, the first that holds the data wins.
#include "DataFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh temporary folder as the working directory, with a fake installed executable at
// prefix/bin/quorvel and a fake source tree; each place gets the data only when a row asks.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("quorvel-data-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "work");
        fs::create_directories(root / "prefix" / "bin");
        previous = fs::current_path();
        fs::current_path(root / "work");
    }
    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(root);
    }

    // The four subfolders that make a folder a data folder.
    static void makeData(const fs::path& folder)
    {
        for (const char* part : {"Audiofiles", "Meshfiles", "Shaderfiles", "Texturefiles"})
            fs::create_directories(folder / part);
    }

    fs::path root;
    fs::path previous;
};

// Each place on its own and together: the earliest place that holds the data must win, and a
// place without the data (QUORVEL_DATA naming nothing, a half folder) must be passed over.
TEST_F(DataFolderTest, FirstPlaceHoldingTheDataWins)
{
    const std::string environment = (root / "mine").string();
    const std::string executable = (root / "prefix" / "bin" / "quorvel").string();
    const std::string installed = (root / "prefix" / "share" / "quorvel").string() + "/";
    const std::string source = (root / "source" / "Quorvel").string() + "/";
    const struct {
        const char* row;
        std::function<void()> prepare;
        bool setEnvironment;
        std::string expected;
        const char* buildFolder = "prefix";  // where the executable was built, in the test's folder
    } cases[] = {
        {"QUORVEL_DATA first, before the working directory", [&] { makeData(environment); makeData("Quorvel"); }, true,
         environment + "/"},
        {"QUORVEL_DATA naming nothing: the working directory's Quorvel/", [&] { makeData("Quorvel"); }, true, "Quorvel/"},
        {"the working directory when QUORVEL_DATA is not set", [&] { makeData(environment); makeData("Quorvel"); },
         false, "Quorvel/"},
        {"installed beside the executable", [&] { makeData(installed); makeData(source); }, true, installed},
        {"the source tree last", [&] { makeData(source); }, false, source},
        {"a folder missing one part holds no data", [&] {
             makeData(source);
             makeData("Quorvel");
             fs::remove_all("Quorvel/Shaderfiles");
         }, false, source},
        {"none at all", [] {}, true, ""},
        // An installed game whose build tree still exists must not play from it: removed or
        // changed, the tree would break the installed game.
        {"an installed executable never reaches into the source tree", [&] { makeData(source); }, false, "", "build"},
        {"nor one built in a folder whose name starts its own", [&] { makeData(source); }, false, "", "pre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        for (const char* folder : {"mine", "prefix/share", "source", "work/Quorvel"})
            fs::remove_all(root / folder);
        c.prepare();
        const std::vector<std::string> candidates =
            dataFolderCandidates(c.setEnvironment ? environment.c_str() : nullptr, executable, source,
                                 (root / c.buildFolder).string() + "/");
        EXPECT_EQ(findDataFolder(candidates), c.expected);
    }
}

// The order is the contract the not-found line shows the player.
TEST(DataFolder, CandidatesInOrder)
{
    EXPECT_EQ(dataFolderCandidates("/games/data", "/src/quorvel/build/quorvel", "/src/quorvel/Quorvel", "/src/quorvel/build/"),
              (std::vector<std::string>{"/games/data/", "Quorvel/", "/src/quorvel/share/quorvel/", "/src/quorvel/Quorvel/"}));
    // Installed: no source tree, and the not-found line names none.
    EXPECT_EQ(dataFolderCandidates("/games/data", "/usr/games/quorvel", "/src/quorvel/Quorvel", "/src/quorvel/build/"),
              (std::vector<std::string>{"/games/data/", "Quorvel/", "/usr/share/quorvel/"}));
    // An empty QUORVEL_DATA counts as unset; an unknown executable path adds no place.
    EXPECT_EQ(dataFolderCandidates("", "", "/src/Quorvel/", "/src/build/"), (std::vector<std::string>{"Quorvel/"}));
}

// Every loader takes the prefix when it is created; the default is the working directory's folder.
TEST(DataFolder, PrefixEndsInASlash)
{
    EXPECT_EQ(dataFolder(), "Quorvel/");
    setDataFolder("/opt/quorvel/data");
    EXPECT_EQ(dataFolder(), "/opt/quorvel/data/");
    setDataFolder("Quorvel/");
    EXPECT_EQ(dataFolder(), "Quorvel/");
}

} // namespace
