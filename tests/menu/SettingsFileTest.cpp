// The player's settings file: where it lives, written atomically and read back by the next start,
// and a damaged, unreadable or unwritable one that never stops the game.
#include "GameState.h"
#include "SettingsFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Runs `body` with the two variables set as given (nullptr: unset), then puts them back.
template <typename Body>
void withEnvironment(const char* config, const char* home, Body body)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string keptConfig = oldConfig ? oldConfig : "";
    const std::string keptHome = oldHome ? oldHome : "";
    const auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    put("XDG_CONFIG_HOME", config);
    put("HOME", home);
    body();
    put("XDG_CONFIG_HOME", oldConfig ? keptConfig.c_str() : nullptr);
    put("HOME", oldHome ? keptHome.c_str() : nullptr);
}

// Where the file lives: the configuration folder of the base directory rules, else the home's.
TEST(SettingsFile, PathFollowsTheConfigurationFolder)
{
    const struct {
        const char* config;
        const char* home;
        std::string path;
    } rows[] = {
        {"/tmp/cfg", "/home/p", "/tmp/cfg/quorvel/settings.txt"},
        {nullptr, "/home/p", "/home/p/.config/quorvel/settings.txt"},
        {"relative/cfg", "/home/p", "/home/p/.config/quorvel/settings.txt"},
        {"", "/home/p", "/home/p/.config/quorvel/settings.txt"},
        {nullptr, nullptr, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.config ? row.config : "(unset)") + " " + (row.home ? row.home : "(unset)"));
        withEnvironment(row.config, row.home, [&] { EXPECT_EQ(settingsFilePath(), row.path); });
    }
}

// Written into a folder made for it, with the header line, and read back into the settings; no
// temporary file is left beside it.
TEST(SettingsFile, WrittenAndReadBack)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    const std::string path = dir + "/cfg/quorvel/settings.txt";
    GameState* state = GameState::getInstance();
    const GameState saved = *state;
    state->seats = "hc-c";
    state->botLevel = "hard";
    state->matchPoints = 5;
    state->volume = 40;
    state->arena = "ring";
    ASSERT_TRUE(saveSettingsFile(path));
    EXPECT_EQ(testsupport::readFile(path), "# Quorvel settings 1\nseats=hc-c\nbotLevel=hard\nmatchPoints=5\narena=ring\n"
                                           "volume=40\nfullscreen=false\n");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir + "/cfg/quorvel")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);

    state->seats = "hhhh";
    state->botLevel = "normal";
    state->matchPoints = 15;
    state->volume = 100;
    state->arena = "classic";
    testing::internal::CaptureStdout();
    loadSettingsFile(path);
    const std::string echo = testing::internal::GetCapturedStdout();
    EXPECT_EQ(state->seats, "hc-c");
    EXPECT_EQ(state->botLevel, "hard");
    EXPECT_EQ(state->matchPoints, 5);
    EXPECT_EQ(state->volume, 40);
    EXPECT_EQ(state->arena, "ring");
    EXPECT_NE(echo.find("Match Points: 5\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("Arena: ring\n"), std::string::npos) << echo;
    state->arena = saved.arena;
    state->seats = saved.seats;
    state->botLevel = saved.botLevel;
    state->matchPoints = saved.matchPoints;
    state->volume = saved.volume;
}

// A file that is not this game's settings, or not a file, or cannot be written: one line naming
// it and the problem; the settings stay as they were and the game goes on.
TEST(SettingsFile, DamagedOrUnwritableFileGetsOneLine)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    GameState* state = GameState::getInstance();
    const int points = state->matchPoints;
    const struct {
        const char* row;
        std::string contents;  // empty: a folder in the file's place
        std::string problem;
    } rows[] = {
        {"no header", "matchPoints=3\n", "damaged"},
        {"a newer version", "# Quorvel settings 2\nmatchPoints=3\n", "damaged"},
        {"binary bytes", std::string("# Quorvel settings 1\nmatchPoints=3\n\0\x01", 37), "damaged"},
        {"a folder", "", "is not a file"},
    };
    int number = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        const std::string path = dir + "/damaged" + std::to_string(++number) + "/settings.txt";
        if (row.contents.empty())
            fs::create_directories(path);
        else
            testsupport::writeFile(path, row.contents);
        testing::internal::CaptureStdout();
        loadSettingsFile(path);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.rfind("settings: " + path + ": " + row.problem, 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_EQ(state->matchPoints, points);
    }

    // A folder that cannot be written to.
    const std::string locked = dir + "/locked";
    fs::create_directories(locked);
    chmod(locked.c_str(), 0500);
    testing::internal::CaptureStdout();
    const bool written = saveSettingsFile(locked + "/quorvel/settings.txt");
    const std::string printed = testing::internal::GetCapturedStdout();
    chmod(locked.c_str(), 0700);
    if (geteuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_EQ(printed.rfind("settings: " + locked + "/quorvel/settings.txt: cannot be written", 0), 0u) << printed;
    }
}

// The built game: a settings file is read after config.txt and before the command line, which
// wins; a damaged one gets its line and the game still runs to its normal end.
TEST(SettingsFile, TheGameReadsItBetweenConfigAndCommandLine)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    const std::string env = "ALSOFT_DRIVERS=null XDG_CONFIG_HOME='" + dir + "/cfg' ";
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=200\nmatchPoints=7\n");
    testsupport::writeFile(dir + "/cfg/quorvel/settings.txt", "# Quorvel settings 1\nmatchPoints=3\n");
    testsupport::RunResult run = testsupport::runCommand(env + testsupport::gameBinary() + " --frames 2", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::size_t fromConfig = run.output.find("Match Points: 7\n");
    const std::size_t fromSettings = run.output.find("Match Points: 3\n");
    ASSERT_NE(fromConfig, std::string::npos) << run.output;
    ASSERT_NE(fromSettings, std::string::npos) << run.output;
    EXPECT_LT(fromConfig, fromSettings);

    testsupport::writeFile(dir + "/cfg/quorvel/settings.txt", "\x7f" "ELF garbage\n");
    run = testsupport::runCommand(env + testsupport::gameBinary() + " --frames 2 --match-points 4", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("settings: " + dir + "/cfg/quorvel/settings.txt: damaged"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Bye, see you around!"), std::string::npos) << run.output;
}

} // namespace
