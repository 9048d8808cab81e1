// Scripted matches for the reference replays: which keys are held in which frames, fed to the
// game through its keyboard door while it records on the fixed clock.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace replayscripts {

// A key held from frame `from` to frame `to`, both included (frames count from 1).
struct KeyHold {
    int key;
    int from;
    int to;
};

// A reference replay: its file under tests/replay/reference/ and the keys that play it. The
// script ends with Escape, which ends the recording after `frames` frames.
struct Reference {
    std::string name;
    std::vector<KeyHold> keys;
    int frames;
    std::string arena;             // played with --arena; empty: none given (today's level)
    bool computersPlay = false;    // the computer on every seat; else four people at the keys
};

// Every reference replay that is committed.
const std::vector<Reference>& references();
// The one that presses every command key and steers every cube.
const Reference& everyKeyReference();
// The ones played in an arena, one per shipped arena and one with "random".
std::vector<Reference> arenaReferences();

// Its file, from the repository root.
std::string referencePath(const Reference& reference);

// A key reader that plays the script. The frame is read from the game's clock, so it needs the
// fixed clock (frame n at n/60 s).
std::function<int(int key)> scriptedKeys(const std::vector<KeyHold>& script);

// Records the reference into `path` in this process: scripted keys, fixed clock; returns the
// game's exit status. The game can run once per process.
int recordReference(const Reference& reference, const std::string& path);

} // namespace replayscripts
