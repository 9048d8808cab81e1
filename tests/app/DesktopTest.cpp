// The built game on a desktop, driven through its real window on the virtual display: the picture
// follows a resized window and fullscreen, F12 saves what is shown, F1 lays the help over it,
// M mutes, Escape closes the help before it quits, and leaving the window pauses the game.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::Image;
using testsupport::readImage;

// Pixels within 45 of the colour in every channel, in the rectangle (top-left corner x, y).
int countColour(const Image& image, int x0, int y0, int w, int h, const int colour[3])
{
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x) {
            const unsigned char* p = &image.rgb[3 * (static_cast<std::size_t>(y) * image.width + x)];
            if (std::abs(p[0] - colour[0]) < 45 && std::abs(p[1] - colour[1]) < 45 && std::abs(p[2] - colour[2]) < 45)
                ++count;
        }
    return count;
}

double meanBrightness(const Image& image)
{
    double sum = 0.0;
    for (unsigned char value : image.rgb)
        sum += value;
    return image.rgb.empty() ? 0.0 : sum / static_cast<double>(image.rgb.size());
}

// Each player's health line in that player's colour, in its own corner of the picture and in no
// other: the lines of a picture that did not follow the window stand outside it or elsewhere.
void expectHealthLinesInTheCorners(const Image& shot)
{
    const struct {
        const char* player;
        int colour[3];
        bool right, bottom;
    } lines[] = {
        {"Blue", {115, 166, 255}, false, false},
        {"Green", {102, 242, 102}, true, false},
        {"Red", {255, 102, 89}, false, true},
        {"Yellow", {255, 230, 76}, true, true},
    };
    constexpr int cornerWidth = 320;
    constexpr int cornerHeight = 60;
    // The letters grow and shrink with the picture (25 pixels at 1280 x 720), and their pixels
    // with the square of that.
    const int size = std::min(shot.width * 25 / 1280, shot.height * 25 / 720);
    const int least = 200 * size * size / (25 * 25);
    auto countIn = [&](const int colour[3], bool right, bool bottom) {
        return countColour(shot, right ? shot.width - cornerWidth : 0, bottom ? shot.height - cornerHeight : 0,
                           cornerWidth, cornerHeight, colour);
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.player);
        const int own = countIn(line.colour, line.right, line.bottom);
        EXPECT_GT(own, least) << "own corner";
        // Elsewhere at most a little of the colour: the glow of the other lines over the blue sky
        // comes close to Blue's.
        for (const bool right : {false, true}) {
            for (const bool bottom : {false, true}) {
                if (right != line.right || bottom != line.bottom) {
                    EXPECT_LT(countIn(line.colour, right, bottom), own / 4)
                        << "corner right " << right << " bottom " << bottom;
                }
            }
        }
    }
}

// A scratch data folder with a small window on the mesh cache, and a pictures folder for F12.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::useScratchDataFolder();
        testsupport::useRepositoryDataFolder();
        testsupport::writeFile(dir + "/Quorvel/config.txt",
                               "width=640\nheight=360\nfullscreen=false\ndebug=false\nloadBinaries=true\n");
        pictures = dir + "/pictures";
        fs::create_directories(pictures);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts the game and gives its window the keyboard; F12 saves into picturesFolder.
    void start(const std::string& picturesFolder = "")
    {
        // Straight into the round, as before the title menu; the player's own settings stay out.
        game = std::make_unique<testsupport::BackgroundGame>(
            dir,
            "XDG_PICTURES_DIR='" + (picturesFolder.empty() ? pictures : picturesFolder) +
                "' XDG_CONFIG_HOME='" + dir + "/config'",
            "--play");
        at = game->waitForLine("------FINISHED INITIALIZATION------", 0, 120.0);
        ASSERT_NE(at, std::string::npos) << game->output();
        windowId = game->windowId();
        ASSERT_FALSE(windowId.empty()) << game->output();
        focus();
        // The first frames compile the shaders in software and can outlast a key press.
        settle();
    }

    void focus()
    {
        const testsupport::RunResult focused = testsupport::xdotool("windowfocus --sync " + windowId);
        ASSERT_EQ(focused.exitCode, 0) << focused.output;
    }

    void press(const std::string& key, const std::string& line)
    {
        const testsupport::RunResult keys = testsupport::pressKey(key);
        ASSERT_EQ(keys.exitCode, 0) << keys.output;
        if (!line.empty()) {
            at = game->waitForLine(line, at, 30.0);
            ASSERT_NE(at, std::string::npos) << key << " -> " << line << "\n" << game->output();
        }
    }

    // F12, then the picture it saved in the pictures folder. A press that a very slow frame
    // missed altogether is repeated.
    void screenshot(Image& outShot)
    {
        const std::string prefix = "Screenshot saved to " + pictures + "/quorvel-";
        std::size_t found = std::string::npos;
        std::string text;
        for (int attempt = 0; attempt < 3 && found == std::string::npos; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(press("F12", ""));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline) {
                text = game->output();
                found = text.find(prefix, at);
                if (found != std::string::npos && text.find('\n', found) != std::string::npos)
                    break;
                found = std::string::npos;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        ASSERT_NE(found, std::string::npos) << text;
        const std::size_t end = text.find('\n', found);
        const std::string path = text.substr(found + 20, end - found - 20);
        // A repeated press may still save a second picture: its line is not the next one's.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        at = std::max(end + 1, game->output().size());
        EXPECT_EQ(path.substr(path.size() - 4), ".png");
        ASSERT_TRUE(readImage(path, outShot)) << path;
    }

    // Lets the game draw a few frames at a new size.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); }

    // Escape ends the game. The window is focused first (a step may have left the focus
    // elsewhere), and a press that a very slow frame missed is repeated once.
    void quit()
    {
        ASSERT_NO_FATAL_FAILURE(focus());
        ASSERT_NO_FATAL_FAILURE(press("Escape", ""));
        if (!game->waitForExit(15.0)) {
            // The game may end between the wait and this press: neither result is asserted.
            testsupport::xdotool("windowfocus --sync " + windowId);
            testsupport::pressKey("Escape");
        }
        ASSERT_TRUE(game->waitForExit(30.0)) << game->output();
        EXPECT_EQ(game->exitCode(), 0) << game->output();
        EXPECT_EQ(game->output().find("An OpenGl Error has occured!"), std::string::npos) << game->output();
    }

    std::string dir;
    std::string pictures;
    std::unique_ptr<testsupport::BackgroundGame> game;
    std::string windowId;
    std::size_t at = 0;
};

// The window resized by hand, then fullscreen and back: every picture has the window's size
// and the four health lines in its four corners, without an OpenGL error on the way.
TEST_F(Desktop, PictureFollowsTheWindowAndFullscreen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const testsupport::RunResult resized = testsupport::xdotool("windowsize --sync " + windowId + " 800 600");
    ASSERT_EQ(resized.exitCode, 0) << resized.output;
    settle();
    ASSERT_NO_FATAL_FAILURE(focus());

    const struct {
        const char* step;
        const char* key;  // pressed before the screenshot; "" for none
        int width, height;
    } steps[] = {
        {"resized to 800 x 600", "", 800, 600},
        {"F11: fullscreen at the screen's own mode", "F11", 1280, 720},
        {"F11 again: back to the window's size", "F11", 800, 600},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (*step.key) {
            ASSERT_NO_FATAL_FAILURE(press(step.key, ""));
            settle();
            ASSERT_NO_FATAL_FAILURE(focus());
        }
        Image shot;
        ASSERT_NO_FATAL_FAILURE(screenshot(shot));
        EXPECT_EQ(shot.width, step.width);
        EXPECT_EQ(shot.height, step.height);
        expectHealthLinesInTheCorners(shot);
    }
    quit();
}

// Fullscreen at a size the screen does not have: the picture takes the framebuffer the window
// really got (the whole 1280 x 720 screen), not the 800 x 600 of the settings. Alone on the
// display: a fullscreen window covers every other.
TEST_F(Desktop, FullscreenStartDrawsAtTheScreensSize)
{
    testsupport::writeFile(dir + "/Quorvel/config.txt",
                           "width=800\nheight=600\nfullscreen=true\ndebug=false\nloadBinaries=true\n");
    const std::string shotPath = dir + "/shot.png";
    const testsupport::RunResult run = testsupport::runCommand(
        "ALSOFT_DRIVERS=null " + testsupport::gameBinary() + " --frames 10 --screenshot " + shotPath, dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("An OpenGl Error has occured!"), std::string::npos) << run.output;
    Image shot;
    ASSERT_TRUE(readImage(shotPath, shot)) << run.output;
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    expectHealthLinesInTheCorners(shot);
}

// F1 lays the help over a darkened picture and F1 takes it away; M mutes and unmutes; Escape
// closes an open help and only then quits. A screenshot shows the overlay.
TEST_F(Desktop, HelpOverlayMuteAndEscape)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Image plain;
    ASSERT_NO_FATAL_FAILURE(screenshot(plain));
    ASSERT_NO_FATAL_FAILURE(press("F1", ""));
    settle();
    Image help;
    ASSERT_NO_FATAL_FAILURE(screenshot(help));
    ASSERT_EQ(help.width, plain.width);
    EXPECT_LT(meanBrightness(help), 0.6 * meanBrightness(plain));
    const int white[3] = {255, 255, 255};
    // The help's lines: many white letter pixels over the dark backdrop, in the middle too.
    EXPECT_GT(countColour(help, help.width / 4, help.height / 4, help.width / 2, help.height / 2, white), 500);

    ASSERT_NO_FATAL_FAILURE(press("F1", ""));
    settle();
    Image closed;
    ASSERT_NO_FATAL_FAILURE(screenshot(closed));
    EXPECT_GT(meanBrightness(closed), 0.8 * meanBrightness(plain));

    ASSERT_NO_FATAL_FAILURE(press("m", "Sound off"));
    ASSERT_NO_FATAL_FAILURE(press("m", "Sound on"));

    // Escape with the help open closes it; the game goes on until the second Escape.
    ASSERT_NO_FATAL_FAILURE(press("F1", ""));
    settle();
    ASSERT_NO_FATAL_FAILURE(press("Escape", ""));
    settle();
    EXPECT_FALSE(game->exited()) << game->output();
    quit();
}

// F12 into a pictures folder that cannot be checked (a loop of links) says so in one line and the
// game goes on: it used to end with an uncaught exception, and the match with it.
TEST_F(Desktop, ScreenshotFailureIsOneLineAndPlayGoesOn)
{
    fs::create_symlink(dir + "/loop-b", dir + "/loop-a");
    fs::create_symlink(dir + "/loop-a", dir + "/loop-b");
    ASSERT_NO_FATAL_FAILURE(start(dir + "/loop-a"));
    ASSERT_NO_FATAL_FAILURE(press("F12", ""));
    const std::string line = "screenshot: " + dir + "/loop-a/quorvel-";
    for (int wait = 0; wait < 200 && game->output().find(line, at) == std::string::npos; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string output = game->output();
    const std::size_t found = output.find(line, at);
    ASSERT_NE(found, std::string::npos) << output;
    EXPECT_NE(output.find(": cannot be checked: ", found), std::string::npos) << output;
    EXPECT_EQ(output.find("Screenshot saved to", at), std::string::npos) << output;
    at = output.find('\n', found);
    EXPECT_FALSE(game->exited()) << output;
    ASSERT_NO_FATAL_FAILURE(press("p", "Game is paused"));
    quit();
}

// Another window taking the keyboard pauses the game as P does; getting it back does not
// continue by itself.
TEST_F(Desktop, LosingTheFocusPauses)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A second game's window takes the focus.
    const std::string other = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    testsupport::writeFile(other + "/Quorvel/config.txt", "width=320\nheight=200\nloadBinaries=true\n");
    {
        testsupport::BackgroundGame second(other, "XDG_CONFIG_HOME='" + other + "/config'", "--play");
        ASSERT_NE(second.waitForLine("------FINISHED INITIALIZATION------", 0, 120.0), std::string::npos)
            << second.output();
        const std::string secondWindow = second.windowId();
        ASSERT_FALSE(secondWindow.empty());
        ASSERT_EQ(testsupport::xdotool("windowfocus --sync " + secondWindow).exitCode, 0);
        at = game->waitForLine("Game is paused", at, 30.0);
        ASSERT_NE(at, std::string::npos) << game->output();
    }
    ASSERT_NO_FATAL_FAILURE(focus());
    settle();
    EXPECT_EQ(game->output().find("Game continues", at), std::string::npos) << game->output();
    ASSERT_NO_FATAL_FAILURE(press("p", "Game continues"));
    quit();
    fs::remove_all(other);
}

} // namespace
