// The built game driven from outside by real key presses on the virtual display: the keyboard
// commands and the seats changing hands print their lines in order, and Escape ends the game
// cleanly.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(PlayEndToEnd, KeyboardCommandsThroughRealKeyPresses)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    // A small window draws fast in software; importing the level needs no mesh cache.
    testsupport::writeFile(dir + "/Quorvel/config.txt",
                           "width=640\nheight=360\nfullscreen=false\ndebug=false\nloadBinaries=false\n");
    // Straight into the round, as before the title menu; the player's own settings stay out.
    testsupport::BackgroundGame game(dir, "XDG_CONFIG_HOME='" + dir + "/config'", "--play");
    std::size_t at = game.waitForLine("------FINISHED INITIALIZATION------", 0, 120.0);
    ASSERT_NE(at, std::string::npos) << game.output();

    // Found by its process, not its title: any other window on the display is titled alike.
    const std::string windowId = game.windowId();
    ASSERT_FALSE(windowId.empty()) << game.output();
    const testsupport::RunResult focus = testsupport::xdotool("windowfocus --sync " + windowId);
    ASSERT_EQ(focus.exitCode, 0) << focus.output;

    // Each key is held long enough for a slow frame to see it, then released.
    const struct {
        const char* key;
        const char* line;
    } presses[] = {
        {"p", "Game is paused"},
        {"space", "Game continues"},
        {"BackSpace", "Fly my little birds!"},
        {"F3", "Wireframe: 1"},
        {"F3", "Wireframe: 0"},
        {"F8", "FrustumCulling : 1"},
        {"F8", "FrustumCulling : 0"},
        {"t", "Debug: 1"},
        {"t", "Debug: 0"},
        // Nobody has touched a steering key yet: C hands all four seats to the computer, a
        // steering key takes Blue back, and C again returns the other three.
        {"c", "Yellow is now played by the computer"},
        {"w", "Blue is now played by a person"},
        {"c", "Yellow is now played by a person"},
        {"r", "Game reset"},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(std::string(press.key) + " -> " + press.line);
        const testsupport::RunResult keys = testsupport::pressKey(press.key);
        ASSERT_EQ(keys.exitCode, 0) << keys.output;
        at = game.waitForLine(press.line, at, 30.0);
        ASSERT_NE(at, std::string::npos) << game.output();
    }

    const testsupport::RunResult escape = testsupport::pressKey("Escape");
    ASSERT_EQ(escape.exitCode, 0) << escape.output;
    ASSERT_TRUE(game.waitForExit(30.0)) << game.output();
    EXPECT_EQ(game.exitCode(), 0) << game.output();
    EXPECT_NE(game.waitForLine("Bye, see you around!", at, 1.0), std::string::npos) << game.output();
    fs::remove_all(dir);
}

} // namespace
