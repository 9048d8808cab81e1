// Shared test support: real window and GL context on the virtual display, scratch copies of the
// data folder, the keyboard and clock seams, and helpers for fatal paths and console output.
#pragma once

#include "Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// The repository root (where the data folder "Quorvel/" lives) and the built game.
std::string sourceDir();
std::string gameBinary();

// Opens the game's window (GameState width x height, 1280 x 720 unless a test set others before)
// with its OpenGL context and entry points, once per process.
void ensureWindow();

// An off-screen colour and depth target of the given size, bound for drawing and reading while it
// lives (the window is bound again afterwards). The game draws its objects into such a target; the
// window itself holds colour only, so a test that draws solids with the depth test draws here.
class SceneTarget {
public:
    SceneTarget(int width, int height);
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

private:
    unsigned int framebuffer = 0;
    unsigned int renderbuffers[2] = {0, 0};
};

// Makes a fresh copy of the repository's data folder in a new temporary directory and makes that
// directory the working directory; returns its path. Tests that write data files use it. The
// folder is removed when the test process ends.
std::string useScratchDataFolder();

// Back to the repository root as the working directory.
void useRepositoryDataFolder();

// What the console of a game of computer players shows when its rounds play by themselves:
// cubes drop out, one wins, the next round starts, and no frame had a GL error.
void expectRoundsPlayedByThemselves(const std::string& output);

// The arenas shipped beside today's level, in name order, as a test expects to find them.
const std::vector<std::string>& shippedArenas();

// Reads a whole file; writes a whole file (creating parent folders).
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

// A picture read from a PNG file: 8-bit RGB, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Reads a PNG file (a screenshot) through DevIL; false when it cannot be read.
bool readImage(const std::string& path, Image& outImage);

// Result of running a program with standard input closed.
struct RunResult {
    int exitCode = -1;    // exit status as the shell sees it
    std::string output;   // standard output and standard error, interleaved
};

// Runs a shell command (standard input from /dev/null) in the given directory.
RunResult runCommand(const std::string& command, const std::string& directory);

// The built game running in the background with the folder as working directory, standard
// output and error going to "out.txt" there; killed if still running when the object goes.
// `environment` is put before the command ("NAME=value ..."), `arguments` after it.
class BackgroundGame {
public:
    BackgroundGame(const std::string& folder, const std::string& environment = "", const std::string& arguments = "");
    ~BackgroundGame();

    std::string output() const;
    bool exited() const;
    int exitCode() const;
    // Waits until `line` (a whole line) appears in the output at or after `from`; returns the
    // position after it, or npos after `seconds` or once the game has ended without it.
    std::size_t waitForLine(const std::string& line, std::size_t from, double seconds) const;
    bool waitForExit(double seconds) const;
    // The game's window on the display (found by process id); empty when none shows.
    std::string windowId() const;

    std::string dir;
};

// Another machine for a network match: a scratch copy of the data folder with a small window
// (320 x 180) and an empty settings folder config/ beside it. The working directory stays the
// repository's. Returns the folder.
std::string machineFolder();
// The built game in its own machine's folder, its settings kept there.
std::unique_ptr<BackgroundGame> startMachine(const std::string& arguments);

// Runs an xdotool command line on the display (at most 20 seconds).
RunResult xdotool(const std::string& arguments);

// Holds the key (an X key name) long enough for a slow frame to see it, then releases it and
// leaves it up as long, so that a press of the same key right after is seen as a new one.
RunResult pressKey(const std::string& key);

// Simulated keyboard: keys in the set are held. Installs itself as the key reader while alive.
class FakeKeyboard {
public:
    FakeKeyboard();
    ~FakeKeyboard();
    void press(int key);
    void release(int key);
    void releaseAll();
    std::set<int> held;
};

// Simulated game controllers, one per slot of the window library: plugged in, unplugged, sticks
// and buttons. Installs itself as the controller reader while alive; none is plugged in at first.
class FakeGamepads {
public:
    FakeGamepads();
    ~FakeGamepads();
    // A controller with a mapping appears in the slot, centred and released; a new connection
    // even if one was there.
    void plug(int slot, const std::string& name);
    // A joystick the window library has no mapping for appears in the slot.
    void plugUnmapped(int slot, const std::string& name, const std::string& guid);
    void unplug(int slot);
    void unplugAll();
    void setStick(int slot, float x, float y);         // the left stick; y grows downwards
    void setButton(int slot, int button, bool down);   // GLFW_GAMEPAD_BUTTON_... held or not
    std::vector<GamepadReading> slots;
};

// Simulated clock: time stands still until advanced. Installs itself while alive.
class FakeClock {
public:
    explicit FakeClock(double start = 100.0);
    ~FakeClock();
    void advance(double seconds);
    double now;
};

} // namespace testsupport

// Runs the statement in a child process and expects it to end with exit status 255 (the game's
// fatal exit) after printing `message` (a regular expression) on standard output.
#define EXPECT_FATAL(statement, message)                                                          \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            ::testsupport::redirectStdoutToStderr();                                               \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(255), message)

namespace testsupport {
// Used by EXPECT_FATAL: death tests read standard error, the game writes to standard output.
void redirectStdoutToStderr();
} // namespace testsupport
