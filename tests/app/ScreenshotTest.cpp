// F12's pictures: where they go (the environment, else the desktop's own setting), the full path
// the game prints, and folders that cannot take a picture, which must cost one line and no more.
#include "Screenshot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh temporary folder with a home and a config folder in it.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("quorvel-pictures-" + std::to_string(::getpid()));
        fs::remove_all(root);
        home = (root / "home").string();
        config = (root / "config").string();
        fs::create_directories(home + "/.config");
        fs::create_directories(config);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(root / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }

    fs::path root;
    std::string home;
    std::string config;
};

// The environment's folder first; without it the desktop's setting in user-dirs.dirs ("$HOME/..."
// or absolute, in quotes or not, the last line of the key winning); otherwise the working
// directory (""). A file that is no regular file is not read, so a pipe there cannot hang F12.
TEST_F(ScreenshotTest, PicturesFolderFollowsTheDesktop)
{
    const struct {
        const char* row;
        const char* environment;
        bool configHomeSet;
        std::function<void()> prepare;
        std::string expected;
    } cases[] = {
        {"the environment wins", "/env/pics", true,
         [&] { testsupport::writeFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"); }, "/env/pics"},
        {"an empty environment counts as unset", "", true,
         [&] { testsupport::writeFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"); },
         home + "/Bilder"},
        {"as xdg-user-dirs writes it", nullptr, true,
         [&] {
             testsupport::writeFile(config + "/user-dirs.dirs",
                                    "# This file is written by xdg-user-dirs-update\n"
                                    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                    "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
                                    "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
         },
         home + "/Pictures"},
        {"an absolute folder, Windows line ends", nullptr, true,
         [&] { testsupport::writeFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/my pics\"\r\n"); },
         "/srv/my pics"},
        {"the home itself", nullptr, true,
         [&] { testsupport::writeFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n"); }, home + "/"},
        {"the last line of the key wins", nullptr, true,
         [&] {
             testsupport::writeFile(config + "/user-dirs.dirs",
                                    "XDG_PICTURES_DIR=\"$HOME/Old\"\n  XDG_PICTURES_DIR=$HOME/New\n");
         },
         home + "/New"},
        {"without XDG_CONFIG_HOME: ~/.config", nullptr, false,
         [&] { testsupport::writeFile(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n"); },
         home + "/Fotos"},
        {"a relative folder is no setting", nullptr, true,
         [&] { testsupport::writeFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"Pictures\"\n"); }, ""},
        {"a commented line is no setting", nullptr, true,
         [&] { testsupport::writeFile(config + "/user-dirs.dirs", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"); }, ""},
        {"no file: the working directory", nullptr, true, [] {}, ""},
        {"a pipe is not read", nullptr, true,
         [&] { ASSERT_EQ(::mkfifo((config + "/user-dirs.dirs").c_str(), 0600), 0); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        fs::remove(config + "/user-dirs.dirs");
        fs::remove(home + "/.config/user-dirs.dirs");
        c.prepare();
        EXPECT_EQ(picturesFolder(c.environment, c.configHomeSet ? config.c_str() : nullptr, home.c_str()), c.expected);
    }
}

// A picture that cannot be saved costs one line naming the file, and the game goes on: a folder
// that cannot even be checked (a loop of links, a name too long, no permission) used to throw
// out of the frame loop and end the game. A saved picture is announced with its full path.
TEST_F(ScreenshotTest, EveryFailureIsOneLine)
{
    testsupport::ensureWindow();
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
    const std::time_t moment = 1700000000;
    const std::string name = screenshotName(moment, "");
    const struct {
        const char* row;
        std::function<std::string()> folder;  // prepares the folder and gives XDG_PICTURES_DIR
        bool rootPasses;                       // root may write where others may not
    } cases[] = {
        {"a loop of links", [&] {
             fs::create_symlink(root / "loop-b", root / "loop-a");
             fs::create_symlink(root / "loop-a", root / "loop-b");
             return (root / "loop-a").string();
         }, false},
        {"a path beyond the system's limit", [&] { return root.string() + "/" + std::string(5000, 'p'); }, false},
        {"a name beyond the system's limit", [&] { return root.string() + "/" + std::string(300, 'p'); }, false},
        {"a folder without permission", [&] {
             fs::create_directories(root / "locked");
             fs::permissions(root / "locked", fs::perms::none);
             return (root / "locked" / "inner").string();
         }, true},
        {"a missing folder", [&] { return (root / "missing").string(); }, false},
        {"a file where the folder should be", [&] {
             testsupport::writeFile((root / "file").string(), "x");
             return (root / "file").string();
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.rootPasses && ::geteuid() == 0)
            continue;
        setenv("XDG_PICTURES_DIR", c.folder().c_str(), 1);
        testing::internal::CaptureStdout();
        std::string saved = "not called";
        EXPECT_NO_THROW(saved = savePicturesScreenshot(64, 32, moment));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(saved, "");
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
        EXPECT_EQ(output.rfind("screenshot: ", 0), 0u) << output;
        EXPECT_NE(output.find(name), std::string::npos) << output;
    }

    // Saved: the full path, whatever the working directory; a second picture of the same second
    // gets its own name.
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    fs::create_directories(root / "pics");
    setenv("XDG_PICTURES_DIR", "pics", 1);
    for (const std::string& expected : {(root / "pics" / name).string(), (root / "pics").string() + "/" +
                                                                            name.substr(0, name.size() - 4) + "-2.png"}) {
        testing::internal::CaptureStdout();
        const std::string saved = savePicturesScreenshot(64, 32, moment);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Screenshot saved to " + expected + "\n");
        EXPECT_EQ(saved, expected);
        EXPECT_TRUE(fs::is_regular_file(expected));
    }
    // Without any setting: the working directory, printed in full.
    unsetenv("XDG_PICTURES_DIR");
    testing::internal::CaptureStdout();
    savePicturesScreenshot(64, 32, moment);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Screenshot saved to " + (root / name).string() + "\n");
    fs::current_path(previous);
}

} // namespace
