// Start-up, the frame loop and shut-down, seen from inside and from outside the built game.
#include "Cube.h"
#include "Game.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Gl.h"
#include "Laserbeam.h"
#include "Options.h"
#include "Scene.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(Game, FrameRateTitle)
{
    const struct {
        double frameTime;
        const char* title;
    } cases[] = {
        {1.0 / 60.0, "Quorvel, FPS: 60"},
        {0.5, "Quorvel, FPS: 2"},
        {1.0 / 144.5, "Quorvel, FPS: 144.5"},
        {0.003, "Quorvel, FPS: 333.333"},
        {2.0, "Quorvel, FPS: 0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(frameRateTitle(c.frameTime), c.title);
    }
}

// A long frame (a stall, a window drag) steps the world by at most ten sub-steps of 1/60 s, and a
// cube in the armed beam is hurt for those 10/60 s only: a two-second frame must not knock out a
// cube that stood in the beam for a sixth of a second of the game. (Bullet answers a step with
// the sub-steps the frame time called for, 120 here, not with the ten it took.)
TEST(Game, LongFrameHurtsOnlyForTheSimulatedTime)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    testsupport::FakeClock clock;
    testsupport::FakeKeyboard keyboard;
    init();
    const auto frame = [&clock](double frameTime) {
        clock.advance(frameTime);
        update(frameTime);
    };
    while (GameLogic::getInstance()->getRoundTime() < 5.5)
        frame(0.25);
    Laserbeam* beam = nullptr;
    for (SceneObject* object : Scene::getInstance()->objects) {
        if (auto* found = dynamic_cast<Laserbeam*>(object))
            beam = found;
    }
    ASSERT_NE(beam, nullptr);
    ASSERT_TRUE(beam->active);

    // Into the beam, forgetting the contacts of the start.
    Cube* blue = GameState::getInstance()->allPlayers.at("Blue");
    btRigidBody* body = blue->getRigidBody();
    btTransform inBeam;
    inBeam.setIdentity();
    inBeam.setOrigin(btVector3(-6.0f, 0.605f, 5.5f));
    body->setWorldTransform(inBeam);
    GameState* state = GameState::getInstance();
    state->dynamicsWorld->updateSingleAabb(body);
    state->broadphase->getOverlappingPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(), state->dispatcher);
    frame(1.0 / 60.0);  // its step finds the contact
    frame(1.0 / 60.0);  // which hurts from here on
    const float before = blue->health;
    ASSERT_LT(before, 1.0f);

    frame(2.0);
    frame(1.0 / 60.0);
    EXPECT_NEAR(blue->health, before - 0.5f * (1.0f + 10.0f) / 60.0f, 1e-4f);
    EXPECT_EQ(state->activePlayers.count("Blue"), 1u);
}

// The game's loop and its frame benchmark end every frame through endFrame: a frame's OpenGL error
// must be reported once, with the game's own line, and must not follow into the next frame.
TEST(Game, EndFrameReportsTheFramesOpenGlErrorOnce)
{
    testsupport::ensureWindow();
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(0xFFFF);  // no such capability: GL_INVALID_ENUM
    testing::internal::CaptureStdout();
    const bool failed = endFrame();
    const bool failedAgain = endFrame();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(failedAgain);
    EXPECT_EQ(output, "An OpenGl Error has occured!\n");
}

TEST(Options, ParsesFramesAndScreenshot)
{
    const char* argv[] = {"quorvel", "--frames", "25", "--screenshot", "out.png"};
    Options options;
    std::string error;
    ASSERT_TRUE(parseOptions(5, argv, options, error)) << error;
    EXPECT_EQ(options.frames, 25);
    EXPECT_EQ(options.screenshot, "out.png");

    const char* none[] = {"quorvel"};
    Options plain;
    ASSERT_TRUE(parseOptions(1, none, plain, error));
    EXPECT_EQ(plain.frames, -1);
    EXPECT_TRUE(plain.screenshot.empty());
    EXPECT_FALSE(plain.seats.has_value()) << "without --seats the settings file decides";
    EXPECT_FALSE(plain.botLevel.has_value());
    EXPECT_TRUE(plain.record.empty());
    EXPECT_TRUE(plain.replay.empty());
    EXPECT_FALSE(plain.fixedStep);
}

// The seats and the computer's strength on the command line, each read as its own parser reads it.
TEST(Options, ParsesSeatsAndBotLevel)
{
    const char* argv[] = {"quorvel", "--seats", "hc-c", "--bot-level", "hard", "--frames", "3"};
    Options options;
    std::string error;
    ASSERT_TRUE(parseOptions(7, argv, options, error)) << error;
    ASSERT_TRUE(options.seats.has_value());
    EXPECT_EQ(*options.seats, (SeatKinds{SeatKind::person, SeatKind::computer, SeatKind::empty, SeatKind::computer}));
    ASSERT_TRUE(options.botLevel.has_value());
    EXPECT_EQ(*options.botLevel, BotLevel::hard);
    EXPECT_EQ(options.frames, 3);
}

// The replay options: a file each, and the fixed clock as a switch that takes no value.
TEST(Options, ParsesReplayOptions)
{
    const char* recording[] = {"quorvel", "--fixed-step", "--record", "match.replay", "--frames", "3"};
    Options options;
    std::string error;
    ASSERT_TRUE(parseOptions(6, recording, options, error)) << error;
    EXPECT_EQ(options.record, "match.replay");
    EXPECT_TRUE(options.fixedStep);
    EXPECT_EQ(options.frames, 3);

    const char* replaying[] = {"quorvel", "--replay", "match.replay"};
    Options replay;
    ASSERT_TRUE(parseOptions(3, replaying, replay, error)) << error;
    EXPECT_EQ(replay.replay, "match.replay");
    EXPECT_FALSE(replay.fixedStep);
}

// --arena takes an arena's name and the two words; whether the arena exists is checked once the
// data folder is known.
TEST(Options, ParsesArena)
{
    for (const char* value : {"ring", "no-such-arena", "random", "list"}) {
        SCOPED_TRACE(value);
        const char* argv[] = {"quorvel", "--arena", value, "--record", "a.replay"};
        Options options;
        std::string error;
        ASSERT_TRUE(parseOptions(5, argv, options, error)) << error;
        ASSERT_TRUE(options.arena.has_value());
        EXPECT_EQ(*options.arena, value);
    }
    const char* none[] = {"quorvel"};
    Options plain;
    std::string error;
    ASSERT_TRUE(parseOptions(1, none, plain, error));
    EXPECT_FALSE(plain.arena.has_value()) << "without --arena the settings decide";
}

TEST(Options, RejectsBadOptions)
{
    const std::vector<std::vector<const char*>> cases = {
        {"quorvel", "--frames"},
        {"quorvel", "--frames", "0"},
        {"quorvel", "--frames", "-3"},
        {"quorvel", "--frames", "12x"},
        {"quorvel", "--frames", ""},
        {"quorvel", "--frames", "99999999999999999999999"},
        {"quorvel", "--screenshot"},
        {"quorvel", "--screenshot", ""},
        {"quorvel", "--fullscreen"},
        {"quorvel", "frames", "3"},
        {"quorvel", "--seats"},
        {"quorvel", "--seats", "hhh"},
        {"quorvel", "--seats", "h---"},
        {"quorvel", "--seats", "hhhx"},
        {"quorvel", "--bot-level"},
        {"quorvel", "--bot-level", "expert"},
        {"quorvel", "--bot-level", "Hard"},
        {"quorvel", "--record"},
        {"quorvel", "--replay", ""},
        {"quorvel", "--fixed-step", "1"},
        {"quorvel", "--record", "a.replay", "--replay", "b.replay"},
        {"quorvel", "--arena"},
        {"quorvel", "--arena", ""},
        {"quorvel", "--arena", "Ring"},
        {"quorvel", "--arena", "../ring"},
        {"quorvel", "--arena", "ring", "--replay", "b.replay"},
        {"quorvel", "--host", "0"},
        {"quorvel", "--host", "65536"},
        {"quorvel", "--host", "port"},
        {"quorvel", "--join"},
        {"quorvel", "--join", "host:0"},
        {"quorvel", "--join", "[::1"},
        {"quorvel", "--join", "a", "--seats", "----"},
        {"quorvel", "--host", "--join", "a"},
        {"quorvel", "--join", "a", "--record", "a.replay"},
        {"quorvel", "--join", "a", "--replay", "a.replay"},
        {"quorvel", "--host", "--replay", "a.replay"},
        {"quorvel", "--host", "--menu"},
        {"quorvel", "--host", "--arena", "random"},
        {"quorvel", "--join", "a", "--arena", "random"},
    };
    for (const auto& argv : cases) {
        std::string joined;
        for (const char* word : argv)
            joined += std::string(word) + " ";
        SCOPED_TRACE(joined);
        Options options;
        std::string error;
        EXPECT_FALSE(parseOptions(static_cast<int>(argv.size()), argv.data(), options, error));
        EXPECT_FALSE(error.empty());
    }
}

// Lines of the output in the order they were printed, each checked to appear after the last.
void expectInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = output.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n--- output ---\n" << output;
        at = found + line.size();
    }
}

// Reads width and height from a PNG file's header.
bool pngSize(const std::string& path, unsigned& outWidth, unsigned& outHeight)
{
    const std::string png = testsupport::readFile(path);
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0)
        return false;
    auto word = [&](std::size_t at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) | (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) | unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    outWidth = word(16);
    outHeight = word(20);
    return true;
}

TEST(GameBinary, RunsFramesAndSavesScreenshot)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=640\nheight=360\nfullscreen=false\ndebug=false\nloadBinaries=true\n");
    const std::string shot = dir + "/shot.png";
    const testsupport::RunResult run =
        testsupport::runCommand(testsupport::gameBinary() + " --frames 5 --screenshot " + shot, dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectInOrder(run.output, {"------LOAD CONFIG------", "Width: 640", "Height: 360", "Fullscreen: false",
                               "DebugMode: false", "Load Binaries: true", "------FINISHED INITIALIZATION------",
                               "Screenshot saved to " + shot, "Bye, see you around!"});
    EXPECT_EQ(run.output.find("An OpenGl Error has occured!"), std::string::npos) << run.output;
    unsigned width = 0;
    unsigned height = 0;
    ASSERT_TRUE(pngSize(shot, width, height)) << "no PNG at " << shot;
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 360u);
    fs::remove_all(dir);
}

// The extra controller mappings are read at start-up: a bad line is reported in its one line and
// the game plays on, taking the good lines.
TEST(GameBinary, ControllerMappingFileWithABadLine)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=180\nfullscreen=false\ndebug=false\nloadBinaries=true\n");
    testsupport::writeFile(dir + "/Quorvel/gamecontrollerdb.txt",
                           "not a mapping\n"
                           "030000005e0400008e02000010010000,Test Pad,a:b0,b:b1,start:b7,leftx:a0,lefty:a1,"
                           "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,platform:Linux,\n");
    const testsupport::RunResult run = testsupport::runCommand(testsupport::gameBinary() + " --frames 3", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectInOrder(run.output, {"controller mappings: Quorvel/gamecontrollerdb.txt line 1: expected a GUID of 32 hex "
                               "digits, a name and the controls, at most 1023 characters; line ignored",
                               "Controller mappings: 1 lines from Quorvel/gamecontrollerdb.txt",
                               "------FINISHED INITIALIZATION------", "Bye, see you around!"});
    EXPECT_EQ(run.output.find("glfw: error"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

TEST(GameBinary, BadOptionPrintsUsageAndExits2)
{
    const testsupport::RunResult run = testsupport::runCommand(testsupport::gameBinary() + " --frames many", testsupport::sourceDir());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("usage: quorvel [--frames N] [--screenshot FILE.png] [--seats SPEC] [--bot-level easy|normal|hard] "
                              "[--record FILE | --replay FILE] [--fixed-step]\n"),
              std::string::npos)
        << run.output;
    // Nothing else starts: not even the settings file is read.
    EXPECT_EQ(run.output.find("------LOAD CONFIG------"), std::string::npos) << run.output;
}

// A bad seat spec on the command line is refused like any bad option, with the reason.
TEST(GameBinary, BadSeatsPrintUsageAndExit2)
{
    const testsupport::RunResult run =
        testsupport::runCommand(testsupport::gameBinary() + " --seats c---", testsupport::sourceDir());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("quorvel: --seats 'c---': at least two seats must be taken (h or c)\n" +
                              std::string(usageLine)),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("------LOAD CONFIG------"), std::string::npos) << run.output;
}

// Bad seats and strength in the settings file: each is echoed, gets one clear line, and the game
// plays with the default (four people: four cubes, no computer's line on the display).
TEST(GameBinary, BadSeatSettingsFallBackToTheDefault)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=640\nheight=360\nseats=h-\nbotLevel=expert\n");
    const testsupport::RunResult run = testsupport::runCommand(testsupport::gameBinary() + " --frames 3", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectInOrder(run.output,
                  {"Seats: h-", "Bot Level: expert",
                   "config: Quorvel/config.txt: seats=h-: expected four letters for Blue, Red, Green and Yellow, "
                   "each h (a person), c (the computer) or - (empty); playing hhhh",
                   "config: Quorvel/config.txt: botLevel=expert: expected easy, normal or hard; playing normal",
                   "------CREATING  OBJECTS------", "Blue", "Red", "Green", "Yellow", "Laser1",
                   "------FINISHED INITIALIZATION------", "Bye, see you around!"});
    fs::remove_all(dir);
}

// Seats from the settings file: the empty seats' cubes are never built; the command line wins
// over the file.
TEST(GameBinary, SeatsFromFileAndCommandLine)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=640\nheight=360\nseats=-h-c\nbotLevel=easy\n");
    const struct {
        const char* options;
        const char* cubes;  // the cube lines between the static pieces and the laser
    } cases[] = {
        {"", "Wall\nRed\nYellow\nLaser1\n"},
        {" --seats c-h-", "Wall\nBlue\nGreen\nLaser1\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.options);
        const testsupport::RunResult run =
            testsupport::runCommand(testsupport::gameBinary() + " --frames 3" + row.options, dir);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(row.cubes), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("config: "), std::string::npos) << run.output;
    }
    fs::remove_all(dir);
}

// The demo through the built game: with the computer in every seat, cubes drop out, rounds are
// won and the next round starts by itself, all told on the console. Computer players that stand
// still, or never push, never end a round.
TEST(GameBinary, DemoPlaysRoundsByItself)
{
    const std::string dir = testsupport::useScratchDataFolder();
    // A small window draws fast in software; the fixed step makes the 100 s of play the same on
    // every machine, however fast it draws.
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=180\n");
    const testsupport::RunResult run = testsupport::runCommand(
        "timeout 250 " + testsupport::gameBinary() + " --seats cccc --fixed-step --frames 6000", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    testsupport::expectRoundsPlayedByThemselves(run.output);
    fs::remove_all(dir);
}

// A normal end closes the sound device and its context: OpenAL Soft used to print
// "AL lib: (EE) alc_cleanup: 1 device not closed" after every "Bye", an error line at every quit.
// A plain run, a recorded match and its replay all end through the same shut-down.
TEST(GameBinary, NormalEndLeavesNoSoundDeviceOpen)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=200\nloadBinaries=true\n");
    const std::string recording = dir + "/short.replay";
    for (const std::string& arguments : {std::string("--frames 5"), "--frames 20 --seats cccc --record " + recording,
                                         "--replay " + recording}) {
        SCOPED_TRACE(arguments);
        const testsupport::RunResult run = testsupport::runCommand(
            "ALSOFT_DRIVERS=null " + testsupport::gameBinary() + " " + arguments, dir);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Bye, see you around!\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("alc_cleanup"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("AL lib: (EE)"), std::string::npos) << run.output;
    }
    fs::remove_all(dir);
}

// Without a display the window library cannot start; the game must say so and end with 255
// instead of waiting for a key that a script can never press.
TEST(GameBinary, FatalStartWithoutDisplayExits255WithoutWaiting)
{
    const testsupport::RunResult run =
        testsupport::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 " + testsupport::gameBinary() + " --frames 3", testsupport::sourceDir());
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_NE(run.output.find("Failed to init glfw\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Bye, see you around!"), std::string::npos) << run.output;
}

// --help and --version answer and stop before anything starts: no settings read, no window.
TEST(GameBinary, HelpAndVersionPrintAndExit0)
{
    const struct {
        const char* arguments;
        std::vector<std::string> lines;
    } cases[] = {
        {"--help", {usageLine, "  --frames N           stop after N frames through the normal shut-down",
                    "  --version            print the version and exit"}},
        {"-h", {usageLine}},
        {"--version", {"quorvel 1.0.0"}},
        {"--frames 3 --version", {"quorvel 1.0.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const testsupport::RunResult run =
            testsupport::runCommand("env -u DISPLAY " + testsupport::gameBinary() + " " + c.arguments, "/");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        expectInOrder(run.output, c.lines);
        EXPECT_EQ(run.output.find("------LOAD CONFIG------"), std::string::npos) << run.output;
    }
}

// The manual page and --help tell the same: every option --help lists is in the manual page's
// synopsis and options, and the exit statuses are the same. The page once missed --record,
// --replay, --fixed-step and status 3.
TEST(GameBinary, ManualPageAgreesWithHelp)
{
    const testsupport::RunResult run = testsupport::runCommand("env -u DISPLAY " + testsupport::gameBinary() + " --help", "/");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::set<std::string> helpOptions;
    std::set<std::string> helpStatuses;
    const std::regex optionLine(R"(^  (-{1,2}[a-z][a-z-]*)(?:, (-{1,2}[a-z][a-z-]*))?\b)");
    const std::regex number(R"(\b\d+\b)");
    const std::regex option(R"((?:^|[\s"\[])(-{1,2}[a-z][a-z-]*))");
    std::istringstream help(run.output);
    bool inStatus = false;
    for (std::string line; std::getline(help, line);) {
        std::smatch match;
        if (std::regex_search(line, match, optionLine)) {
            for (std::size_t group = 1; group < match.size(); ++group) {
                if (match[group].matched)
                    helpOptions.insert(match[group].str());
            }
        }
        if (line.rfind("Exit status:", 0) == 0)
            inStatus = true;
        else if (line.empty())
            inStatus = false;
        if (inStatus) {
            for (std::sregex_iterator it(line.begin(), line.end(), number), end; it != end; ++it)
                helpStatuses.insert(it->str());
        }
    }
    ASSERT_TRUE(helpOptions.count("--frames") && helpOptions.count("-h")) << run.output;
    ASSERT_TRUE(helpStatuses.count("0") && helpStatuses.count("255")) << run.output;

    std::set<std::string> synopsis;
    std::set<std::string> pageOptions;
    std::set<std::string> pageStatuses;
    std::istringstream page(testsupport::readFile(testsupport::sourceDir() + "/docs/quorvel.6"));
    std::string section;
    bool afterTp = false;
    for (std::string line; std::getline(page, line);) {
        for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at))
            line.replace(at, 2, "-");
        if (line.rfind(".SH ", 0) == 0) {
            section = line.substr(4);
            continue;
        }
        const bool markup = line.rfind(".", 0) == 0;
        if ((section == "SYNOPSIS" && markup) || (section == "OPTIONS" && afterTp)) {
            for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it)
                (section == "SYNOPSIS" ? synopsis : pageOptions).insert((*it)[1].str());
        }
        if (section == "EXIT STATUS") {
            for (std::sregex_iterator it(line.begin(), line.end(), number), end; it != end; ++it)
                pageStatuses.insert(it->str());
        }
        afterTp = line == ".TP";
    }
    EXPECT_EQ(pageOptions, helpOptions) << "the OPTIONS section of docs/quorvel.6";
    for (const std::string& name : helpOptions) {
        if (name.rfind("--", 0) == 0) {
            EXPECT_EQ(synopsis.count(name), 1u) << name << " missing from the SYNOPSIS of docs/quorvel.6";
        }
    }
    EXPECT_EQ(pageStatuses, helpStatuses) << "the EXIT STATUS section of docs/quorvel.6";
}

// Started from a folder without the data, the game finds it by itself; QUORVEL_DATA naming a
// folder without the data says so and the game goes on with the next place.
TEST(GameBinary, FindsItsDataFromAnyFolder)
{
    const struct {
        const char* environment;
        const char* line;
    } cases[] = {
        {"", "data: " QUORVEL_SOURCE_DIR "/Quorvel/"},
        {"QUORVEL_DATA=/nonexistent", "data: QUORVEL_DATA folder /nonexistent/ holds no game data, using " QUORVEL_SOURCE_DIR "/Quorvel/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const testsupport::RunResult run = testsupport::runCommand(
            std::string("ALSOFT_DRIVERS=null ") + c.environment + " " + testsupport::gameBinary() + " --frames 3", "/");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        expectInOrder(run.output, {c.line, "------LOAD CONFIG------", "------FINISHED INITIALIZATION------",
                                   "Bye, see you around!"});
    }
}

// A data folder whose mesh cache cannot be written (an installed game, read-only) still plays
// from the level import, after one line saying so, and leaves the cache as it was.
TEST(GameBinary, UnwritableCacheFolderPlaysFromTheImport)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::useRepositoryDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=200\nloadBinaries=false\n");
    // A file where the folder should be: not writable even for root.
    const std::string cache = dir + "/Quorvel/Meshfiles/protoBinaries";
    fs::remove_all(cache);
    testsupport::writeFile(cache, "");
    const testsupport::RunResult run =
        testsupport::runCommand("ALSOFT_DRIVERS=null " + testsupport::gameBinary() + " --frames 3", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectInOrder(run.output, {"mesh cache: Quorvel/Meshfiles/protoBinaries/ cannot be written, playing from the level import",
                               "------LOADING MESHES------", "------FINISHED INITIALIZATION------", "Bye, see you around!"});
    EXPECT_TRUE(fs::is_regular_file(cache));
    EXPECT_EQ(fs::file_size(cache), 0u);
    EXPECT_EQ(run.output.find("Error serializing the proto binary output!"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

// Installed into a staging folder the way `make install` installs, the game started from / finds
// the installed data beside its executable and plays; the desktop entry, the icon and the manual
// page are in their places. The executable carries no debugging information (it used to be
// installed with all of it, ten times its size), and without its installed data it does not
// fall back on the source tree it was built from.
TEST(GameBinary, InstalledGamePlaysFromAnyFolder)
{
    char pattern[] = "/tmp/quorvel-install-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string destdir = made;
    const std::string build = fs::path(testsupport::gameBinary()).parent_path().string();
    // What make install runs (printed, not run: the build itself is this test's).
    const testsupport::RunResult recipe = testsupport::runCommand(
        "make -n install BUILD='" + build + "' PREFIX=/usr DESTDIR='" + destdir + "'", testsupport::sourceDir());
    ASSERT_EQ(recipe.exitCode, 0) << recipe.output;
    const std::string installCommand = "DESTDIR=" + destdir + " cmake --install " + build + " --prefix /usr --strip";
    ASSERT_NE(recipe.output.find(installCommand + "\n"), std::string::npos) << recipe.output;
    const testsupport::RunResult install = testsupport::runCommand(installCommand, testsupport::sourceDir());
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const testsupport::RunResult sections =
        testsupport::runCommand("readelf -S --wide '" + destdir + "/usr/bin/quorvel'", "/");
    ASSERT_EQ(sections.exitCode, 0) << sections.output;
    EXPECT_NE(sections.output.find(".text"), std::string::npos) << sections.output;
    EXPECT_EQ(sections.output.find(".debug_"), std::string::npos) << sections.output;
    for (const char* file : {"usr/bin/quorvel", "usr/share/quorvel/config.txt", "usr/share/quorvel/Shaderfiles/text.frag",
                             "usr/share/quorvel/Meshfiles/protoBinaries/Platform.txt",
                             "usr/share/applications/quorvel.desktop", "usr/share/icons/hicolor/128x128/apps/quorvel.png",
                             "usr/share/man/man6/quorvel.6"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::is_regular_file(destdir + "/" + file));
    }
    const testsupport::RunResult run =
        testsupport::runCommand("ALSOFT_DRIVERS=null '" + destdir + "/usr/bin/quorvel' --frames 5", "/");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectInOrder(run.output, {"data: " + destdir + "/usr/share/quorvel/", "------LOAD CONFIG------",
                               "------FINISHED INITIALIZATION------", "Bye, see you around!"});
    EXPECT_EQ(run.output.find("An OpenGl Error has occured!"), std::string::npos) << run.output;

    fs::remove_all(destdir + "/usr/share/quorvel");
    const testsupport::RunResult alone =
        testsupport::runCommand("ALSOFT_DRIVERS=null '" + destdir + "/usr/bin/quorvel' --frames 5", "/");
    EXPECT_EQ(alone.exitCode, 255) << alone.output;
    EXPECT_NE(alone.output.find("No game data found (looked in Quorvel/, " + destdir + "/usr/share/quorvel/);"),
              std::string::npos)
        << alone.output;
    EXPECT_EQ(alone.output.find(QUORVEL_SOURCE_DIR), std::string::npos) << alone.output;
    fs::remove_all(destdir);
}

} // namespace

// The network options: --host takes an optional port, --join an address and lets a machine bring
// a single player (one person at Blue's keys unless --seats says otherwise).
TEST(Options, ReadsHostAndJoin)
{
    const struct {
        std::vector<const char*> argv;
        bool host;
        int hostPort;
        const char* join;
        int joinPort;
        const char* seats;
    } cases[] = {
        {{"quorvel", "--host"}, true, 26270, "", 0, ""},
        {{"quorvel", "--host", "27000", "--seats", "hc-c"}, true, 27000, "", 0, "hc-c"},
        {{"quorvel", "--host", "--frames", "5"}, true, 26270, "", 0, ""},
        {{"quorvel", "--join", "192.0.2.7"}, false, 26270, "192.0.2.7", 26270, "h---"},
        {{"quorvel", "--join", "game.example:9000", "--seats", "--c-"}, false, 26270, "game.example", 9000, "--c-"},
        {{"quorvel", "--host", "--record", "net.replay"}, true, 26270, "", 0, ""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const char* word : c.argv)
            joined += std::string(word) + " ";
        SCOPED_TRACE(joined);
        Options options;
        std::string error;
        ASSERT_TRUE(parseOptions(static_cast<int>(c.argv.size()), c.argv.data(), options, error)) << error;
        EXPECT_EQ(options.host, c.host);
        EXPECT_EQ(options.hostPort, c.hostPort);
        EXPECT_EQ(options.join.has_value(), *c.join != '\0');
        if (options.join) {
            EXPECT_EQ(options.join->host, c.join);
            EXPECT_EQ(options.join->port, c.joinPort);
        }
        EXPECT_EQ(options.seats ? seatsText(*options.seats) : "", c.seats);
    }
}
