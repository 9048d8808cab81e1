// Recording and replaying through the real game: the reference replays play exactly as recorded
// at any window size, a match recorded inside the game's code replays in a fresh game and inside
// the game's code again, and a replay that does not fit the level or the rules is caught.
#include "Game.h"
#include "Gl.h"
#include "Options.h"
#include "Platform.h"
#include "ReplayFile.h"
#include "Seats.h"
#include "MeshInfoProto.pb.h"
#include "ReplayProto.pb.h"
#include "ReplayScripts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch data folder whose settings open a window of the given size; returns its path.
std::string scratchFolder(int width, int height)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=" + std::to_string(width) + "\nheight=" +
                                                            std::to_string(height) +
                                                            "\nfullscreen=false\ndebug=false\nloadBinaries=true\n");
    return dir;
}

testsupport::RunResult runGameBinary(const std::string& arguments, const std::string& dir)
{
    return testsupport::runCommand("ALSOFT_DRIVERS=null " + testsupport::gameBinary() + " " + arguments, dir);
}

std::string referenceFile()
{
    return testsupport::sourceDir() + "/" + replayscripts::referencePath(replayscripts::everyKeyReference());
}

// The regression oracle: the committed reference, which uses every command key and steers every
// cube, plays to its end with every world digest matching, at two window sizes. Guards any change
// to the physics or the rules that was not recorded again on purpose, and drawing that changes
// the world.
TEST(Replay, ReferenceMatchesAtTwoWindowSizes)
{
    const int frames = replayscripts::everyKeyReference().frames;
    for (const auto& size : {std::pair<int, int>{320, 180}, std::pair<int, int>{800, 450}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const std::string dir = scratchFolder(size.first, size.second);
        const testsupport::RunResult run = runGameBinary("--replay " + referenceFile() + " --fixed-step", dir);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("\nReplay matched " + std::to_string(frames) + " frames\nBye, see you around!\n"),
                  std::string::npos)
            << run.output;
        fs::remove_all(dir);
    }
}

// A match recorded by the game's own code in this test's process (scripted keys, fixed clock)
// replays in a fresh game and again inside the game's code, and is byte for byte the committed
// reference (but for the build that recorded it): recording repeats exactly from run to run. Guards inputs that are read but not
// recorded, and a clock or generator that is not seeded from the file.
TEST(Replay, RecordedInProcessReplaysInFreshGameAndInProcess)
{
    const replayscripts::Reference& reference = replayscripts::everyKeyReference();
    const std::string dir = scratchFolder(320, 180);
    const std::string path = dir + "/recorded.replay";
    const std::string matched = "Replay matched " + std::to_string(reference.frames) + " frames";

    // The game runs once per process: each run inside the game's code gets a child of its own.
    EXPECT_EXIT(
        {
            testsupport::redirectStdoutToStderr();
            std::exit(replayscripts::recordReference(reference, path));
        },
        ::testing::ExitedWithCode(0), "Replay saved to " + path);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".part"));

    const testsupport::RunResult fresh = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(fresh.exitCode, 0) << fresh.output;
    EXPECT_NE(fresh.output.find(matched + "\n"), std::string::npos) << fresh.output;

    EXPECT_EXIT(
        {
            testsupport::redirectStdoutToStderr();
            Options options;
            options.replay = path;
            options.fixedStep = true;
            std::exit(runGame(options));
        },
        ::testing::ExitedWithCode(0), matched);

    // Byte for byte but for the build that recorded it: the game's version and the compiler name
    // the build, not the match.
    proto::ReplayFile recorded;
    proto::ReplayFile committed;
    ASSERT_TRUE(recorded.ParseFromString(testsupport::readFile(path)));
    ASSERT_TRUE(committed.ParseFromString(testsupport::readFile(referenceFile())));
    EXPECT_EQ(recorded.start().build().gameversion(), thisBuild().gameVersion);
    recorded.mutable_start()->clear_build();
    committed.mutable_start()->clear_build();
    EXPECT_EQ(recorded.SerializeAsString(), committed.SerializeAsString())
        << "the same script recorded twice differs; record the references again if a rule changed on purpose";
    fs::remove_all(dir);
}

// The built game records a standing match that --frames ends: every frame's clock is exactly
// n/60 s, digests lie at frames 60 and 120 and in the end, the build is this one, and the fresh
// replay matches. Guards the fixed clock, the frame limit as a normal end and the end's digest.
TEST(Replay, GameBinaryRecordsFixedClockAndReplays)
{
    const std::string dir = scratchFolder(320, 180);
    const std::string path = dir + "/short.replay";
    const testsupport::RunResult record = runGameBinary("--record " + path + " --fixed-step --frames 130", dir);
    ASSERT_EQ(record.exitCode, 0) << record.output;
    EXPECT_NE(record.output.find("Replay saved to " + path + "\nBye, see you around!\n"), std::string::npos)
        << record.output;

    Replay replay;
    std::string error;
    ASSERT_TRUE(readReplayFile(path, replay, error)) << error;
    EXPECT_EQ(replay.start.players, (std::vector<std::string>{"Blue", "Green", "Red", "Yellow"}));
    EXPECT_EQ(replay.start.startClock, 0.0);
    ASSERT_EQ(replay.frames.size(), 130u);
    for (std::size_t i = 0; i < replay.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(replay.frames[i].clock, static_cast<double>(i + 1) * (1.0 / 60.0));
        EXPECT_EQ(replay.frames[i].hasDigest, i + 1 == 60 || i + 1 == 120);
    }
    EXPECT_EQ(replay.start.build, thisBuild());

    const testsupport::RunResult run = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Replay matched 130 frames\n"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

// One steering value changed in the file (frame 290, Blue driving off the left edge) makes the
// world differ from the recording: the replay names the first digest after it, frame 300, and
// exits with 3.
// Guards a replay that checks nothing, or checks too late. The build is the same, so nothing is
// said about it.
TEST(Replay, ChangedSteeringDivergesAtTheNextDigest)
{
    const std::string dir = scratchFolder(320, 180);
    proto::ReplayFile message;
    ASSERT_TRUE(message.ParseFromString(testsupport::readFile(referenceFile())));
    proto::ReplayFrame* frame = message.mutable_frames(289);
    // Blue's x steering (Blue is the first player): to the other side.
    ASSERT_EQ(message.start().players(0), "Blue");
    ASSERT_EQ(frame->steering(0), -1.0f);
    frame->set_steering(0, 1.0f);
    const std::string path = dir + "/changed.replay";
    testsupport::writeFile(path, message.SerializeAsString());

    const testsupport::RunResult run = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("\nReplay diverged at frame 300\nBye, see you around!\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Replay matched"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

// Escape on the real keyboard still ends a replay, although every other key comes from the file:
// after the frame it is read in, with its own line and status 0. Guards a replay a person cannot
// leave.
TEST(Replay, EscapeStillQuitsAReplay)
{
    const std::string dir = scratchFolder(320, 180);
    const std::string reference = referenceFile();
    const int frames = replayscripts::everyKeyReference().frames;
    EXPECT_EXIT(
        {
            testsupport::redirectStdoutToStderr();
            setKeyReader([](int key) { return key == GLFW_KEY_ESCAPE ? GLFW_PRESS : GLFW_RELEASE; });
            Options options;
            options.replay = reference;
            options.fixedStep = true;
            std::exit(runGame(options));
        },
        ::testing::ExitedWithCode(0), "Replay stopped after 1 of " + std::to_string(frames) + " frames");
    fs::remove_all(dir);
}

// A replay of a level whose data changed (one byte of one mesh cache file) is refused with its
// one line and status 255 once the level is loaded, before the window opens: the same inputs on
// another level would play another match.
TEST(Replay, EditedLevelIsRefusedBeforeTheWindowOpens)
{
    const std::string dir = scratchFolder(320, 180);
    const std::string mesh = dir + "/Quorvel/Meshfiles/protoBinaries/Platform.txt";
    std::string bytes = testsupport::readFile(mesh);
    ASSERT_GT(bytes.size(), 100u);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
    testsupport::writeFile(mesh, bytes);

    const testsupport::RunResult run = runGameBinary("--replay " + referenceFile(), dir);
    EXPECT_EQ(run.exitCode, 255) << run.output;
    const std::string line = "\n------14 MESHES LOADED------\nreplay: " + referenceFile() +
                             ": recorded on another level (the mesh cache differs)\n";
    EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), line.size())), line) << run.output;
    EXPECT_EQ(run.output.find("FINISHED INITIALIZATION"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

// Every arena's reference replay (four computer players, rounds started anew, and with "random"
// the level built again in another arena each round) plays to its end with every digest matching.
TEST(Replay, EveryArenaReferenceMatches)
{
    const std::string dir = scratchFolder(320, 180);
    for (const replayscripts::Reference& reference : replayscripts::arenaReferences()) {
        SCOPED_TRACE(reference.name);
        const std::string file = testsupport::sourceDir() + "/" + replayscripts::referencePath(reference);
        proto::ReplayFile message;
        ASSERT_TRUE(message.ParseFromString(testsupport::readFile(file))) << "record it with make replays";
        EXPECT_EQ(message.start().arena(), reference.arena);
        const testsupport::RunResult run = runGameBinary("--replay " + file + " --fixed-step", dir);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("\nReplay matched " + std::to_string(reference.frames) + " frames\n"), std::string::npos)
            << run.output;
    }
    fs::remove_all(dir);
}

// A replay recorded in an arena whose data changed since (a further piece's cache file, or the
// texture arena.txt gives a piece), or in an arena this game does not have, is refused with one
// line and status 255 before the window opens.
TEST(Replay, ArenaThatDiffersIsRefused)
{
    const std::string file = testsupport::sourceDir() + "/tests/replay/reference/arena-bridge.replay";
    const std::string folder = "/Quorvel/Arenas/bridge/";
    const struct {
        const char* name;
        std::function<void(const std::string& dir)> change;
        std::string arena;  // written into the replay in place of the recorded one; empty: kept
        std::string line;
    } cases[] = {
        {"a piece's cache file",
         [folder](const std::string& dir) {
             // The pylon a little higher: still a sound cache file.
             proto::MeshInfoProto mesh;
             ASSERT_TRUE(mesh.ParseFromString(testsupport::readFile(dir + folder + "protoBinaries/Pylon.txt")));
             mesh.set_modelmatrix(13, mesh.modelmatrix(13) + 0.5f);
             testsupport::writeFile(dir + folder + "protoBinaries/Pylon.txt", mesh.SerializeAsString());
         },
         "", "recorded in the arena bridge with other data (its mesh cache or arena.txt differs)"},
        {"a piece's texture",
         [folder](const std::string& dir) {
             std::string text = testsupport::readFile(dir + folder + "arena.txt");
             text.replace(text.find("bricks.jpg"), 10, "concrete.jpg");
             testsupport::writeFile(dir + folder + "arena.txt", text);
         },
         "", "recorded in the arena bridge with other data (its mesh cache or arena.txt differs)"},
        {"an arena the game lacks", [](const std::string&) {}, "nowhere",
         "recorded in the arena nowhere, which this game does not have"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string dir = scratchFolder(320, 180);
        row.change(dir);
        std::string replay = file;
        if (!row.arena.empty()) {
            proto::ReplayFile message;
            ASSERT_TRUE(message.ParseFromString(testsupport::readFile(file)));
            message.mutable_start()->set_arena(row.arena);
            replay = dir + "/edited.replay";
            testsupport::writeFile(replay, message.SerializeAsString());
        }
        const testsupport::RunResult run = runGameBinary("--replay " + replay, dir);
        EXPECT_EQ(run.exitCode, 255) << run.output;
        const std::string line = "replay: " + replay + ": " + row.line + "\n";
        EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), line.size())), line) << run.output;
        EXPECT_EQ(run.output.find("FINISHED INITIALIZATION"), std::string::npos) << run.output;
        fs::remove_all(dir);
    }
}

proto::ReplayFile referenceMessage()
{
    proto::ReplayFile message;
    EXPECT_TRUE(message.ParseFromString(testsupport::readFile(referenceFile())));
    return message;
}

std::string writeReplay(const std::string& path, const proto::ReplayFile& message)
{
    testsupport::writeFile(path, message.SerializeAsString());
    return path;
}

// Moves one corner of the Platform in the data folder's level.dae: another level, which the
// cache beside it does not know.
void editLevelFile(const std::string& dir)
{
    const std::string level = dir + "/Quorvel/Meshfiles/level.dae";
    std::string text = testsupport::readFile(level);
    const std::string from = "<float_array id=\"Platform-positions-array\" count=\"30\">-4.25 ";
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), "<float_array id=\"Platform-positions-array\" count=\"30\">-4.5 ");
    testsupport::writeFile(level, text);
}

// Sets the key's bit in frames `from` to `to` (1-based, both included) of a recording.
void holdRecordedKey(proto::ReplayFile& message, int key, int from, int to)
{
    int bit = -1;
    for (int i = 0; i < message.start().keys_size(); ++i) {
        if (message.start().keys(i) == key)
            bit = i;
    }
    ASSERT_GE(bit, 0) << "key " << key << " is not recorded";
    for (int frame = from; frame <= to; ++frame)
        message.mutable_frames(frame - 1)->set_keys(message.frames(frame - 1).keys() | (std::uint64_t{1} << bit));
}

// The computer on Blue and Red, the other seats empty.
SeatKinds computerOnBlueAndRed()
{
    SeatKinds kinds;
    kinds.fill(SeatKind::empty);
    kinds[0] = SeatKind::computer;
    kinds[1] = SeatKind::computer;
    return kinds;
}

// A match with a controller, recorded inside the game's code with the controller door scripted:
// it is plugged in while the computer plays Blue (and takes the seat), steers, pauses and
// continues the game with Start, and is unplugged (the seat goes back to the computer). The
// recording holds all of it: the replay in a fresh game matches, with the controller's lines.
TEST(Replay, MatchWithControllerReplays)
{
    const std::string dir = scratchFolder(320, 180);
    const std::string path = dir + "/pad.replay";
    EXPECT_EXIT(
        {
            testsupport::redirectStdoutToStderr();
            setGamepadReader([](int slot) {
                const long frame = std::lround(readClock() * 60.0);
                GamepadReading reading;
                if (slot != 0 || frame < 30 || frame >= 300)
                    return reading;
                reading.present = true;
                reading.isGamepad = true;
                reading.connection = 1;
                reading.name = "Test Pad";
                reading.guid = "03000000de280000ff11000001000000";
                const bool start = (frame >= 100 && frame <= 102) || (frame >= 130 && frame <= 132);
                reading.state.buttons[GLFW_GAMEPAD_BUTTON_START] = start ? GLFW_PRESS : GLFW_RELEASE;
                if (frame >= 140 && frame < 250)
                    reading.state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 1.0f;
                return reading;
            });
            Options options;
            options.record = path;
            options.fixedStep = true;
            options.frames = 360;
            options.seats = computerOnBlueAndRed();
            std::exit(runGame(options));
        },
        ::testing::ExitedWithCode(0), "Replay saved to " + path);

    const testsupport::RunResult run = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nReplay matched 360 frames\n"), std::string::npos) << run.output;
    for (const char* line : {"Controller connected: Test Pad -> Blue\n", "Game is paused\n", "Game continues\n",
                             "Controller disconnected: Blue\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
    fs::remove_all(dir);
}

// A steering value changed 7 frames before the reset key starts a new round (frame 160), once the
// help that stands the round still is closed again: the world differs for those frames only, and the digest at frame 180 sees the reset's world. The
// digest covers every frame since the start, so the difference is still found there. Guards a
// digest of one frame, which let a difference heal unseen.
TEST(Replay, DifferenceThatHealsBeforeTheNextDigestIsFound)
{
    const std::string dir = scratchFolder(320, 180);
    proto::ReplayFile message = referenceMessage();
    ASSERT_EQ(message.start().players(0), "Blue");
    ASSERT_EQ(message.frames(153).steering(0), 0.0f);
    message.mutable_frames(153)->set_steering(0, 1.0f);
    const std::string path = writeReplay(dir + "/healed.replay", message);

    const testsupport::RunResult run = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("\nReplay diverged at frame 180\n"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

// A replay that diverges and was recorded by another build (here: another game version and
// compiler) says so on the line after the frame, naming both builds.
TEST(Replay, DivergenceNamesTheBuildThatRecordedIt)
{
    const std::string dir = scratchFolder(320, 180);
    proto::ReplayFile message = referenceMessage();
    message.mutable_frames(289)->set_steering(0, 1.0f);
    proto::ReplayBuild* build = message.mutable_start()->mutable_build();
    build->set_gameversion("0.9.0");
    build->set_compiler("clang 14.0.6");
    const std::string path = writeReplay(dir + "/other-build.replay", message);

    ReplayBuild recorded = thisBuild();
    recorded.gameVersion = "0.9.0";
    recorded.compiler = "clang 14.0.6";
    const testsupport::RunResult run = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("\nReplay diverged at frame 300\nrecorded by " + describeBuild(recorded) + "; this is " +
                              describeBuild(thisBuild()) + "\nBye, see you around!\n"),
              std::string::npos)
        << run.output;
    fs::remove_all(dir);
}

// A file of format 1, as the game recorded before controllers and running digests (four computer
// players, recorded by that game), still plays to its end with every digest matching: the level's
// digest is taken the same way.
TEST(Replay, FormatOneFileStillReplays)
{
    const std::string dir = scratchFolder(320, 180);
    const std::string path = testsupport::sourceDir() + "/tests/replay/format1/computer-players.replay";
    const testsupport::RunResult run = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nReplay matched 1050 frames\n"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

// The level check looks at exactly the level the match is played on: a note beside the cache
// files changes nothing, the level imported from level.dae (loadBinaries=false) counts as the same
// level as its cache, and an edited level.dae is refused before the window opens even though the
// cache beside it is unchanged.
TEST(Replay, LevelCheckCoversTheLevelAsPlayed)
{
    const std::string refused = "recorded on another level (the mesh cache differs)";
    const struct {
        const char* row;
        bool loadBinaries;
        bool notes;
        bool editLevel;
        bool matches;
    } cases[] = {
        {"a note beside the cache files", true, true, false, true},
        {"the level imported", false, false, false, true},
        {"an edited level imported", false, false, true, false},
        {"an edited level beside the cache it was not imported into", true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string dir = testsupport::useScratchDataFolder();
        testsupport::writeFile(dir + "/Quorvel/config.txt", std::string("width=320\nheight=180\nfullscreen=false\nloadBinaries=") +
                                                                (c.loadBinaries ? "true" : "false") + "\n");
        if (c.notes)
            testsupport::writeFile(dir + "/Quorvel/Meshfiles/protoBinaries/Notes.txt", "the level's meshes\n");
        if (c.editLevel)
            editLevelFile(dir);
        // Without the cache being written: the data folder of an installed game is read-only.
        if (!c.loadBinaries)
            fs::permissions(dir + "/Quorvel/Meshfiles/protoBinaries", fs::perms::owner_write | fs::perms::group_write |
                                                                          fs::perms::others_write, fs::perm_options::remove);
        const testsupport::RunResult run = runGameBinary("--replay " + referenceFile() + " --fixed-step", dir);
        if (c.matches) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_NE(run.output.find("\nReplay matched 1050 frames\n"), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 255) << run.output;
            const std::string line = "replay: " + referenceFile() + ": " + refused + "\n";
            EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), line.size())), line) << run.output;
            EXPECT_EQ(run.output.find("FINISHED INITIALIZATION"), std::string::npos) << run.output;
        }
        fs::remove_all(dir);
    }
}

// An installed game's data folder cannot be written by its player: with loadBinaries=false the
// level is imported without writing the cache, and a replay of another level is still refused
// before the window opens. Run as an unprivileged user when the suite runs as root, who may write
// anywhere.
TEST(Replay, ReadOnlyDataFolderRefusesAnotherLevelBeforeTheWindowOpens)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=320\nheight=180\nfullscreen=false\nloadBinaries=false\n");
    editLevelFile(dir);
    const std::string replay = dir + "/every-key.replay";
    testsupport::writeFile(replay, testsupport::readFile(referenceFile()));
    std::string asPlayer;
    if (geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "setpriv is needed to play as an unprivileged user";
        asPlayer = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(dir, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);

    const testsupport::RunResult run =
        testsupport::runCommand("ALSOFT_DRIVERS=null timeout 120 " + asPlayer + testsupport::gameBinary() + " --replay " + replay, dir);
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_NE(run.output.find("cannot be written, playing from the level import"), std::string::npos) << run.output;
    const std::string line = "replay: " + replay + ": recorded on another level (the mesh cache differs)\n";
    EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), line.size())), line) << run.output;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(dir);
}

// The recorded screenshot key (F12) and fullscreen key (F11) reach neither the viewer's pictures
// folder nor the viewer's window: no picture is saved, and the window keeps its size (the last
// frame's picture is the window's 320 x 180, not the screen's 1280 x 720). The match is the same.
TEST(Replay, RecordedScreenshotAndFullscreenKeysLeaveTheViewerAlone)
{
    const std::string dir = scratchFolder(320, 180);
    proto::ReplayFile message = referenceMessage();
    holdRecordedKey(message, GLFW_KEY_F12, 10, 11);
    holdRecordedKey(message, GLFW_KEY_F11, 20, 21);
    const std::string path = writeReplay(dir + "/keys.replay", message);
    fs::create_directory(dir + "/pictures");

    const testsupport::RunResult run =
        testsupport::runCommand("XDG_PICTURES_DIR=" + dir + "/pictures ALSOFT_DRIVERS=null " + testsupport::gameBinary() +
                                    " --replay " + path + " --fixed-step --screenshot " + dir + "/last.png",
                                dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nReplay matched 1050 frames\n"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(dir + "/pictures"));
    EXPECT_EQ(run.output.find("Screenshot saved to " + dir + "/pictures"), std::string::npos) << run.output;
    testsupport::Image last;
    ASSERT_TRUE(testsupport::readImage(dir + "/last.png", last));
    EXPECT_EQ(last.width, 320);
    EXPECT_EQ(last.height, 180);
    fs::remove_all(dir);
}

// A replay whose clock jumps forward by three hours (a crafted file; a machine put to sleep during
// a recording) waits at most a moment for that frame and plays on; and the viewer's Escape still
// ends it. Both run under a time limit: the fault was a replay that waited out the whole gap.
TEST(Replay, ClockThatJumpsForwardNeitherFreezesNorHoldsOffEscape)
{
    const std::string dir = scratchFolder(320, 180);
    const std::string recorded = dir + "/short.replay";
    const testsupport::RunResult record = runGameBinary("--record " + recorded + " --fixed-step --frames 90", dir);
    ASSERT_EQ(record.exitCode, 0) << record.output;
    proto::ReplayFile message;
    ASSERT_TRUE(message.ParseFromString(testsupport::readFile(recorded)));
    for (int i = 4; i < message.frames_size(); ++i)
        message.mutable_frames(i)->set_clock(message.frames(i).clock() + 3 * 3600.0);
    const std::string path = writeReplay(dir + "/jump.replay", message);

    const testsupport::RunResult run =
        testsupport::runCommand("ALSOFT_DRIVERS=null timeout 60 " + testsupport::gameBinary() + " --replay " + path, dir);
    EXPECT_NE(run.exitCode, 124) << "the replay waited out the gap\n" << run.output;
    EXPECT_NE(run.output.find("\nReplay "), std::string::npos) << run.output;

    EXPECT_EXIT(
        {
            testsupport::redirectStdoutToStderr();
            alarm(60);
            // Escape goes down while the replay waits for frame 5, long before the frame after
            // the gap (the world differs from there, and the replay ends at the next digest).
            auto asked = std::make_shared<int>(0);
            setKeyReader([asked](int key) {
                if (key != GLFW_KEY_ESCAPE)
                    return GLFW_RELEASE;
                return ++*asked > 20 ? GLFW_PRESS : GLFW_RELEASE;
            });
            Options options;
            options.replay = path;
            std::exit(runGame(options));
        },
        ::testing::ExitedWithCode(0), "Replay stopped after [0-9]+ of 90 frames");
    fs::remove_all(dir);
}

// A full disk (here: the limit on a file's size) stops the recording with its line, and what was
// recorded until then is saved and replays; the match itself plays on to its end.
TEST(Replay, FullDiskKeepsWhatWasRecorded)
{
    const std::string dir = scratchFolder(320, 180);
    const std::string path = dir + "/full.replay";
    // 16 blocks of 512 bytes; a file that grows beyond gets an error instead of the signal.
    const testsupport::RunResult record = testsupport::runCommand(
        "trap '' XFSZ; ulimit -f 16; ALSOFT_DRIVERS=null " + testsupport::gameBinary() + " --record " + path +
            " --fixed-step --frames 400",
        dir);
    EXPECT_EQ(record.exitCode, 0) << record.output;
    EXPECT_NE(record.output.find("replay: " + path + ".part: cannot be written; the rest of the match is not recorded\n"),
              std::string::npos)
        << record.output;
    EXPECT_NE(record.output.find("Replay saved to " + path + "\n"), std::string::npos) << record.output;
    EXPECT_FALSE(fs::exists(path + ".part"));
    Replay replay;
    std::string error;
    ASSERT_TRUE(readReplayFile(path, replay, error)) << error;
    EXPECT_GT(replay.frames.size(), 60u);
    EXPECT_LT(replay.frames.size(), 400u);

    const testsupport::RunResult run = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nReplay matched " + std::to_string(replay.frames.size()) + " frames\n"), std::string::npos)
        << run.output;
    fs::remove_all(dir);
}

// A recording that ends in a fatal error during start-up (here: a window the game cannot open)
// leaves no temporary file behind.
TEST(Replay, FatalStartupErrorLeavesNoTemporaryFile)
{
    const std::string dir = scratchFolder(320, 180);
    testsupport::writeFile(dir + "/Quorvel/config.txt", "width=9000\nheight=180\nfullscreen=false\n");
    const std::string path = dir + "/never.replay";
    const testsupport::RunResult run = runGameBinary("--record " + path + " --frames 5", dir);
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_NE(run.output.find("Failed to open window\n"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(path + ".part"));
    EXPECT_FALSE(fs::exists(path));
    fs::remove_all(dir);
}

} // namespace
