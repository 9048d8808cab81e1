// A run that records its match, replays a recorded one, or runs on a fixed clock: the session
// stands between the game and the outside world's clock, keys and steering.
#pragma once

#include "Platform.h"
#include "ReplayFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Cube;

// The exit status of a replay that did not play as recorded.
constexpr int replayDivergedStatus = 3;
// The exit status of a recording that can never be saved (see ReplayWriter::create), as for a
// command line the game cannot follow.
constexpr int recordRefusedStatus = 2;
// The longest a replay waits for one frame at its recorded pace, seconds. A longer gap in the
// recording (the game stood still: a machine put to sleep, a debugger) is played as this long: the
// match is the same, since each frame still sees its recorded clock, only the wait is shorter.
constexpr double maxReplayFrameWait = 0.25;

// What the command line asked of the session.
struct ReplaySettings {
    std::string recordPath;  // record the match into this file; empty: no recording
    std::string replayPath;  // play this file instead of the clock and the keys; empty: none
    bool fixedStep = false;  // the clock moves exactly 1/60 s per frame; a replay does not wait
};

// Owned by the frame loop for one run. The clock stands still within a frame: every read during
// start-up gives the start value, every read during a frame that frame's value, so that one value
// per frame is all a replay needs. A recording reads the outside world (the clock, the keys, the
// controllers) once at each frame's start; a replay reads the file, and the viewer's own Escape
// (to quit), F11 and F12 (the viewer's window and pictures, which the recorded keys never touch).
// Per run: the settings, the replay or the writer, the frame counter and the outcome.
class ReplaySession {
public:
    explicit ReplaySession(ReplaySettings settings);
    ~ReplaySession();  // the outside world's clock and keys back in place

    // Before the configuration and the window. Replaying: reads and checks the file; a refused
    // file ends the game with its one line (status 255). Recording: creates the temporary file, or
    // ends the game with its one line and recordRefusedStatus when the recording could never be
    // saved. Seeds the C library's generator and puts the session's clock, keys and controllers
    // in place.
    void start();
    // After the settings and the seats, before the window: a replay seats the recorded players,
    // loads the level (imported or from the cache, as the settings say) and refuses it (status
    // 255) unless it is the one the match was recorded on.
    void beforeInit();
    // After start-up, before the first frame: the recording writes its start, with the keys it
    // will record (the command keys, every cube's steering keys, the free camera's keys); the
    // replay checks that the level has the recorded cubes and seeds the computer players.
    void afterInit();

    // frames
    // Before the frame reads the clock: this frame's clock, command keys and controllers.
    // Replaying at the recorded pace waits here until the frame is due, at most
    // maxReplayFrameWait, handling the window's events meanwhile; the viewer's Escape ends the wait.
    void beginFrame();
    // Whether the frames come from the file.
    bool isReplaying() const { return !settings.replayPath.empty(); }
    // After the game's own steering sources filled every cube's steering (fed with the recorded
    // keys, so that seats change hands as they did): puts the recorded steering in their place.
    void putRecordedSteering();
    // After the frame's update. Records the frame with
    // every cube's steering, or compares the world with the recorded digest. Returns false after
    // printing "Replay diverged at frame N" when they differ (and, on the next line, the build
    // that recorded the match when it is not this one).
    bool endFrame();
    // Whether a replay has played its last frame.
    bool isReplayOver() const;

    // At the end of the run: finishes the recording, or prints how the replay went. Returns the
    // exit status: 0, or replayDivergedStatus.
    int finish();

    ReplaySettings settings;
    Replay replay;              // the file being replayed
    std::size_t frameNumber = 0;// frames begun so far; the current frame's number, counting from 1

private:
    std::vector<Cube*> cubesInRecordedOrder() const;
    // arenaDigest() of the arena played; with "random", of every arena, in the order of their names.
    static std::uint64_t playedArenaDigest();
    void recordFrame();
    bool checkFrame();
    void reportDivergence();
    void waitForRecordedPace(const ReplayFrameInput& input);
    void readOutsideGamepads();
    void takeRecordedGamepads();
    // What the game reads for a key: the frame's recorded state for a recorded key; other keys
    // pass through to the outside world while recording and are released while replaying, where
    // Escape is also the real key's.
    int keyState(int key) const;
    int readOutsideKey(int key) const;
    double readOutsideClock() const;
    bool isViewersKey(int key) const;

    ReplayWriter writer;
    std::vector<Cube*> cubes;               // in the order of the file's players
    std::vector<int> keys;                  // the recorded keys, bit i for keys[i]
    double frameClock = 0.0;                // what the clock reads now
    std::uint64_t frameKeys = 0;            // which recorded keys are held now
    std::vector<GamepadReading> framePads;  // per slot: what the controllers read this frame
    std::vector<GamepadReading> recordedPads;// per slot: the last reading written to the file
    std::vector<ReplayGamepad> padChanges;  // the slots that changed this frame, to be recorded
    std::size_t nextGamepad = 0;            // the replay's next controller change
    std::uint64_t running = runningDigestStart;  // format 2's digest of every frame so far
    bool escapeWhileWaiting = false;        // the viewer pressed Escape during this frame's wait
    double paceStartRecorded = 0.0;         // the recorded clock at the first frame
    double paceStartReal = 0.0;             // the real clock then
    bool diverged = false;
    bool recordingWarned = false;           // the writer's problem was printed
    std::function<int(int)> outsideKeys;    // the readers that were in place before the session
    std::function<double()> outsideClock;
    std::function<GamepadReading(int)> outsideGamepads;
};
