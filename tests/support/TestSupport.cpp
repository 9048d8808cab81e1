// Shared test support on real parts.
#include "TestSupport.h"

#include <IL/il.h>

#include "Game.h"
#include "GameState.h"
#include "Gl.h"
#include "Platform.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>
#include <unistd.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace testsupport {

std::string sourceDir()
{
    return QUORVEL_SOURCE_DIR;
}

std::string gameBinary()
{
    return QUORVEL_BINARY;
}

void ensureWindow()
{
    if (window)
        return;
    GameState::getInstance();
    // A virtual display started without -noreset resets whenever its last client leaves and
    // refuses connections meanwhile (make test starts it with -noreset); a test run by hand on
    // such a display waits a little and tries again before the game's start-up judges it missing.
    for (int attempt = 0; attempt < 20 && glfwInit() != GLFW_TRUE; ++attempt)
        usleep(250 * 1000);
    initGlfw();
    // Tests never need the window on screen in front of anything; keep it visible so that the
    // virtual display gives it a real framebuffer.
    openWindow();
    initGlew();
}

SceneTarget::SceneTarget(int width, int height)
{
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, width, height);
}

SceneTarget::~SceneTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, renderbuffers);
}

namespace {

// Scratch folders are removed when the process that made them ends normally; a death-test child
// leaves through exit() without them being its own.
std::vector<std::string>& scratchFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

pid_t scratchOwner = 0;

void removeScratchFolders()
{
    if (getpid() != scratchOwner)
        return;
    std::error_code ignored;
    for (const std::string& folder : scratchFolders())
        fs::remove_all(folder, ignored);
}

} // namespace

std::string useScratchDataFolder()
{
    char pattern[] = "/tmp/quorvel-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        throw std::runtime_error("cannot make a temporary directory");
    if (scratchOwner == 0) {
        scratchOwner = getpid();
        scratchFolders();  // built before the exit handler is registered, so it outlives it
        std::atexit(removeScratchFolders);
    }
    if (getpid() == scratchOwner)
        scratchFolders().push_back(dir);
    fs::copy(fs::path(sourceDir()) / "Quorvel", fs::path(dir) / "Quorvel", fs::copy_options::recursive);
    fs::current_path(dir);
    return dir;
}

void useRepositoryDataFolder()
{
    fs::current_path(sourceDir());
}

void expectRoundsPlayedByThemselves(const std::string& output)
{
    const std::size_t won = output.find(" wins the round\n");
    ASSERT_NE(won, std::string::npos) << output;
    EXPECT_LT(output.find(" is out\n"), won) << output;
    EXPECT_NE(output.find("New Round\n", won), std::string::npos) << output;
    EXPECT_EQ(output.find("An OpenGl Error has occured!"), std::string::npos) << output;
}

const std::vector<std::string>& shippedArenas()
{
    static const std::vector<std::string> names = {"bridge", "ring", "square", "terraces"};
    return names;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void writeFile(const std::string& path, const std::string& contents)
{
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
}

RunResult runCommand(const std::string& command, const std::string& directory)
{
    RunResult result;
    const std::string full = "cd '" + directory + "' && " + command + " < /dev/null 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), count);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string machineFolder()
{
    const std::string dir = useScratchDataFolder();
    useRepositoryDataFolder();
    writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=180\nfullscreen=false\ndebug=false\nloadBinaries=true\n");
    fs::create_directories(dir + "/config");
    return dir;
}

std::unique_ptr<BackgroundGame> startMachine(const std::string& arguments)
{
    const std::string dir = machineFolder();
    return std::make_unique<BackgroundGame>(dir, "XDG_CONFIG_HOME='" + dir + "/config'", arguments);
}

BackgroundGame::BackgroundGame(const std::string& folder, const std::string& environment, const std::string& arguments)
    : dir(folder)
{
    // The subshell records the game's process id, waits for it and keeps its exit status.
    const std::string start = "(ALSOFT_DRIVERS=null " + environment + " '" + gameBinary() + "' " + arguments +
                              " > out.txt 2>&1 < /dev/null & echo $! > pid.txt; wait $!; echo $? > rc.txt)"
                              " > /dev/null 2>&1 &";
    runCommand(start, dir);
}

BackgroundGame::~BackgroundGame()
{
    if (!exited()) {
        const std::string pid = readFile(dir + "/pid.txt");
        if (!pid.empty())
            ::kill(std::stoi(pid), SIGKILL);
        waitForExit(10.0);
    }
}

std::string BackgroundGame::output() const
{
    return readFile(dir + "/out.txt");
}

bool BackgroundGame::exited() const
{
    return fs::exists(dir + "/rc.txt") && !readFile(dir + "/rc.txt").empty();
}

int BackgroundGame::exitCode() const
{
    return std::stoi(readFile(dir + "/rc.txt"));
}

std::size_t BackgroundGame::waitForLine(const std::string& line, std::size_t from, double seconds) const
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

bool BackgroundGame::waitForExit(double seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (exited())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string BackgroundGame::windowId() const
{
    std::string pid = readFile(dir + "/pid.txt");
    pid = pid.substr(0, pid.find('\n'));
    const RunResult search = xdotool("search --sync --onlyvisible --pid " + pid);
    if (search.exitCode != 0)
        return "";
    return search.output.substr(0, search.output.find('\n'));
}

bool readImage(const std::string& path, Image& outImage)
{
    ilInit();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    const bool loaded = ilLoadImage(path.c_str()) && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
    if (loaded) {
        outImage.width = ilGetInteger(IL_IMAGE_WIDTH);
        outImage.height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        outImage.rgb.assign(data, data + static_cast<std::size_t>(outImage.width) * outImage.height * 3);
    }
    ilDeleteImages(1, &name);
    ilShutDown();
    return loaded;
}

RunResult xdotool(const std::string& arguments)
{
    return runCommand("timeout 20 xdotool " + arguments, sourceDir());
}

RunResult pressKey(const std::string& key)
{
    // The game reads a key's state once a frame: a press and release that both fall between two
    // reads of a slow (loaded or sanitizer) frame are never seen, and neither is a release that
    // the next press of the same key follows within one frame (the second F3 of a pair was lost
    // that way). So the key is held, then left up, long enough for a slow frame to see each.
    return xdotool("keydown " + key + " sleep 0.4 keyup " + key + " sleep 0.4");
}

FakeKeyboard::FakeKeyboard()
{
    setKeyReader([this](int key) { return held.count(key) ? GLFW_PRESS : GLFW_RELEASE; });
}

FakeKeyboard::~FakeKeyboard()
{
    setKeyReader(nullptr);
}

void FakeKeyboard::press(int key)
{
    held.insert(key);
}

void FakeKeyboard::release(int key)
{
    held.erase(key);
}

void FakeKeyboard::releaseAll()
{
    held.clear();
}

FakeGamepads::FakeGamepads() : slots(gamepadSlotCount)
{
    setGamepadReader([this](int slot) { return slots.at(slot); });
}

FakeGamepads::~FakeGamepads()
{
    setGamepadReader(nullptr);
}

void FakeGamepads::plug(int slot, const std::string& name)
{
    GamepadReading& reading = slots.at(slot);
    const unsigned int connection = reading.connection + 1;
    reading = GamepadReading{};
    reading.present = true;
    reading.isGamepad = true;
    reading.connection = connection;
    reading.name = name;
    reading.guid = "03000000de280000ff11000001000000";
}

void FakeGamepads::plugUnmapped(int slot, const std::string& name, const std::string& guid)
{
    plug(slot, name);
    slots.at(slot).isGamepad = false;
    slots.at(slot).guid = guid;
}

void FakeGamepads::unplug(int slot)
{
    const unsigned int connection = slots.at(slot).connection;
    slots.at(slot) = GamepadReading{};
    slots.at(slot).connection = connection;
}

void FakeGamepads::unplugAll()
{
    for (int slot = 0; slot < gamepadSlotCount; ++slot)
        unplug(slot);
}

void FakeGamepads::setStick(int slot, float x, float y)
{
    slots.at(slot).state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = x;
    slots.at(slot).state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = y;
}

void FakeGamepads::setButton(int slot, int button, bool down)
{
    slots.at(slot).state.buttons[button] = down ? GLFW_PRESS : GLFW_RELEASE;
}

FakeClock::FakeClock(double start) : now(start)
{
    setClockReader([this] { return now; });
}

FakeClock::~FakeClock()
{
    setClockReader(nullptr);
}

void FakeClock::advance(double seconds)
{
    now += seconds;
}

void redirectStdoutToStderr()
{
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // A fatal path waits for a key only on a terminal; a test's child must never wait.
    if (std::FILE* devNull = std::freopen("/dev/null", "r", stdin))
        (void)devNull;
}

} // namespace testsupport
