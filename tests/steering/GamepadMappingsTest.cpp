// The extra controller mappings file, handed to the real window library line by line.
#include "GamepadMappings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string controls =
    "a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,guide:b8,leftshoulder:b4,rightshoulder:b5,leftstick:b9,rightstick:b10,"
    "leftx:a0,lefty:a1,rightx:a3,righty:a4,lefttrigger:a2,righttrigger:a5,dpup:h0.1,dpright:h0.2,dpdown:h0.4,"
    "dpleft:h0.8,";

// A good mapping line (the layout of a common pad on Linux).
const std::string goodLine = "030000005e0400008e02000010010000,Test Pad," + controls + "platform:Linux,";

// A good line for the joystick numbered `number`, each a GUID of its own, for this platform.
std::string numberedLine(int number)
{
    char guid[33];
    std::snprintf(guid, sizeof guid, "%032x", number);
    return std::string(guid) + ",Pad " + std::to_string(number) + "," + controls + "platform:Linux,\n";
}

class GamepadMappingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        dir = testsupport::useScratchDataFolder();
    }

    // Loads the file with the given contents; returns the lines taken and what was printed.
    int load(const std::string& contents, std::string& outConsole)
    {
        testsupport::writeFile(gamepadMappingsPath, contents);
        testing::internal::CaptureStdout();
        const int loaded = loadGamepadMappings();
        outConsole = testing::internal::GetCapturedStdout();
        return loaded;
    }

    std::string dir;
};

// The window library reads a whole string at once and says nothing useful about a bad line in
// it; a bad line must cost only itself, with one line of report naming it, and never stop the
// game or the lines after it.
TEST_F(GamepadMappingsTest, BadLineReportedOnceAndSkipped)
{
    const struct {
        const char* row;
        std::string badLine;
    } cases[] = {
        {"no GUID at all", "this is not a mapping"},
        {"a GUID too short", "030000005e04,Short Pad,a:b0,platform:Linux,"},
        {"a GUID with a letter beyond f", "03000000ze0400008e02000010010000,Pad,a:b0,platform:Linux,"},
        {"a name without the comma after it", "030000005e0400008e02000010010001,Nameless Pad"},
        {"too long for the window library", "030000005e0400008e02000010010002,Long Pad," + std::string(1100, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::string console;
        const int loaded = load("# extra mappings\n\n" + c.badLine + "\r\n" + goodLine + "\n", console);
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(console, "controller mappings: Quorvel/gamecontrollerdb.txt line 3: expected a GUID of 32 hex "
                           "digits, a name and the controls, at most 1023 characters; line ignored\n"
                           "Controller mappings: 1 lines from Quorvel/gamecontrollerdb.txt\n");
    }
}

// A name the window library cannot keep was refused as if the GUID were wrong; it says so now.
TEST_F(GamepadMappingsTest, TooLongNameIsNamedAsSuch)
{
    const std::string longName = "030000005e0400008e02000010010003," + std::string(128, 'N') + "," + controls;
    const std::string longestName = "030000005e0400008e02000010010004," + std::string(127, 'N') + "," + controls;
    std::string console;
    EXPECT_EQ(load(longName + "\n" + longestName + "\n", console), 1);
    EXPECT_EQ(console, "controller mappings: Quorvel/gamecontrollerdb.txt line 1: the name is 128 characters long, "
                       "expected at most 127; line ignored\n"
                       "Controller mappings: 1 lines from Quorvel/gamecontrollerdb.txt\n");
}

// The database holds every platform's lines in one file; the window library ignores the others
// without a word, so they were counted as loaded. Only this platform's lines (and lines for any
// platform) count; the others are skipped silently.
TEST_F(GamepadMappingsTest, OtherPlatformsAreSkippedSilently)
{
    const std::string windows = "030000005e0400008e02000000000000,Windows Pad," + controls + "platform:Windows,";
    const std::string mac = "030000005e0400008e02000001000000,Mac Pad," + controls + "platform:Mac OS X,";
    const std::string anyPlatform = "030000005e0400008e02000002000000,Any Pad," + controls;
    std::string console;
    EXPECT_EQ(load(windows + "\n" + mac + "\n" + goodLine + "\n" + anyPlatform + "\n", console), 2);
    EXPECT_EQ(console, "Controller mappings: 2 lines from Quorvel/gamecontrollerdb.txt\n");
}

// The window library's time grows with the square of the mappings it holds (73 000 took 16 s):
// the mappings after the first few thousand are ignored with one line. A file of noise reports
// its first bad lines, then says once that the rest go unreported.
TEST_F(GamepadMappingsTest, LargeFilesCostOnlyWhatTheyMayCost)
{
    std::string many;
    for (int i = 0; i < maxGamepadMappings + 5; ++i)
        many += numberedLine(i);
    std::string console;
    EXPECT_EQ(load(many, console), maxGamepadMappings);
    EXPECT_EQ(console, "controller mappings: Quorvel/gamecontrollerdb.txt line " + std::to_string(maxGamepadMappings + 1) +
                           ": more than " + std::to_string(maxGamepadMappings) +
                           " mappings; the rest of the file is ignored\n"
                           "Controller mappings: " + std::to_string(maxGamepadMappings) +
                           " lines from Quorvel/gamecontrollerdb.txt\n");

    std::string noise;
    for (int i = 0; i < 1000; ++i)
        noise += "noise " + std::to_string(i) + "\n";
    EXPECT_EQ(load(noise + goodLine + "\n", console), 1);
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 20 + 1 + 1) << console;
    EXPECT_NE(console.find("line 21: more lines the game cannot read; they are ignored without a report\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("Controller mappings: 1 lines from"), std::string::npos) << console;
}

// A FIFO in the file's place hung the start-up, a link to /dev/urandom printed "line ignored"
// forever and one to /dev/zero grew past 5 GB: only a regular file of at most 4 MB is read, and
// anything else is one line.
TEST_F(GamepadMappingsTest, OnlyARegularFileOfAFewMegabytesIsRead)
{
    const std::string path = gamepadMappingsPath;
    const std::string tooLarge = std::to_string(maxGamepadMappingsBytes + 1);
    const struct {
        const char* label;
        std::function<void()> make;
        std::string line;
    } rows[] = {
        {"a FIFO", [&] { mkfifo(path.c_str(), 0600); }, "not a regular file"},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/urandom", path); }, "not a regular file"},
        {"a link to a device of zeros", [&] { fs::create_symlink("/dev/zero", path); }, "not a regular file"},
        {"a folder", [&] { fs::create_directory(path); }, "not a regular file"},
        {"larger than 4 MB", [&] {
             testsupport::writeFile(path, goodLine + "\n" + std::string(maxGamepadMappingsBytes - goodLine.size(), '#'));
         },
         tooLarge + " bytes, expected at most " + std::to_string(maxGamepadMappingsBytes)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove_all(path);
        row.make();
        testing::internal::CaptureStdout();
        EXPECT_EQ(loadGamepadMappings(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "controller mappings: " + path + ": " + row.line + "; no mappings loaded\n");
        fs::remove_all(path);
    }
}

// Without the file the game starts as it always has: no line, nothing loaded.
TEST_F(GamepadMappingsTest, MissingFileIsSilent)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadGamepadMappings("Quorvel/no-such-mappings.txt"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
