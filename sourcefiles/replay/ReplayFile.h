// A recorded match in memory, the reader that refuses any file it cannot replay exactly, and the
// writer that streams a match to disk while it is played.
#pragma once

#include "Steering.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// format
constexpr const char* replayMagic = "Quorvel replay";   // the first field of every replay file
constexpr std::uint32_t replayFormatVersion = 2;         // the newest format this game reads and writes
// Format 1 files still replay: their digests are of single frames, and they name no build and no
// controllers (format 1 recorded none).
constexpr std::uint32_t oldestReplayFormatVersion = 1;
constexpr std::size_t replayDigestInterval = 60;         // a frame digest on every 60th frame

// Limits checked before anything is sized from a file, and kept by the writer.
constexpr std::uint64_t maxReplayBytes = 64ull * 1024 * 1024;  // a whole file
constexpr std::size_t maxReplayFrames = 1000000;               // about 4.6 hours at 60 frames a second
constexpr std::size_t maxReplayPlayers = 4;
constexpr std::size_t maxReplayKeys = 64;                      // one bit each in a frame's key state
constexpr std::size_t maxReplayNameLength = 64;                // a player name or a seat
constexpr std::size_t maxReplayHeaderBytes = 64 * 1024;        // everything in the file but the frames
constexpr std::size_t maxReplayGamepadNameLength = 128;        // a controller's name or GUID
// The clocks a replay can hold: from the start clock to the last frame at most this long (the
// longest match a file holds is 4.6 hours; the rest is time the game stood still, such as a
// machine put to sleep mid-match), and the start clock within it of zero. More cannot be real.
constexpr double maxReplaySpanSeconds = 7.0 * 24 * 3600;

// What the game's arithmetic depends on: a replay recorded by another build may play otherwise.
struct ReplayBuild {
    std::string gameVersion;     // "1.0.0"
    std::string physicsVersion;  // "3.24"
    std::string target;          // "x86-64", or "x86-64+fma" for a build that may use fused multiply-adds
    std::string compiler;        // "GCC 12.2.0"

    bool operator==(const ReplayBuild& other) const
    {
        return gameVersion == other.gameVersion && physicsVersion == other.physicsVersion && target == other.target &&
               compiler == other.compiler;
    }
    bool operator!=(const ReplayBuild& other) const { return !(*this == other); }
};
// This build's.
ReplayBuild thisBuild();
// "quorvel 1.0.0 with Bullet 3.24 on x86-64 (GCC 12.2.0)".
std::string describeBuild(const ReplayBuild& build);

// How a recorded match began.
struct ReplayStart {
    std::vector<std::string> players;  // cube names; each frame lists their steering in this order
    std::vector<std::string> seats;    // per seat in seat order: "person", "computer" or "empty"; none: not recorded
    std::uint32_t randSeed = 1;        // the C library's generator (sound choices, fire sparks)
    std::uint32_t computerSeed = 1;    // the computer players' generator
    std::uint64_t levelDigest = 0;     // of the meshes the level was built from (levelDigest())
    double startClock = 0.0;           // the clock during start-up, seconds
    std::vector<int> keys;             // key codes whose state each frame holds, bit i for keys[i]
    ReplayBuild build;                 // who recorded it; all empty in a format 1 file
    // match settings, beside the seats
    std::uint32_t matchPoints = 0;     // points that win the match, 0 endless (so for older files too)
    std::string arena;                 // the arena's name or "random"; empty: today's level, "classic"
    std::uint64_t arenaDigest = 0;     // with arena: arenaDigest() of what was played
};

// A controller slot as a recording holds it, from the frame it changed in.
struct ReplayGamepad {
    std::size_t frame = 0;          // 0-based frame it changed in
    int slot = 0;                   // [0, gamepadSlotCount)
    bool present = false;
    bool isGamepad = false;
    unsigned int connection = 0;
    std::string name;               // printable, at most maxReplayGamepadNameLength
    std::string guid;
    std::uint32_t buttons = 0;      // bit b: GLFW_GAMEPAD_BUTTON b held
};

// One frame's input from outside (besides the steering) and, on some frames, the world's digest.
struct ReplayFrameInput {
    double clock = 0.0;           // the clock for the whole frame, seconds
    std::uint64_t keys = 0;       // bit i: ReplayStart::keys[i] held
    bool hasDigest = false;       // set every 60 frames (format 1: also on the last frame)
    std::uint64_t worldDigest = 0;// format 2: running (see runningDigest); format 1: this frame's
};

// Format 2's digest of every frame so far: the one before, fed the world's digest of this frame.
std::uint64_t runningDigest(std::uint64_t before, std::uint64_t frameWorld);
constexpr std::uint64_t runningDigestStart = 14695981039346656037ull;  // before the first frame

// A whole match as the reader returns it: every count already checked against the start.
struct Replay {
    std::uint32_t formatVersion = replayFormatVersion;
    ReplayStart start;
    std::vector<ReplayFrameInput> frames;
    std::vector<Steering> steering;  // start.players.size() values per frame, frame after frame
    std::vector<ReplayGamepad> gamepads;  // every controller change, in frame order
    std::uint64_t endDigest = 0;     // format 2: the running digest after the last frame

    // The steering of every player in frame `index` (0-based).
    const Steering* frameSteering(std::size_t index) const { return steering.data() + index * start.players.size(); }
};

// reading
// Turns the bytes of a replay file into a replay. On refusal returns false and sets outError to
// one line "replay: <name>: <what is wrong>": empty, too large, not a replay, from a newer game,
// damaged (also: a digest missing where the writer always writes one, a clock that cannot be
// real) or cut short. Nothing is sized from a count in the file before it is checked.
bool parseReplay(const std::string& bytes, const std::string& name, Replay& outReplay, std::string& outError);
// The same for a file on disk. Only a regular file is read (a folder, a pipe or a device is
// refused without waiting on it), and its size is checked before it is read.
bool readReplayFile(const std::string& path, Replay& outReplay, std::string& outError);

// writing
// Streams a match to "<path>.part" frame by frame and renames it to `path` at finish(), so a run
// that ends any other way never leaves a half file under `path`. After every frame the temporary
// file is a whole replay of the match so far: each frame is written together with an end that the
// next frame overwrites. So when the disk fills up (or the limits are reached), the frames written
// until then are kept and finish() still saves them. Stops taking frames at the limits.
class ReplayWriter {
public:
    ReplayWriter() = default;
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;
    ~ReplayWriter();  // abandons a recording that was not finished

    // Creates the temporary file, exclusively and without following a link, in the folder of
    // `path`. Refuses (false, with outError's one line) a `path` that is anything but a regular
    // file or nothing (a recording never replaces a folder, a link or a device), a temporary file
    // that already exists (left by a recording that was cut off: it holds that match so far), and
    // a folder that cannot be written. The temporary is removed again if the process exits before
    // finish() or abandon().
    bool create(const std::string& path, std::string& outError);
    // Writes the start; the first thing written. False (with outError) when it cannot.
    bool writeStart(const ReplayStart& start, std::string& outError);
    // Appends one frame (steering: one value per player; gamepads: the controller slots that
    // changed in it; digest: the running digest after it). False once the file is full or a
    // write failed; the file then still holds every frame before, later frames are dropped and
    // outError says why, once.
    bool addFrame(const ReplayFrameInput& frame, const std::vector<Steering>& steering,
                  const std::vector<ReplayGamepad>& gamepads, std::uint64_t digest, std::string& outError);
    // Closes the file and renames it to `path`, unless something other than a regular file has
    // appeared there meanwhile (the temporary file is then kept, and outError says so). False
    // (with outError) when that fails.
    bool finish(std::string& outError);
    // Closes and removes the temporary file.
    void abandon();

    std::string path;          // where finish() puts the file
    std::string partPath;      // where it is written meanwhile
    std::size_t frameCount = 0;// frames written so far
    bool stopped = false;      // full or failed: no more frames are taken

private:
    // Writes the piece and a new end after the frames written so far; on failure puts the old
    // end back, so that the file stays whole.
    bool writeWithEnd(const std::string& piece, std::uint64_t digest);
    void close();
    int fd = -1;                     // the temporary file, open while recording
    bool created = false;            // partPath is this writer's, until finish() or abandon()
    std::uint64_t bytesWritten = 0;  // the start and the frames; the end follows them
    std::string endBytes;            // the end on disk now
    std::size_t playerCount = 0;
};
