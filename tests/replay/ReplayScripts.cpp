// The scripted matches behind the reference replays.
#include "ReplayScripts.h"

#include "Game.h"
#include "Gl.h"
#include "Options.h"
#include "Platform.h"
#include "Seats.h"

#include <cmath>

namespace replayscripts {

namespace {

// Seventeen and a half seconds of play that uses every command key, the free camera's keys and
// every cube's steering. First the seats go to the computer and come back to their people one by
// one; every command goes on and off: jump, party, debug with the free camera, wireframe, culling,
// pause and continue, the help, the keys without a command, a reset. Then Blue, Red and Green drive
// off the level twice each and drop out, Red once through the flame thrower's fire and Green once
// through the laser's beam; Yellow wins the round, Space starts the next one, and Escape ends the
// match.
Reference makeEveryKey()
{
    Reference reference;
    reference.name = "every-key";
    reference.frames = 1050;
    reference.keys = {
        {GLFW_KEY_C, 5, 6},             // every idle seat to the computer...
        {GLFW_KEY_W, 10, 40},           // ...and back to its person, seat by seat, at the steering keys
        {GLFW_KEY_L, 15, 50},
        {GLFW_KEY_KP_4, 20, 45},
        {GLFW_KEY_DOWN, 25, 35},
        {GLFW_KEY_UP, 30, 35},          // both keys of an axis cancel out
        {GLFW_KEY_BACKSPACE, 60, 62},   // every cube jumps
        {GLFW_KEY_F7, 70, 71},          // party on: tumbling cubes and party sounds
        {GLFW_KEY_T, 75, 76},           // debug on: the free camera flies with the arrow keys
        {GLFW_KEY_UP, 77, 84},
        {GLFW_KEY_LEFT, 80, 86},
        {GLFW_KEY_F3, 85, 86},          // wireframe on
        {GLFW_KEY_F8, 87, 88},          // culling on
        {GLFW_KEY_F3, 89, 90},          // wireframe off
        {GLFW_KEY_F8, 91, 92},          // culling off
        {GLFW_KEY_T, 93, 94},           // debug off
        {GLFW_KEY_F7, 95, 96},          // party off
        {GLFW_KEY_P, 100, 103},         // pause
        {GLFW_KEY_I, 105, 115},         // steering while paused does nothing
        {GLFW_KEY_SPACE, 120, 121},     // Space while paused continues
        {GLFW_KEY_P, 130, 131},         // pause
        {GLFW_KEY_P, 140, 141},         // continue
        {GLFW_KEY_F1, 145, 146},        // help on: the round stands still...
        {GLFW_KEY_F1, 150, 151},        // ...and goes on when it is closed
        {GLFW_KEY_F2, 147, 148},
        {GLFW_KEY_F4, 149, 150},
        {GLFW_KEY_F5, 151, 152},
        {GLFW_KEY_F9, 153, 154},
        {GLFW_KEY_SPACE, 155, 156},     // during a round: nothing
        {GLFW_KEY_F7, 157, 158},        // party on, ended by the reset
        {GLFW_KEY_R, 160, 161},         // a new round
        {GLFW_KEY_A, 170, 760},         // Blue drives off the left edge, twice
        {GLFW_KEY_KP_8, 200, 210},      // Yellow moves a little and stays on the level
        {GLFW_KEY_KP_2, 215, 225},
        {GLFW_KEY_L, 400, 950},         // Red off the right edge twice, the second time through the fire
        {GLFW_KEY_DOWN, 440, 900},      // Green off the front twice, the first time through the laser
        {GLFW_KEY_SPACE, 960, 961},     // the round is won: the next one
        {GLFW_KEY_S, 970, 1020},
        {GLFW_KEY_J, 970, 1010},
        {GLFW_KEY_RIGHT, 980, 1030},
        {GLFW_KEY_KP_6, 980, 1040},
        {GLFW_KEY_BACKSPACE, 1030, 1031},
        {GLFW_KEY_ESCAPE, 1050, 1050},
    };
    return reference;
}

// Four computer players fight in the arena for twelve seconds; R starts a new round twice, which
// with "random" builds the level again in another arena each time.
Reference makeArenaMatch(const std::string& arena)
{
    Reference reference;
    reference.name = "arena-" + arena;
    reference.arena = arena;
    reference.computersPlay = true;
    reference.frames = 720;
    reference.keys = {
        {GLFW_KEY_R, 300, 301},
        {GLFW_KEY_R, 540, 541},
        {GLFW_KEY_ESCAPE, 720, 720},
    };
    return reference;
}

} // namespace

const std::vector<Reference>& references()
{
    static const std::vector<Reference> all = [] {
        std::vector<Reference> list = {makeEveryKey()};
        for (const char* arena : {"bridge", "ring", "square", "terraces", "random"})
            list.push_back(makeArenaMatch(arena));
        return list;
    }();
    return all;
}

std::vector<Reference> arenaReferences()
{
    return std::vector<Reference>(references().begin() + 1, references().end());
}

const Reference& everyKeyReference()
{
    return references().front();
}

std::string referencePath(const Reference& reference)
{
    return "tests/replay/reference/" + reference.name + ".replay";
}

std::function<int(int key)> scriptedKeys(const std::vector<KeyHold>& script)
{
    return [script](int key) {
        const long frame = std::lround(readClock() * 60.0);
        for (const KeyHold& hold : script) {
            if (hold.key == key && frame >= hold.from && frame <= hold.to)
                return GLFW_PRESS;
        }
        return GLFW_RELEASE;
    };
}

int recordReference(const Reference& reference, const std::string& path)
{
    setKeyReader(scriptedKeys(reference.keys));
    Options options;
    options.record = path;
    options.fixedStep = true;
    // Four people at the keys, whatever the settings file says: the script steers every cube.
    const SeatKind kind = reference.computersPlay ? SeatKind::computer : SeatKind::person;
    options.seats = SeatKinds{kind, kind, kind, kind};
    if (!reference.arena.empty())
        options.arena = reference.arena;
    options.botLevel = BotLevel::normal;
    // Escape ends the script; the frame limit only guards against a script that lost it.
    options.frames = reference.frames;
    return runGame(options);
}

} // namespace replayscripts
