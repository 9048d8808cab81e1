// The built game's menus on the display: opened on the title for play, steered with real key
// presses and mouse clicks, and straight into play with the automation options.
#include "FrontDoor.h"
#include "GameState.h"
#include "MenuScreen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int windowWidth = 640;
constexpr int windowHeight = 360;

// Where a page's item sits in the game's window, in the display's window coordinates (+y down):
// the same layout the game draws, from the same page value.
void itemCentre(MenuPage page, const std::string& label, int& outX, int& outY)
{
    FrontDoor* menus = FrontDoor::getInstance();
    menus->show(page);
    const MenuScreen screen = menus->currentScreen();
    const MenuLayout layout = layoutMenu(screen, windowWidth, windowHeight);
    for (std::size_t i = 0; i < screen.items.size(); ++i) {
        if (screen.items[i].label == label) {
            outX = layout.itemLeft + layout.itemWidth / 2;
            outY = windowHeight - (layout.itemY[i] + layout.size / 2);
            return;
        }
    }
    ADD_FAILURE() << "no item " << label;
}

// A start for play opens on the title: Enter plays, Escape opens the pause menu (and does not
// quit), and a click on its Quit ends the game normally. The settings stay in the test's folder.
TEST(MenuDesktop, TitleKeysAndAMouseClick)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=640\nheight=360\nfullscreen=false\nloadBinaries=true\n");
    testsupport::BackgroundGame game(dir, "XDG_CONFIG_HOME='" + dir + "/config'");
    std::size_t at = game.waitForLine("------FINISHED INITIALIZATION------", 0, 120.0);
    ASSERT_NE(at, std::string::npos) << game.output();
    const std::string windowId = game.windowId();
    ASSERT_FALSE(windowId.empty()) << game.output();
    ASSERT_EQ(testsupport::xdotool("windowfocus --sync " + windowId).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // The title waits: nothing plays a new match before Enter.
    EXPECT_EQ(game.output().find("New match"), std::string::npos) << game.output();
    ASSERT_EQ(testsupport::pressKey("Return").exitCode, 0);
    at = game.waitForLine("New match", at, 30.0);
    ASSERT_NE(at, std::string::npos) << game.output();

    ASSERT_EQ(testsupport::pressKey("Escape").exitCode, 0);
    at = game.waitForLine("Game is paused", at, 30.0);
    ASSERT_NE(at, std::string::npos) << game.output();
    EXPECT_FALSE(game.waitForExit(1.0)) << "Escape in play opens the pause menu";

    int x = 0;
    int y = 0;
    itemCentre(MenuPage::pause, "Quit", x, y);
    const testsupport::RunResult click = testsupport::xdotool("mousemove --window " + windowId + " " + std::to_string(x) +
                                                              " " + std::to_string(y) + " sleep 0.5 mousedown 1 sleep 0.3 mouseup 1");
    ASSERT_EQ(click.exitCode, 0) << click.output;
    ASSERT_TRUE(game.waitForExit(30.0)) << game.output();
    EXPECT_EQ(game.exitCode(), 0) << game.output();
    EXPECT_NE(game.output().find("Bye, see you around!"), std::string::npos) << game.output();
    fs::remove_all(dir);
}

} // namespace
