// Choosing the arena through the built game: --arena list, a name that is no arena on the command
// line and in the settings, and a round of four computer players that ends in every arena.
#include "Options.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

testsupport::RunResult runGame(const std::string& arguments, const std::string& dir)
{
    return testsupport::runCommand("ALSOFT_DRIVERS=null timeout 250 " + testsupport::gameBinary() + " " + arguments, dir);
}

} // namespace

// The names and nothing else, one a line, exit 0: a script reads them. Run from another folder,
// where the game would otherwise say where it found its data.
TEST(ArenaOptions, ListPrintsTheNamesAndNothingElse)
{
    const testsupport::RunResult run = testsupport::runCommand("env -u DISPLAY " + testsupport::gameBinary() + " --arena list", "/");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string expected = "classic\n";
    for (const std::string& name : testsupport::shippedArenas())
        expected += name + "\n";
    EXPECT_EQ(run.output, expected);
}

// An arena that does not exist on the command line: the reason, the usage line, exit 2, before the
// settings are read or anything starts.
TEST(ArenaOptions, UnknownArenaOnTheCommandLinePrintsUsageAndExits2)
{
    const testsupport::RunResult run = runGame("--arena nowhere --frames 2", testsupport::sourceDir());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("quorvel: --arena: no arena 'nowhere' (there are classic, bridge, ring, square, terraces, and random)\n" +
                              std::string(usageLine) + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("------LOAD CONFIG------"), std::string::npos) << run.output;
}

// An arena that does not exist in the settings: echoed, one line naming it and the default, and
// today's level is played. A known one is played and kept by the menus' settings file.
TEST(ArenaOptions, ArenaSettingPlaysItOrFallsBackToTheDefault)
{
    const std::string dir = testsupport::useScratchDataFolder();
    const struct {
        const char* setting;
        const char* options;
        std::string line;  // expected; empty: no fallback line
        std::string played;
    } cases[] = {
        {"arena=nowhere", "", "config: Quorvel/config.txt: arena=nowhere: no such arena; playing classic", ""},
        {"arena=ring", "", "", "Playing the arena ring\n"},
        {"arena=nowhere", " --arena square", "", "Playing the arena square\n"},
        // Every machine of a network match must keep one arena.
        {"arena=random", " --host 26391",
         "config: Quorvel/config.txt: arena=random: a network match plays one arena; playing classic", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.setting) + row.options);
        testsupport::writeFile(dir + "/Quorvel/config.txt", std::string("width=320\nheight=180\n") + row.setting + "\n");
        const testsupport::RunResult run = runGame("--frames 2" + std::string(row.options), dir);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Arena: " + std::string(row.setting).substr(6) + "\n"), std::string::npos) << run.output;
        if (!row.line.empty())
            EXPECT_NE(run.output.find("\n" + row.line + "\n"), std::string::npos) << run.output;
        else
            EXPECT_EQ(run.output.find("no such arena"), std::string::npos) << run.output;
        if (!row.played.empty())
            EXPECT_NE(run.output.find(row.played), std::string::npos) << run.output;
        else
            EXPECT_EQ(run.output.find("Playing the arena"), std::string::npos) << run.output;
    }
    fs::remove_all(dir);
}

class ArenaRound : public ::testing::TestWithParam<std::string> {};

// Four computer players end a round in the arena within two minutes of play (fixed clock, so the
// same on every machine): cubes drop out, one wins and the next round starts, with no GL error in
// any frame drawn. An arena the computer cannot play (a corridor where a cube is safe, islands it
// cannot cross between) never ends its rounds.
TEST_P(ArenaRound, FourComputerPlayersEndARound)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=180\n");
    const testsupport::RunResult run = runGame("--arena " + GetParam() + " --seats cccc --fixed-step --frames 7200", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    testsupport::expectRoundsPlayedByThemselves(run.output);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(ShippedArenas, ArenaRound, ::testing::ValuesIn(testsupport::shippedArenas()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
