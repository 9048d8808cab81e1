// A recorded match in memory, the reader that refuses any file it cannot replay exactly, and the
// writer that streams a match to disk while it is played.
#pragma once

#include "Steering.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// format
constexpr const char* replayMagic = "Quorvel replay";   // the first field of every replay file
constexpr std::uint32_t replayFormatVersion = 1;         // the newest format this game reads and writes

// Limits checked before anything is sized from a file, and kept by the writer.
constexpr std::uint64_t maxReplayBytes = 64ull * 1024 * 1024;  // a whole file
constexpr std::size_t maxReplayFrames = 1000000;               // about 4.6 hours at 60 frames a second
constexpr std::size_t maxReplayPlayers = 4;
constexpr std::size_t maxReplayKeys = 64;                      // one bit each in a frame's key state
constexpr std::size_t maxReplayNameLength = 64;                // a player name or a seat
constexpr std::size_t maxReplayHeaderBytes = 64 * 1024;        // everything in the file but the frames

// How a recorded match began.
struct ReplayStart {
    std::vector<std::string> players;  // cube names; each frame lists their steering in this order
    std::vector<std::string> seats;    // per seat in seat order: "person", "computer" or "empty"; none: not recorded
    std::uint32_t randSeed = 1;        // the C library's generator (sound choices, fire sparks)
    std::uint32_t computerSeed = 1;    // the computer players' generator
    std::uint64_t levelDigest = 0;     // of the mesh cache the level was built from
    double startClock = 0.0;           // the clock during start-up, seconds
    std::vector<int> keys;             // key codes whose state each frame holds, bit i for keys[i]
    // match rules
    std::uint32_t matchPoints = 0;     // points that win the match, 0 endless (so for older files too)
};

// One frame's input from outside (besides the steering) and, on some frames, the world's digest.
struct ReplayFrameInput {
    double clock = 0.0;           // the clock for the whole frame, seconds
    std::uint64_t keys = 0;       // bit i: ReplayStart::keys[i] held
    bool hasDigest = false;       // set every 60 frames and on the last frame
    std::uint64_t worldDigest = 0;
};

// A whole match as the reader returns it: every count already checked against the start.
struct Replay {
    ReplayStart start;
    std::vector<ReplayFrameInput> frames;
    std::vector<Steering> steering;  // start.players.size() values per frame, frame after frame

    // The steering of every player in frame `index` (0-based).
    const Steering* frameSteering(std::size_t index) const { return steering.data() + index * start.players.size(); }
};

// reading
// Turns the bytes of a replay file into a replay. On refusal returns false and sets outError to
// one line "replay: <name>: <what is wrong>": empty, too large, not a replay, from a newer game,
// damaged or cut short. Nothing is sized from a count in the file before it is checked.
bool parseReplay(const std::string& bytes, const std::string& name, Replay& outReplay, std::string& outError);
// The same for a file on disk; its size is checked before it is read.
bool readReplayFile(const std::string& path, Replay& outReplay, std::string& outError);

// writing
// Streams a match to "<path>.part" frame by frame and renames it to `path` at finish(), so a run
// that ends any other way never leaves a half file under `path`. Stops taking frames at the limits.
class ReplayWriter {
public:
    // Creates the temporary file. False (with outError) when it cannot.
    bool create(const std::string& path, std::string& outError);
    // Writes the start; the first thing written. False (with outError) when it cannot.
    bool writeStart(const ReplayStart& start, std::string& outError);
    // Appends one frame (steering: one value per player). False once the file is full or a write
    // failed; later frames are then dropped and outError says why, once.
    bool addFrame(const ReplayFrameInput& frame, const std::vector<Steering>& steering, std::string& outError);
    // Writes the end, closes and renames the file. False (with outError) when that fails.
    bool finish(std::string& outError);
    // Closes and removes the temporary file.
    void abandon();

    std::string path;          // where finish() puts the file
    std::string partPath;      // where it is written meanwhile
    std::size_t frameCount = 0;// frames written so far
    bool stopped = false;      // full or failed: no more frames are taken

private:
    bool writePiece(const std::string& bytes);
    std::ofstream out;
    std::uint64_t bytesWritten = 0;
    std::size_t playerCount = 0;
};
