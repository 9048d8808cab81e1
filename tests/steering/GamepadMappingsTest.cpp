// The extra controller mappings file, handed to the real window library line by line.
#include "GamepadMappings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A good mapping line (the layout of a common pad on Linux).
const std::string goodLine =
    "030000005e0400008e02000010010000,Test Pad,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,guide:b8,leftshoulder:b4,"
    "rightshoulder:b5,leftstick:b9,rightstick:b10,leftx:a0,lefty:a1,rightx:a3,righty:a4,lefttrigger:a2,"
    "righttrigger:a5,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,platform:Linux,";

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

// Without the file the game starts as it always has: no line, nothing loaded.
TEST_F(GamepadMappingsTest, MissingFileIsSilent)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadGamepadMappings("Quorvel/no-such-mappings.txt"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
