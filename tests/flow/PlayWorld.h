// The whole level of the game, built once per test process from a scratch copy of the data folder,
// with the keyboard and the clock in the test's hands and the game's own frame order to step it.
// Shared by the play tests of the objects and the flow (cubes, traps, rounds, keys, contacts).
#pragma once

#include "Seats.h"
#include "TestSupport.h"

#include <glm/glm.hpp>

#include <string>

class Cube;
class FlameThrower;
class Laser;
class Laserbeam;
class SceneObject;

namespace playworld {

// One frame of a game running at 60 frames per second.
constexpr double frameTime = 1.0 / 60.0;

// Real window, real sound manager (on OpenAL Soft's silent "null" driver), real scene with every
// object and body of the level. Tests reach the game through its singletons; the world adds the
// verbs they need.
class PlayWorld {
public:
    // Builds the world at the first call in the process, with a cube for each seat that the seat
    // table holds taken then (every seat a person, unless the test seated others first).
    static PlayWorld& get();

    // A clean start for a test: the seats as the world was built (no handovers, no keys pressed
    // yet), no keys held, no pause, help, party, debug, wireframe or culling, a new round (which
    // restarts the traps' clocks at the current time) with every cube at rest on its start,
    // health 1, score 0, no jump or fall history, and every sound silent.
    void startRound();

    // One frame as the game runs it: the clock moves on by dt, then the game logic (keys, round
    // clock, contacts), then, unless paused, the physics step (which tells the game logic the
    // time it simulated) and the scene update.
    void frame(double dt = frameTime);
    void frames(int count, double dt = frameTime);
    // Frames of dt until the round time has reached `roundTime` (exactly, for a dt of a power of two).
    void runUntilRoundTime(double roundTime, double dt);

    Cube* cube(const std::string& name);
    FlameThrower* flameThrower();
    Laser* laser();
    Laserbeam* beam();

    // Puts the cube at (x, y, z), upright and at rest.
    void place(Cube* cube, float x, float y, float z);
    glm::vec3 position(Cube* cube);
    glm::vec3 velocity(Cube* cube);
    // Where the level puts the cube at the start of a round.
    glm::vec3 startPosition(Cube* cube);

    // Sounds, observed on the sound manager's own OpenAL sources.
    void silence();                                   // stops every source
    int playingInGroup(const std::string& group);     // sources of the group that are playing now
    bool announcementPlaying(const std::string& name);// the winner announcement of that name
    // Names of every group (and "GameOver/<name>" announcement) with a playing source.
    std::string playingSummary();

    // True when the dispatcher holds a manifold with contact points between the two objects'
    // bodies, in either order; outFirst tells which was the first body.
    bool touching(SceneObject* a, SceneObject* b, SceneObject** outFirst = nullptr);

    // Seconds the last frame's physics step simulated (whole sub-steps, at most ten); 0 for a
    // paused frame. The next frame's contact pass hurts cubes for exactly this long.
    double lastStepTime = 0.0;

    testsupport::FakeKeyboard keyboard;
    testsupport::FakeClock clock;
    SeatKinds seated;  // the seats the world was built with

private:
    PlayWorld();
};

} // namespace playworld
