// The settings file: what each line sets and what the game echoes for it.
#include "Config.h"
#include "GameState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Settings {
    int width;
    int height;
    bool fullscreen;
    bool debugMode;
    bool loadBinaries;
};

struct ConfigCase {
    const char* name;
    std::string contents;
    Settings expected;
    std::string echo;  // everything printed after the banner line
};

// Each case starts from these values, so untouched fields show as 111 / 222 / false / false / true.
constexpr Settings before = {111, 222, false, false, true};

void setSettings(const Settings& settings)
{
    GameState* state = GameState::getInstance();
    state->width = settings.width;
    state->height = settings.height;
    state->fullscreen = settings.fullscreen;
    state->debugMode = settings.debugMode;
    state->loadBinaries = settings.loadBinaries;
}

const std::string longLine = "width=" + std::string(100000, '7');

const ConfigCase configCases[] = {
    {"all five settings",
     "width=800\nheight=600\nfullscreen=false\ndebug=true\nloadBinaries=false\n",
     {800, 600, false, true, false},
     "Width: 800\nHeight: 600\nFullscreen: false\nDebugMode: true\nLoad Binaries: false\n"},
    {"atoi stops at the first non-digit", "width=12abc\n", {12, 222, false, false, true}, "Width: 12\n"},
    {"no digits give 0", "width=abc\n", {0, 222, false, false, true}, "Width: 0\n"},
    {"leading blank skipped, sign read", "width= 640\nheight=-5\n", {640, -5, false, false, true}, "Width: 640\nHeight: -5\n"},
    {"separator may be any character", "width:1024\nheight 768\n", {1024, 768, false, false, true}, "Width: 1024\nHeight: 768\n"},
    {"colon and blank make a boolean false", "fullscreen: true\n", {111, 222, false, false, true}, "Fullscreen:  true\n"},
    {"only the exact text true is true", "fullscreen=true\ndebug=True\nloadBinaries=1\n",
     {111, 222, true, false, false}, "Fullscreen: true\nDebugMode: True\nLoad Binaries: 1\n"},
    {"trailing blank is false", "debug=true \n", {111, 222, false, false, true}, "DebugMode: true \n"},
    // A file saved with Windows line ends read "true\r", which is not true.
    {"carriage return before the line break is ignored", "debug=true\r\nwidth=900\r\nfullscreen=true\r",
     {900, 222, true, true, true}, "DebugMode: true\nWidth: 900\nFullscreen: true\n"},
    {"only one carriage return is the line end's", "debug=true\r\r\n", {111, 222, false, false, true}, "DebugMode: true\r\n"},
    {"booleans echo the raw text", "fullscreen=yes\n", {111, 222, false, false, true}, "Fullscreen: yes\n"},
    // A key is the whole text before the separator: a key inside a line or its value sets nothing.
    {"a key inside the line sets nothing", "screen height is 600\n  width=5\n", {111, 222, false, false, true}, ""},
    {"a longer word is no key", "widths=300\nheight_max=5\ndebugging=true\n", {111, 222, false, false, true}, ""},
    {"width wins over height on one line", "width=300 height=400\n", {300, 222, false, false, true}, "Width: 300\n"},
    {"last line wins, every line echoed", "width=1\nwidth=2\n", {2, 222, false, false, true}, "Width: 1\nWidth: 2\n"},
    {"value ending at the offset is empty", "debug=\n", {111, 222, false, false, true}, "DebugMode: \n"},
    {"key without value is ignored", "debug\nwidth\n", {111, 222, false, false, true}, ""},
    {"lines without a key are skipped", "# a comment\n\nspeed=3\n", {111, 222, false, false, true}, ""},
    {"no final newline", "height=480", {111, 480, false, false, true}, "Height: 480\n"},
    {"garbage bytes", std::string("\x01\xff\x00zz\n", 6) + "width=\x80\n", {0, 222, false, false, true}, "Width: 0\n"},
    {"very long line", longLine + "\n", {2147483647, 222, false, false, true}, "Width: 2147483647\n"},
};

TEST(Config, ParsesEachLineAndEchoesIt)
{
    const std::string path = testing::TempDir() + "quorvel-config.txt";
    for (const ConfigCase& c : configCases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(path, c.contents);
        setSettings(before);
        testing::internal::CaptureStdout();
        loadConfig(path);
        const std::string output = testing::internal::GetCapturedStdout();

        const GameState* state = GameState::getInstance();
        EXPECT_EQ(state->width, c.expected.width);
        EXPECT_EQ(state->height, c.expected.height);
        EXPECT_EQ(state->fullscreen, c.expected.fullscreen);
        EXPECT_EQ(state->debugMode, c.expected.debugMode);
        EXPECT_EQ(state->loadBinaries, c.expected.loadBinaries);
        EXPECT_EQ(output, "------LOAD CONFIG------\n" + c.echo);
    }
    std::remove(path.c_str());
}

// The seats and the computer's strength are kept exactly as written and echoed: start-up checks
// them (and falls back to the defaults) where the seats and strengths are known.
TEST(Config, SeatsAndBotLevelKeptAsWritten)
{
    const struct {
        const char* contents;
        const char* seats;
        const char* botLevel;
        const char* echo;
    } cases[] = {
        {"seats=hccc\nbotLevel=hard\n", "hccc", "hard", "Seats: hccc\nBot Level: hard\n"},
        {"seats=h-\r\nbotLevel=Expert\n", "h-", "Expert", "Seats: h-\nBot Level: Expert\n"},
        // The value held a key name and was taken for it: width=0, and the game refused to start.
        {"seats=width\nbotLevel=height\n", "width", "height", "Seats: width\nBot Level: height\n"},
        {"seats=cccc\r\nbotLevel=hard\r\n", "cccc", "hard", "Seats: cccc\nBot Level: hard\n"},
        {"seats\nbotLevel\n", "hhhh", "normal", ""},
        {"width=640\n", "hhhh", "normal", "Width: 640\n"},
    };
    const std::string path = testing::TempDir() + "quorvel-seats.txt";
    GameState* state = GameState::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        state->seats = "hhhh";
        state->botLevel = "normal";
        testsupport::writeFile(path, c.contents);
        testing::internal::CaptureStdout();
        loadConfig(path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("------LOAD CONFIG------\n") + c.echo);
        EXPECT_EQ(state->seats, c.seats);
        EXPECT_EQ(state->botLevel, c.botLevel);
    }
    std::remove(path.c_str());
}

// A missing file must neither hang the reading loop nor leave the window size unset.
TEST(Config, MissingFileKeepsDefaultsAndSaysSo)
{
    setSettings({1280, 720, false, false, true});
    testing::internal::CaptureStdout();
    loadConfig(testing::TempDir() + "no-such-dir/config.txt");
    const std::string output = testing::internal::GetCapturedStdout();
    const GameState* state = GameState::getInstance();
    EXPECT_EQ(state->width, 1280);
    EXPECT_EQ(state->height, 720);
    EXPECT_FALSE(state->fullscreen);
    EXPECT_FALSE(state->debugMode);
    EXPECT_TRUE(state->loadBinaries);
    EXPECT_NE(output.find("no-such-dir/config.txt"), std::string::npos) << output;
}

// The shipped settings file opens the game windowed at 1280 x 720 with the mesh cache.
TEST(Config, ShippedFile)
{
    setSettings(before);
    testing::internal::CaptureStdout();
    loadConfig(testsupport::sourceDir() + "/Quorvel/config.txt");
    testing::internal::GetCapturedStdout();
    const GameState* state = GameState::getInstance();
    EXPECT_EQ(state->width, 1280);
    EXPECT_EQ(state->height, 720);
    EXPECT_FALSE(state->fullscreen);
    EXPECT_FALSE(state->debugMode);
    EXPECT_TRUE(state->loadBinaries);
}

// The sound level is a setting of its own: read as a number and echoed; without it the game
// plays at full volume, as it always has. A value that is no whole number keeps the volume and
// gets the line every bad setting gets.
TEST(Config, VolumeSetting)
{
    const std::string path = testing::TempDir() + "quorvel-volume.txt";
    const struct {
        const char* contents;
        int volume;
        const char* echo;
    } cases[] = {
        {"volume=40\n", 40, "Volume: 40\n"},
        {"volume=0\n", 0, "Volume: 0\n"},
        {"volume= 70 \r\n", 70, "Volume: 70\n"},
        {"volume=-5\n", -5, "Volume: -5\n"},
        {"width=640\n", 100, "Width: 640\n"},
        // atoi read each of these as 0 and muted the game without a word.
        {"volume=\n", 100, "config: PATH: volume=: expected a whole number from 0 to 100; playing at 100\n"},
        {"volume=0x10\n", 100, "config: PATH: volume=0x10: expected a whole number from 0 to 100; playing at 100\n"},
        {"volume=loud\n", 100, "config: PATH: volume=loud: expected a whole number from 0 to 100; playing at 100\n"},
        {"volume=40\nvolume=4O\n", 40,
         "Volume: 40\nconfig: PATH: volume=4O: expected a whole number from 0 to 100; playing at 40\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        GameState::getInstance()->volume = 100;
        testsupport::writeFile(path, c.contents);
        testing::internal::CaptureStdout();
        loadConfig(path);
        std::string echo = c.echo;
        const std::size_t named = echo.find("PATH");
        if (named != std::string::npos)
            echo.replace(named, 4, path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "------LOAD CONFIG------\n" + echo);
        EXPECT_EQ(GameState::getInstance()->volume, c.volume);
    }
    GameState::getInstance()->volume = 100;
    GameState::getInstance()->width = 1280;
    std::remove(path.c_str());
}

} // namespace
