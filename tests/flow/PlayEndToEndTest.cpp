// The built game driven from outside by real key presses on the virtual display: the keyboard
// commands and the seats changing hands print their lines in order, and Escape ends the game
// cleanly.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game running in the background in its own scratch data folder, its standard output and
// error going to a file. Killed if it is still running when the test ends.
class RunningGame {
public:
    explicit RunningGame(const std::string& folder) : dir(folder)
    {
        // The subshell records the game's process id, waits for it and keeps its exit status.
        const std::string start = "(ALSOFT_DRIVERS=null '" + testsupport::gameBinary() +
                                  "' > out.txt 2>&1 < /dev/null & echo $! > pid.txt; wait $!; echo $? > rc.txt)"
                                  " > /dev/null 2>&1 &";
        testsupport::runCommand(start, dir);
    }

    ~RunningGame()
    {
        if (!exited()) {
            const std::string pid = testsupport::readFile(dir + "/pid.txt");
            if (!pid.empty())
                ::kill(std::stoi(pid), SIGKILL);
        }
    }

    std::string output() const { return testsupport::readFile(dir + "/out.txt"); }
    bool exited() const { return fs::exists(dir + "/rc.txt") && !testsupport::readFile(dir + "/rc.txt").empty(); }
    int exitCode() const { return std::stoi(testsupport::readFile(dir + "/rc.txt")); }

    // Waits until `line` (a whole line) appears in the output at or after `from`; returns the
    // position after it, or npos after `seconds`.
    std::size_t waitForLine(const std::string& line, std::size_t from, double seconds) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = output();
            std::size_t at = from;
            while ((at = text.find(line + "\n", at)) != std::string::npos) {
                if (at == 0 || text[at - 1] == '\n')
                    return at + line.size() + 1;
                ++at;
            }
            if (exited())
                return std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string::npos;
    }

    bool waitForExit(double seconds) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (exited())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string dir;
};

// Runs an xdotool command line on the virtual display.
testsupport::RunResult xdotool(const std::string& arguments)
{
    return testsupport::runCommand("timeout 20 xdotool " + arguments, testsupport::sourceDir());
}

TEST(PlayEndToEnd, KeyboardCommandsThroughRealKeyPresses)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    // A small window draws fast in software; importing the level needs no mesh cache.
    testsupport::writeFile(dir + "/Quorvel/config.txt",
                           "width=640\nheight=360\nfullscreen=false\ndebug=false\nloadBinaries=false\n");
    RunningGame game(dir);
    std::size_t at = game.waitForLine("------FINISHED INITIALIZATION------", 0, 120.0);
    ASSERT_NE(at, std::string::npos) << game.output();

    // Found by its process, not its title: any other window on the display is titled alike.
    std::string pid = testsupport::readFile(dir + "/pid.txt");
    pid = pid.substr(0, pid.find('\n'));
    const testsupport::RunResult search = xdotool("search --sync --onlyvisible --pid " + pid);
    ASSERT_EQ(search.exitCode, 0) << search.output;
    const std::string windowId = search.output.substr(0, search.output.find('\n'));
    const testsupport::RunResult focus = xdotool("windowfocus --sync " + windowId);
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
        const testsupport::RunResult keys =
            xdotool(std::string("keydown ") + press.key + " sleep 0.2 keyup " + press.key);
        ASSERT_EQ(keys.exitCode, 0) << keys.output;
        at = game.waitForLine(press.line, at, 30.0);
        ASSERT_NE(at, std::string::npos) << game.output();
    }

    const testsupport::RunResult escape = xdotool("keydown Escape sleep 0.2 keyup Escape");
    ASSERT_EQ(escape.exitCode, 0) << escape.output;
    ASSERT_TRUE(game.waitForExit(30.0)) << game.output();
    EXPECT_EQ(game.exitCode(), 0) << game.output();
    EXPECT_NE(game.waitForLine("Bye, see you around!", at, 1.0), std::string::npos) << game.output();
    fs::remove_all(dir);
}

} // namespace
