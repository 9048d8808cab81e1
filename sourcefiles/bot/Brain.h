// One computer player: what it has seen, what it is doing, and the steering it chooses.
#pragma once

#include "Steering.h"

#include <glm/glm.hpp>

#include <array>
#include <deque>
#include <random>
#include <vector>

class Cube;
class LevelMap;
struct TrapSighting;

// How a strength plays. The strengths differ where a player feels it: how late the computer sees
// what happens, how steady its hands are, how close to a drop it dares to fight, how well it
// judges the traps' timing, and how keenly it attacks.
struct BotSkill {
    float reactionTime;     // seconds between something happening and the computer seeing it
    float steeringNoise;    // spread of the wobble on its steering (full push is 1)
    bool keysOnly;          // steers with whole key presses only, as on a keyboard
    float dareMargin;       // closest distance to a drop it accepts for its own cube, in units
    float commitTime;       // seconds it holds a steering before it would think of braking
    float trapMisjudgement; // spread of its error on when a trap switches, in seconds
    float trapCaution;      // seconds of room it leaves to a trap's switch
    float dodgeChance;      // how often it sidesteps a cube charging at it
    float chargeAngle;      // cosine of the widest angle off the push line at which it charges
};

BotSkill skillOfLevel(int level);  // 0 easy, 1 normal, 2 hard

// What a cube looks like to an observer: where it is and how it moves.
struct CubeSighting {
    Cube* cube = nullptr;
    glm::vec3 position = glm::vec3(0.0f);
    glm::vec2 velocity = glm::vec2(0.0f);  // on the ground plane (x, z)
    // For its own cube once perceived: where it last actually saw it and how it moved, before
    // carrying it forward by its keys (a cube held against a wall shows no speed, whatever the
    // keys say).
    glm::vec3 seenPosition = glm::vec3(0.0f);
    glm::vec2 seenVelocity = glm::vec2(0.0f);
};

// The other cubes in the round; a fixed room, so that a glance is a plain value to copy.
struct Rivals {
    static constexpr int room = 7;
    std::array<CubeSighting, room> sightings;
    int count = 0;

    void push_back(const CubeSighting& sighting)
    {
        if (count < room)
            sightings[count++] = sighting;
    }
    bool empty() const { return count == 0; }
    CubeSighting* begin() { return sightings.data(); }
    CubeSighting* end() { return sightings.data() + count; }
    const CubeSighting* begin() const { return sightings.data(); }
    const CubeSighting* end() const { return sightings.data() + count; }
};

// The world at one moment as the computer sees it.
struct Glance {
    double time = 0.0;               // the brain's own clock
    CubeSighting self;
    Rivals rivals;                   // the other cubes in the round
    Steering command;                // what the brain steered in that frame
};

// Everything one cube's computer player needs from the world in one frame.
struct Surroundings {
    const LevelMap* map = nullptr;
    const std::vector<TrapSighting>* traps = nullptr;
    double roundTime = 0.0;
    bool roundOver = false;
    bool tumbling = false;           // party mode: cubes may tip and roll
};

// Created when the computer starts steering a cube; dropped by forget(). Keeps the recent past
// (for its reaction time) and its plan: a target and how it means to push it off.
class Brain {
public:
    Brain(BotSkill skill, std::mt19937& random);

    // This frame's steering for the cube; `now` is the world as it is this frame.
    Steering steer(const Glance& now, const Surroundings& world);

private:
    enum class Plan { roam, approach, charge, backOff, dodge, lap, ledge };

    // perception
    // The world as seen reactionTime ago, carried forward to now (its own cube not through walls).
    Glance perceive(const LevelMap& map) const;
    // decisions: each sets goalVelocity and perhaps bumpTarget
    void decide(const Glance& seen, const Surroundings& world);
    void chooseTarget(const Glance& seen, const Surroundings& world);
    bool watchForCharges(const Glance& seen, const Surroundings& world);
    void roam(const Glance& seen, const Surroundings& world);
    void hunt(const Glance& seen, const Surroundings& world);
    // Goes after a target at an edge behind a wall (or a deck's side) along the ledge at the
    // wall's foot; false when the target is not in such a place or no ledge leads to it.
    bool huntAlongLedge(const Glance& seen, const Surroundings& world, const CubeSighting& prey);
    // Leaves a ledge it stands on: straight back onto the floor, or, walled in, along the ledge
    // to where it opens; false when not on one.
    bool leaveLedge(const Glance& seen, const Surroundings& world);
    void lap(const Glance& seen, const Surroundings& world);
    // Sets goalVelocity towards the goal along a safe way round the drops and round `avoid`.
    void headFor(glm::vec2 self, glm::vec2 goal, float speed, glm::vec2 avoid, const Surroundings& world);
    // steering: the safest good steering towards goalVelocity
    Steering pilot(const Glance& seen, const Surroundings& world);
    Steering addWobble(Steering steering, double frameTime);

    float uniform(float low, float high);
    float normal(float spread);

    BotSkill skill;
    std::mt19937& random;            // the computer players' one generator
    std::deque<Glance> past;         // oldest first; at most a little over reactionTime
    double clock = 0.0;

    float dare = 1.0f;               // the distance to a drop it accepts now (see decide())
    Plan plan = Plan::roam;
    double planUntil = 0.0;          // clock time a timed plan (back off, dodge) ends
    const Cube* target = nullptr;
    glm::vec2 pushDirection = glm::vec2(1.0f, 0.0f);  // the way the target should go over
    double nextTargetChoice = 0.0;
    double targetSince = 0.0;        // clock time it chose its target or last hit it
    const Cube* givenUpTarget = nullptr;  // a cube it could not get at
    double giveUpTargetUntil = 0.0;
    glm::vec2 stuckFrom = glm::vec2(0.0f);  // where its cube was when it last got anywhere
    double stuckSince = 0.0;         // clock time of that
    glm::vec2 givenUpDirection = glm::vec2(0.0f);  // a push line it got stuck on
    double giveUpUntil = 0.0;
    glm::vec2 roamGoal = glm::vec2(0.0f);
    double nextRoamGoal = 0.0;
    const Cube* dodging = nullptr;   // the charger being avoided (or judged harmless)

    glm::vec2 wayGoal = glm::vec2(1e6f);   // the goal the last way was found to
    glm::vec2 waypoint = glm::vec2(0.0f);  // where that way heads now
    double nextWayFinding = 0.0;

    glm::vec2 goalVelocity = glm::vec2(0.0f);
    bool nudging = false;            // its target hangs over an edge: a gentle push will do
    bool huntingOnLedge = false;     // its last thought sent it along a ledge after its target
    float ledgeMargin = 0.0f;        // on a ledge: the closest to a drop it lets its centre go
    float chargeMargin = 1e6f;       // the closest it goes to a drop while charging, when closer than it dares
    const CubeSighting* bumpTarget = nullptr;  // the cube it expects to hit (this frame only)
    CubeSighting bumpSighting;

    std::vector<double> trapErrors;       // its current misjudgement of each trap's switch
    std::vector<double> trapPhaseSeen;    // the phase each error belongs to
    glm::vec2 wobble = glm::vec2(0.0f);
    Steering chosen;                 // the last steering it chose, before the wobble
    double nextThought = 0.0;        // clock time of its next choice
};
