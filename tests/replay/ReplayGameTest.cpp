// Recording and replaying through the real game: the reference replays play exactly as recorded
// at any window size, a match recorded inside the game's code replays in a fresh game and inside
// the game's code again, and a replay that does not fit the level or the rules is caught.
#include "Game.h"
#include "Gl.h"
#include "Options.h"
#include "Platform.h"
#include "ReplayFile.h"
#include "ReplayProto.pb.h"
#include "ReplayScripts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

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
// reference: recording repeats exactly from run to run. Guards inputs that are read but not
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

    EXPECT_EQ(testsupport::readFile(path), testsupport::readFile(referenceFile()))
        << "the same script recorded twice differs; record the references again if a rule changed on purpose";
    fs::remove_all(dir);
}

// The built game records a standing match that --frames ends: every frame's clock is exactly
// n/60 s, digests lie at frames 60, 120 and the last, and the fresh replay matches. Guards the
// fixed clock, the frame limit as a normal end and the last frame's digest.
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
        EXPECT_EQ(replay.frames[i].hasDigest, i + 1 == 60 || i + 1 == 120 || i + 1 == 130);
    }

    const testsupport::RunResult run = runGameBinary("--replay " + path + " --fixed-step", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Replay matched 130 frames\n"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

// One steering value changed in the file (frame 290, Blue driving off the left edge) makes the
// world differ from the recording: the replay names the first digest after it, frame 300, and
// exits with 3.
// Guards a replay that checks nothing, or checks too late.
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
    EXPECT_NE(run.output.find("\nReplay diverged at frame 300\n"), std::string::npos) << run.output;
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
// one line and status 255 before anything starts: the same inputs on another level would play
// another match.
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
    EXPECT_EQ(run.output, "replay: " + referenceFile() + ": recorded on another level (the mesh cache differs)\n");
    fs::remove_all(dir);
}

} // namespace
