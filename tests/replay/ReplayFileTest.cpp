// The replay file: what the writer streams reads back bit for bit, and every file the game cannot
// replay exactly is refused with its one line and status 255 before the window opens.
#include "ReplayFile.h"
#include "ReplayProto.pb.h"
#include "ReplayScripts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Compares the raw bytes of two doubles, so it fails on differences that == hides (0.0 against
// -0.0). The clocks must come back with exactly the bits that were written.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Parses the every-key reference replay from the source tree into a message that the broken-file
// cases edit and write back out. It requires at least 300 frames because "cut between two frames"
// keeps exactly the first 300.
proto::ReplayFile referenceMessage()
{
    proto::ReplayFile message;
    const std::string bytes = testsupport::readFile(testsupport::sourceDir() + "/" +
                                                    replayscripts::referencePath(replayscripts::everyKeyReference()));
    // The cases below edit frames by index; without the reference they would edit nothing.
    if (!message.ParseFromString(bytes) || message.frames_size() < 300) {
        // The callers are lambdas that must return a string, so a fatal assertion could not stop
        // them. Aborting ends the whole test run instead of writing a half-built file.
        ADD_FAILURE() << "the reference replay is missing or broken";
        std::abort();
    }
    return message;
}

// Start values written and then compared field by field after reading. The two seeds differ (7 and
// 99), so swapping them would show. The start clock 0.25 is exact in binary, so plain equality
// holds.
ReplayStart sampleStart()
{
    ReplayStart start;
    start.players = {"Blue", "Red"};
    start.seats = {"person", "computer", "empty", "empty"};
    start.randSeed = 7;
    start.computerSeed = 99;
    start.levelDigest = 0x0123456789abcdefull;
    start.startClock = 0.25;
    start.keys = {82, 256};
    start.build = ReplayBuild{"0.9.0", "3.17", "arm64", "clang 14.0.6"};
    return start;
}

// The controller changes the sample match writes in frame n (1-based): one plugged in at 3,
// Start held from 5 to 6, gone at 9.
std::vector<ReplayGamepad> sampleGamepads(int n)
{
    // Frames in the file are 0-based, so the change written with frame n carries n - 1. For
    // example, frame n = 3 gives pad.frame = 2.
    ReplayGamepad pad;
    pad.frame = static_cast<std::size_t>(n - 1);
    pad.slot = 2;
    // From frame 9 on, the slot reads as unplugged: not present, connection 0, with an empty name
    // and guid.
    pad.present = n < 9;
    pad.isGamepad = n < 9;
    pad.connection = n < 9 ? 1 : 0;
    pad.name = n < 9 ? "Pad \xe2\x84\xa2" : "";
    pad.guid = n < 9 ? "0300000000000000" : "";
    // Start is set only in frame 5. The change returned at frame 7 has no buttons, which is
    // Start's release.
    pad.buttons = n == 5 ? 1u << GLFW_GAMEPAD_BUTTON_START : 0;
    // Only frames 3, 5, 7 and 9 return a change. The file must therefore keep each change with its
    // own frame index, not one entry per frame.
    if (n == 3 || n == 5 || n == 7 || n == 9)
        return {pad};
    return {};
}

// The writer's file read back: the start, each frame's clock to the bit, keys, steering and the
// digests exactly where they were written. Guards a format written one way and read another.
TEST(ReplayFile, WrittenMatchReadsBackExactly)
{
    const std::string dir = testsupport::useScratchDataFolder();
    const std::string path = dir + "/match.replay";
    ReplayWriter writer;
    std::string error;
    // The writer is driven in the order create, writeStart, then addFrame once per frame, then
    // finish.
    ASSERT_TRUE(writer.create(path, error)) << error;
    ASSERT_TRUE(writer.writeStart(sampleStart(), error)) << error;
    const int frames = 130;
    for (int n = 1; n <= frames; ++n) {
        ReplayFrameInput frame;
        frame.clock = 0.25 + n * 0.0171;
        frame.keys = static_cast<std::uint32_t>(n % 4);
        frame.hasDigest = n % 60 == 0;
        frame.worldDigest = 0xfeedf00d00000000ull + static_cast<std::uint64_t>(n);
        // Each call passes one Steering per player, this frame's controller changes and the digest
        // for the end. The last of those, for n = 130, must come back as endDigest. The first
        // steering value, n / 200, runs from 0.005 to 0.65.
        ASSERT_TRUE(writer.addFrame(frame, {Steering{n / 200.0f, -1.0f}, Steering{0.0f, 1.0f}}, sampleGamepads(n),
                                    0xabcd000000000000ull + static_cast<std::uint64_t>(n), error))
            << error;
    }
    // Until the match ends normally nothing lies under the file's own name.
    EXPECT_FALSE(fs::exists(path));
    // finish must leave the file under its own name (read at 416) and no path + ".part".
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_FALSE(fs::exists(path + ".part"));

    Replay replay;
    ASSERT_TRUE(readReplayFile(path, replay, error)) << error;
    const ReplayStart expected = sampleStart();
    EXPECT_EQ(replay.start.players, expected.players);
    EXPECT_EQ(replay.start.seats, expected.seats);
    EXPECT_EQ(replay.start.randSeed, 7u);
    EXPECT_EQ(replay.start.computerSeed, 99u);
    EXPECT_EQ(replay.start.levelDigest, expected.levelDigest);
    EXPECT_EQ(replay.start.startClock, 0.25);
    EXPECT_EQ(replay.start.keys, expected.keys);
    EXPECT_EQ(replay.start.build, expected.build);
    // sampleStart sets no format version, so this is stamped by the writer itself.
    EXPECT_EQ(replay.formatVersion, replayFormatVersion);
    EXPECT_EQ(replay.endDigest, 0xabcd000000000000ull + static_cast<std::uint64_t>(frames));
    ASSERT_EQ(replay.frames.size(), static_cast<std::size_t>(frames));
    // Two steering values per frame are stored back to back. frameSteering(i) returns a pointer
    // whose first two entries are frame i's players.
    ASSERT_EQ(replay.steering.size(), static_cast<std::size_t>(2 * frames));
    for (int n = 1; n <= frames; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const ReplayFrameInput& frame = replay.frames[static_cast<std::size_t>(n - 1)];
        EXPECT_TRUE(sameBits(frame.clock, 0.25 + n * 0.0171));
        EXPECT_EQ(frame.keys, static_cast<std::uint32_t>(n % 4));
        EXPECT_EQ(frame.hasDigest, n % 60 == 0);
        if (frame.hasDigest) {
            EXPECT_EQ(frame.worldDigest, 0xfeedf00d00000000ull + static_cast<std::uint64_t>(n));
        }
        const Steering* steering = replay.frameSteering(static_cast<std::size_t>(n - 1));
        EXPECT_EQ(steering[0], (Steering{n / 200.0f, -1.0f}));
        EXPECT_EQ(steering[1], (Steering{0.0f, 1.0f}));
    }
    // The expected controller changes are rebuilt by calling sampleGamepads for every frame. This
    // gives the four changes of frames 3, 5, 7 and 9, in order.
    std::vector<ReplayGamepad> expectedPads;
    for (int n = 1; n <= frames; ++n) {
        for (const ReplayGamepad& pad : sampleGamepads(n))
            expectedPads.push_back(pad);
    }
    ASSERT_EQ(replay.gamepads.size(), expectedPads.size());
    for (std::size_t i = 0; i < expectedPads.size(); ++i) {
        SCOPED_TRACE("controller change " + std::to_string(i));
        const ReplayGamepad& got = replay.gamepads[i];
        const ReplayGamepad& want = expectedPads[i];
        EXPECT_EQ(got.frame, want.frame);
        EXPECT_EQ(got.slot, want.slot);
        EXPECT_EQ(got.present, want.present);
        EXPECT_EQ(got.isGamepad, want.isGamepad);
        EXPECT_EQ(got.connection, want.connection);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.guid, want.guid);
        EXPECT_EQ(got.buttons, want.buttons);
    }
}

// The file on disk is a whole replay after every frame: when the match is cut off (here: the
// writer is dropped without finishing, as by a killed process) the temporary file replays every
// frame written, with the digest after the last one.
TEST(ReplayFile, TemporaryFileIsWholeAfterEveryFrame)
{
    // The writer is kept in a block so that it is destroyed without finish before the check after
    // it.
    const std::string dir = testsupport::useScratchDataFolder();
    const std::string path = dir + "/cut.replay";
    std::string error;
    {
        ReplayWriter writer;
        ASSERT_TRUE(writer.create(path, error)) << error;
        ASSERT_TRUE(writer.writeStart(sampleStart(), error)) << error;
        // Seventy frames, so that frame 60 carries a digest and ten more frames follow it.
        for (int n = 1; n <= 70; ++n) {
            SCOPED_TRACE("frame " + std::to_string(n));
            ReplayFrameInput frame;
            frame.clock = 0.25 + n / 60.0;
            frame.hasDigest = n % 60 == 0;
            frame.worldDigest = static_cast<std::uint64_t>(n);
            ASSERT_TRUE(writer.addFrame(frame, {Steering{}, Steering{}}, {}, 1000u + static_cast<std::uint64_t>(n), error));
            Replay replay;
            // The temporary file is read while the writer still holds it open. After frame n it
            // must parse with n frames and, as its end digest, the 1000 + n passed with that
            // frame.
            ASSERT_TRUE(readReplayFile(writer.partPath, replay, error)) << error;
            EXPECT_EQ(replay.frames.size(), static_cast<std::size_t>(n));
            EXPECT_EQ(replay.endDigest, 1000u + static_cast<std::uint64_t>(n));
        }
    }
    // The writer that was dropped took its temporary file with it.
    EXPECT_FALSE(fs::exists(path + ".part"));
}

// A run that ends any other way than normally (here: the writer is abandoned, as when the game
// stops on a fatal error) leaves neither the file nor its temporary twin.
TEST(ReplayFile, AbandonedRecordingLeavesNoFile)
{
    const std::string dir = testsupport::useScratchDataFolder();
    const std::string path = dir + "/lost.replay";
    ReplayWriter writer;
    std::string error;
    ASSERT_TRUE(writer.create(path, error)) << error;
    ASSERT_TRUE(writer.writeStart(sampleStart(), error)) << error;
    // abandon must leave nothing: neither the final name nor the temporary file.
    writer.abandon();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".part"));
}

// One broken file: how to make it from the reference, the arguments to the game, and the one
// line it must print (prefix: the line must start with it; else the whole output is the line).
struct BrokenFile {
    const char* name;
    // Receives the path of the broken file and creates whatever the case needs there.
    std::function<std::string(const std::string& path)> make;  // writes the file, returns the game's arguments
    std::string line;
    bool prefix = false;
    int status = 255;  // 2: a recording refused before the match
};

// Serializes the edited message and returns the arguments "--replay path". The runner then both
// reads it in process and hands it to the game.
std::string writeMessage(const std::string& path, const proto::ReplayFile& message)
{
    testsupport::writeFile(path, message.SerializeAsString());
    return "--replay " + path;
}

// Loads the format 1 replay kept in the source tree. Like referenceMessage, it aborts if the file
// does not parse or is not format 1, so the format 1 cases really exercise that format.
proto::ReplayFile formatOneMessage()
{
    proto::ReplayFile message;
    if (!message.ParseFromString(testsupport::readFile(testsupport::sourceDir() + "/tests/replay/format1/computer-players.replay")) ||
        message.formatversion() != 1) {
        ADD_FAILURE() << "the format 1 replay is missing or broken";
        std::abort();
    }
    return message;
}

// Every kind of file the game cannot replay, through the reader and through the built game: each
// is refused with its own line and status 255, before the window opens (nothing else printed).
// Guards crashes and huge allocations on hostile files, and replays that would silently play
// something other than what was recorded.
TEST(ReplayFile, RefusesBrokenFilesWithOneLine)
{
    const std::string dir = testsupport::useScratchDataFolder();
    const std::string reference = testsupport::readFile(
        testsupport::sourceDir() + "/" + replayscripts::referencePath(replayscripts::everyKeyReference()));
    ASSERT_FALSE(reference.empty());
    // Every case writes under this one name; the loop clears it before each case.
    const std::string file = dir + "/broken.replay";
    // The frame count of the reference's script is used to spell out the expected line for "a
    // frame too many".
    const int frames = replayscripts::everyKeyReference().frames;

    const std::vector<BrokenFile> cases = {
        {"missing", [](const std::string& path) { return "--replay " + path + ".none"; },
         "replay: " + file + ".none: cannot be read"},
        {"empty", [](const std::string& path) { testsupport::writeFile(path, ""); return "--replay " + path; },
         "replay: " + file + ": empty file"},
        {"too large", [](const std::string& path) {
             // An empty file is grown to one byte beyond maxReplayBytes, so the reader must refuse
             // it by size. The expected line names 67108865 and 67108864, so maxReplayBytes must
             // be 67108864.
             testsupport::writeFile(path, "");
             fs::resize_file(path, maxReplayBytes + 1);
             return "--replay " + path; },
         "replay: " + file + ": too large: 67108865 bytes, at most 67108864"},
        {"a text file", [](const std::string& path) { testsupport::writeFile(path, "width=1280\nheight=720\n"); return "--replay " + path; },
         "replay: " + file + ": not a Quorvel replay"},
        {"a mesh cache file", [](const std::string& path) {
             // A real file of the game's data in another binary format. It is read relative to the
             // working directory and must still be refused as not a replay.
             testsupport::writeFile(path, testsupport::readFile("Quorvel/Meshfiles/protoBinaries/Platform.txt"));
             return "--replay " + path; },
         "replay: " + file + ": not a Quorvel replay"},
        {"cut in the middle", [&](const std::string& path) {
             // Half of the reference's bytes. The line is checked only as a prefix because the
             // frame where the cut lands depends on the reference's size.
             testsupport::writeFile(path, reference.substr(0, reference.size() / 2));
             return "--replay " + path; },
         "replay: " + file + ": damaged or cut short (cut short in frame ", true},
        {"cut between two frames", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // With the end record cleared and only the first 300 frames kept, the file parses but
             // never ended normally.
             message.clear_end();
             message.mutable_frames()->DeleteSubrange(300, message.frames_size() - 300);
             return writeMessage(path, message); },
         "replay: " + file + ": cut short: the recording did not end normally"},
        {"a frame too many", [](const std::string& path) {
             // Duplicating the last frame makes frames + 1 frames, while the end record still
             // counts frames.
             proto::ReplayFile message = referenceMessage();
             *message.add_frames() = message.frames(message.frames_size() - 1);
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (the end counts " + std::to_string(frames) + " frames, found " +
             std::to_string(frames + 1) + ")"},
        {"from a newer game", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             message.set_formatversion(3);
             return writeMessage(path, message); },
         "replay: " + file + ": made by a newer game (format 3; this game reads format 2)"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); return "--replay " + path; },
         "replay: " + file + ": a folder, not a replay file"},
        {"a named pipe nobody writes to", [](const std::string& path) {
             mkfifo(path.c_str(), 0644);
             return "--replay " + path; },
         "replay: " + file + ": not a regular file"},
        {"no world digests", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // With every digest gone, the first complaint is frame 60, the first frame that must
             // carry one (counted from 1).
             for (proto::ReplayFrame& frame : *message.mutable_frames())
                 frame.clear_worlddigest();
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 60: no world digest)"},
        {"one world digest missing", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // Index 599 is frame 600 in the 1-based numbering the message uses.
             message.mutable_frames(599)->clear_worlddigest();
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 600: no world digest)"},
        {"no digest at the end", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             message.mutable_end()->clear_worlddigest();
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (the end has no world digest)"},
        {"format 1 without world digests", [](const std::string& path) {
             // Format 1 files must carry the same digests; their absence is reported the same way.
             proto::ReplayFile message = formatOneMessage();
             for (proto::ReplayFrame& frame : *message.mutable_frames())
                 frame.clear_worlddigest();
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 60: no world digest)"},
        {"format 1 without the last frame's digest", [&](const std::string& path) {
             proto::ReplayFile message = formatOneMessage();
             message.mutable_frames(message.frames_size() - 1)->clear_worlddigest();
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame " + std::to_string(formatOneMessage().frames_size()) + ": no world digest)"},
        {"a clock beyond any real match", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // From index 9, frame 10 in the message, every clock becomes 1e300. This leaves the
             // first jump at frame 10.
             for (int i = 9; i < message.frames_size(); ++i)
                 message.mutable_frames(i)->set_clock(1e300);
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 10: the clock jumps further than any recording can)"},
        {"a start clock beyond any real match", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             message.mutable_start()->set_startclock(-1e300);
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (the start clock cannot be real)"},
        {"a controller in a slot that does not exist", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // A slot of 16 is refused because slots run from 0 to 15. Index 4 is frame 5.
             message.mutable_frames(4)->add_gamepads()->set_slot(16);
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 5: a controller slot beyond 15)"},
        {"a controller name with a line break", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // A name holding a line break would split the one-line message, so such a name must
             // be refused.
             message.mutable_frames(4)->add_gamepads()->set_name("Pad\nBye, see you around!");
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 5: a controller's name is too long or not printable)"},
        {"a build name with a line break", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             message.mutable_start()->mutable_build()->set_target("x86\n64");
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (a build fact is too long or not printable)"},
        {"a steering value missing", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // The reference has four players, which is why one added at 661 makes five. At two
             // values per player, a frame holds 8, and removing one leaves 7.
             message.mutable_frames(4)->mutable_steering()->RemoveLast();
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 5: expected 8 steering values, found 7)"},
        {"a steering value beyond a full push", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // 3.0 lies outside the [-1, 1] range of a full push.
             message.mutable_frames(9)->set_steering(0, 3.0f);
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 10: a steering value outside [-1, 1])"},
        {"the clock running backwards", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             // Setting frame 10's clock to 0.0 puts it before frame 9's.
             message.mutable_frames(9)->set_clock(0.0);
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (frame 10: the clock runs backwards)"},
        {"five players", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             message.mutable_start()->add_players("Purple");
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (expected 1 to 4 players, found 5)"},
        {"a seat with a line break", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             message.mutable_start()->set_seats(0, "per\nson");
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (a seat is not person, computer or empty)"},
        {"a player name with a line break", [](const std::string& path) {
             proto::ReplayFile message = referenceMessage();
             message.mutable_start()->set_players(0, "Bl\nue");
             return writeMessage(path, message); },
         "replay: " + file + ": damaged (a player name is empty, too long or not printable)"},
        // A recording that could never be saved is refused before the match, as a command line
        // the game cannot follow is.
        {"recording into a folder that does not exist", [](const std::string& path) {
             // The parent folder does not exist, so the temporary file cannot be created. The game
             // must stop with status 2 before the match. The --frames 1 option bounds the run if
             // it started anyway.
             return "--record " + path + "/nowhere/match.replay --frames 1"; },
         "replay: " + file + "/nowhere/match.replay.part: cannot be written", false, 2},
        {"recording onto a folder", [](const std::string& path) {
             fs::create_directory(path);
             return "--record " + path + " --frames 1"; },
         "replay: " + file + ": a folder; --record needs the name of a file", false, 2},
        {"recording onto a named pipe", [](const std::string& path) {
             // Opening a named pipe for reading blocks until a writer appears. The game must
             // therefore look at the file's type rather than open it; the timeout at 711 keeps a
             // hang from stopping the test.
             mkfifo(path.c_str(), 0644);
             return "--record " + path + " --frames 1"; },
         "replay: " + file + ": not a regular file; a recording is saved only as a new file or over a regular file", false, 2},
        {"recording beside a temporary file that is a link", [](const std::string& path) {
             testsupport::writeFile(path + ".victim", "keep me");
             fs::create_symlink(path + ".victim", path + ".part");
             return "--record " + path + " --frames 1"; },
         "replay: " + file + ".part: already exists (left by a recording that was cut off); move it away or remove it",
         false, 2},
    };
    // Before each case, the remains of the previous one are removed. remove_all covers cases that
    // left a folder, and the .part and .victim files come from the recording cases.
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        fs::remove(file + ".part");
        fs::remove(file + ".victim");
        const std::string arguments = c.make(file);
        // Only --replay cases also go through the reader in process. The path is the text after
        // the nine characters of "--replay ".
        if (arguments.rfind("--replay ", 0) == 0) {
            Replay replay;
            std::string error;
            EXPECT_FALSE(readReplayFile(arguments.substr(9), replay, error));
            if (c.prefix)
                EXPECT_EQ(error.rfind(c.line, 0), 0u) << error;
            else
                EXPECT_EQ(error, c.line);
        }
        // A file the game would wait on forever must not stop the test.
        const testsupport::RunResult run =
            testsupport::runCommand("ALSOFT_DRIVERS=null timeout 60 " + testsupport::gameBinary() + " " + arguments, dir);
        // ALSOFT_DRIVERS=null selects OpenAL Soft's null backend, so no audio device is needed. If
        // timeout kills the game, it exits with 124, which then fails this check.
        EXPECT_EQ(run.exitCode, c.status) << run.output;
        // For a prefix case, the output must start with the line and hold exactly one line break,
        // at its very end.
        if (c.prefix) {
            EXPECT_EQ(run.output.rfind(c.line, 0), 0u) << run.output;
            EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
        } else {
            // Otherwise the whole output must be the line and its line break; anything printed
            // before it fails.
            EXPECT_EQ(run.output, c.line + "\n");
        }
        // What stood under the name is still what it was, and nothing was followed or left.
        if (arguments.rfind("--record ", 0) == 0) {
            // lstat does not follow links. So whatever the case put under the name (a folder, a
            // pipe or nothing) must not have become a regular file.
            struct stat status {};
            if (lstat(file.c_str(), &status) == 0) {
                EXPECT_FALSE(S_ISREG(status.st_mode)) << "a recording was saved over it";
            }
            if (fs::exists(file + ".victim")) {
                EXPECT_EQ(testsupport::readFile(file + ".victim"), "keep me");
            }
            // The temporary name is either gone or still the link the case made, never a file
            // written in its place.
            EXPECT_TRUE(!fs::exists(file + ".part") || fs::is_symlink(file + ".part"));
        }
    }
    // Removes whatever the last case left.
    fs::remove_all(file);
}

} // namespace
