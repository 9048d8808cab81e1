// The computer player on the real level, with real physics and the game's rules: it keeps its
// cube on the level, stops at the pit, waits for the laser beam, pushes an idle cube off, goes
// after one in the gutter beside a deck, gets out of the fire in the small square, and drives its
// winner's lap round the ring's pit.
#include "PlayWorld.h"

#include "ArenaPlay.h"
#include "ComputerPlayers.h"
#include "Cube.h"
#include "FlameThrower.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Laserbeam.h"
#include "LevelMap.h"
#include "Scene.h"
#include "Seats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

class ComputerPlayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.startRound();
        computer->setLevel(BotLevel::normal);
        computer->seed(7);
    }

    // The computer takes the cube's seat; the others stay with their (idle) people.
    void seatComputer(Cube* cube)
    {
        SeatKinds kinds = {SeatKind::person, SeatKind::person, SeatKind::person, SeatKind::person};
        kinds[seatIndex(cube->name)] = SeatKind::computer;
        Seats::getInstance()->seat(kinds);
    }

    // The level's map, as the computer players build it from the world.
    LevelMap levelMap()
    {
        LevelMap map;
        map.build(state->dynamicsWorld);
        return map;
    }

    // Builds another arena's level in place of the one played, out of the test's console.
    static void playArena(const std::string& name)
    {
        testing::internal::CaptureStdout();
        ArenaPlay::getInstance()->choose(name);
        Scene::getInstance()->rebuildLevel();
        testing::internal::GetCapturedStdout();
    }

    // Takes the cube out of the round through the rules.
    void takeOut(const std::string& name)
    {
        world.cube(name)->takeDamage(1.0f);
    }

    PlayWorld& world = PlayWorld::get();
    GameState* state = GameState::getInstance();
    GameLogic* logic = GameLogic::getInstance();
    ComputerPlayers* computer = ComputerPlayers::getInstance();
};

// From every start, with the other three cubes idle in the round, the computer hunts for ten
// seconds (the beam is lit from 5 s to 8 s, the flame from 8 s) without its own cube ever leaving
// the floor, and without more than a graze from an armed trap (a bounce off the cube it charges
// can throw it against one for a moment). Guards against a player that drives off an edge, into the pit
// or through a lit trap on its own.
TEST_F(ComputerPlayersTest, KeepsItsCubeOnTheLevelFromEveryStart)
{
    for (const char* name : {"Blue", "Red", "Green", "Yellow"}) {
        SCOPED_TRACE(name);
        SetUp();
        Cube* cube = world.cube(name);
        seatComputer(cube);
        float lowest = world.position(cube).y;
        for (int i = 0; i < 600; ++i) {
            world.frame();
            lowest = std::min(lowest, world.position(cube).y);
        }
        EXPECT_GT(lowest, 0.0f);
        EXPECT_GT(cube->health, 0.85f);  // at most 0.3 s in a lit trap, where a full phase is 3 s
        EXPECT_TRUE(state->activePlayers.count(name));
    }
}

// A cube driven at speed straight at the pit, with its only rival straight across the pit, and
// the computer taking over: it brakes short of the edge and never drops in. Guards against a
// player that sees the drop too late, brakes too weakly for the floor it is on, or heads for its
// target through the pit.
TEST_F(ComputerPlayersTest, StopsAtTheEdgeOfThePit)
{
    const struct {
        const char* hunter;
        glm::vec3 place;
        glm::vec3 velocity;
        const char* rival;
        glm::vec3 rivalPlace;
    } runs[] = {
        // the pit spans x -2..2, z -1..2
        {"Blue", {-5.0f, 0.605f, 0.5f}, {8.0f, 0.0f, 0.0f}, "Red", {5.5f, 0.605f, 0.5f}},        // from the left
        {"Yellow", {5.0f, 0.605f, 0.5f}, {-8.0f, 0.0f, 0.0f}, "Green", {-5.5f, 0.605f, 0.5f}},   // from the right
        {"Green", {0.0f, 0.605f, 4.3f}, {0.0f, 0.0f, -8.0f}, "Blue", {0.0f, 0.605f, -4.5f}},     // from the front
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.hunter);
        SetUp();
        for (const char* name : {"Blue", "Red", "Green", "Yellow"}) {
            if (std::string(name) != run.hunter && std::string(name) != run.rival)
                takeOut(name);
        }
        Cube* cube = world.cube(run.hunter);
        seatComputer(cube);
        world.place(world.cube(run.rival), run.rivalPlace.x, run.rivalPlace.y, run.rivalPlace.z);
        world.place(cube, run.place.x, run.place.y, run.place.z);
        cube->getRigidBody()->setLinearVelocity(btVector3(run.velocity.x, run.velocity.y, run.velocity.z));
        float lowest = run.place.y;
        for (int i = 0; i < 120; ++i) {
            world.frame();
            lowest = std::min(lowest, world.position(cube).y);
        }
        EXPECT_GT(lowest, 0.0f);
        EXPECT_FLOAT_EQ(cube->health, 1.0f);
    }
}

// The target stands beyond the laser beam while the beam is on: the computer does not touch the
// lit beam, and crosses once it is off. Guards against a player that ignores the traps' phases
// (and one that never crosses at all).
TEST_F(ComputerPlayersTest, WaitsForTheBeamAndCrossesWhenItIsOff)
{
    takeOut("Red");
    takeOut("Yellow");
    Cube* hunter = world.cube("Blue");
    Cube* target = world.cube("Green");
    world.runUntilRoundTime(5.5, playworld::frameTime);  // the beam comes on at 5 s, for 3 s
    ASSERT_TRUE(world.beam()->active);
    seatComputer(hunter);
    world.place(hunter, -6.0f, 0.605f, 2.5f);
    world.place(target, -6.0f, 0.605f, 7.5f);

    bool touchedLitBeam = false;
    bool crossedWhileLit = false;
    bool crossedAfter = false;
    while (logic->getRoundTime() < 13.0 && !crossedAfter) {
        world.frame();
        const bool lit = world.beam()->active;
        touchedLitBeam = touchedLitBeam || (lit && world.touching(hunter, world.beam()));
        const bool beyond = world.position(hunter).z > 5.5f;  // past the beam's line
        crossedWhileLit = crossedWhileLit || (lit && beyond);
        crossedAfter = !lit && beyond;
    }
    EXPECT_FALSE(touchedLitBeam);
    EXPECT_FALSE(crossedWhileLit);
    EXPECT_TRUE(crossedAfter);
    EXPECT_FLOAT_EQ(hunter->health, 1.0f);
}

// One idle cube left against the computer: within half a minute it is pushed over an edge and
// falls, while the computer's own cube stays on. Guards
// against a player that lines up but never charges, or charges it towards the middle of the level.
TEST_F(ComputerPlayersTest, PushesAnIdleCubeOff)
{
    takeOut("Green");
    takeOut("Yellow");
    Cube* hunter = world.cube("Blue");
    Cube* idle = world.cube("Red");
    seatComputer(hunter);
    float hunterLowest = world.position(hunter).y;
    bool pushedOff = false;
    while (logic->getRoundTime() < 30.0 && !pushedOff) {
        world.frame();
        hunterLowest = std::min(hunterLowest, world.position(hunter).y);
        pushedOff = world.position(idle).y < state->fallingHeight;
    }
    EXPECT_TRUE(pushedOff);
    EXPECT_GT(hunterLowest, 0.0f);
    EXPECT_FLOAT_EQ(hunter->health, 1.0f);
}

// The level's map, made by ray tests: the right-hand deck is reached up its ramp, never over the
// ramp's low side (a step a cube's box cannot climb, though far lower than the deck's own side),
// and a way that scrapes along a wall is a clear way but not a roomy one. Guards against a
// player that presses for minutes against a ramp's side or a wall's corner on its way.
TEST_F(ComputerPlayersTest, MapKnowsRampsFromTheirSides)
{
    const LevelMap map = levelMap();
    const struct {
        const char* what;
        glm::vec2 from;
        glm::vec2 to;
        bool clear;
        bool roomy;
    } ways[] = {
        {"up the ramp onto the deck", {9.5f, -2.0f}, {9.5f, -6.5f}, true, true},
        {"onto the ramp over its low side", {6.0f, -4.5f}, {9.5f, -4.5f}, false, false},
        {"onto the deck over its side", {6.0f, -6.5f}, {9.5f, -6.5f}, false, false},
        {"along the deck's side, a cube's half away", {6.6f, -4.0f}, {6.6f, -7.5f}, true, false},
        {"across open ground", {4.5f, -2.0f}, {4.5f, 4.0f}, true, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        EXPECT_EQ(map.isClearWay(way.from, way.to, 0.0f), way.clear);
        EXPECT_EQ(map.isRoomyWay(way.from, way.to, 0.0f), way.roomy);
    }
}

// Which cubes a charge can reach, by the level's map: on the same floor with nothing higher
// between, or along a ramp; never from the deck above a cube, nor from the ground below the deck
// (or the deck's rim) a cube stands on. Guards against a player that lines up on a deck to push a
// cube in the gutter below it, or charges under a cube hanging off a deck's rim, for the rest of
// the round.
TEST_F(ComputerPlayersTest, MapKnowsWhichCubesAChargeCanReach)
{
    const LevelMap map = levelMap();
    const struct {
        const char* what;
        glm::vec2 from;
        glm::vec2 to;
        float restsOn;  // the height of the floor the target cube rests on
        bool reaches;
    } charges[] = {
        {"across open ground", {4.5f, -2.0f}, {4.5f, 3.0f}, 0.0f, true},
        {"on the right-hand deck, at a cube on its rim", {9.5f, -6.5f}, {11.9f, -6.5f}, 1.0f, true},
        {"down the ramp, at a cube at its foot", {9.5f, -6.5f}, {9.5f, -3.0f}, 0.0f, true},
        {"from the deck, at a cube in the gutter beside it", {9.5f, -6.5f}, {12.6f, -6.5f}, 0.0f, false},
        {"from the ground, at a cube on the deck's rim", {4.0f, -6.5f}, {7.2f, -6.5f}, 1.0f, false},
        {"from the ground, under a cube hanging off the left-hand deck", {-5.0f, -3.7f}, {-8.5f, -3.8f}, 1.5f, false},
        {"through the wall in the middle of the back", {0.0f, -6.0f}, {0.0f, -8.8f}, 0.0f, false},
    };
    for (const auto& charge : charges) {
        SCOPED_TRACE(charge.what);
        EXPECT_EQ(map.canChargeAt(charge.from, charge.to, charge.restsOn), charge.reaches);
    }
}

// A cube hanging over the back edge, behind the left-hand deck's wall, is reached only along the
// narrow strip at the wall's foot, and that walk follows the edge. The way back to the floor is
// straight across the edge wherever in its quarter-unit cell the cube hangs, and the deck stands
// between the floor in front of it and the strip, while the gutter beside the deck is as low as
// the strip. Guards against a player that walks the strip crooked (off it on one side, into the
// wall on the other) or takes the deck above for a place to push from.
TEST_F(ComputerPlayersTest, MapLeadsStraightAlongTheStripBehindADeck)
{
    const LevelMap map = levelMap();
    for (float x : {-9.5f, -9.46f, -9.38f, -9.3f, -12.55f}) {
        for (float z : {-9.1f, -9.3f, -9.45f}) {
            SCOPED_TRACE("hanging at " + std::to_string(x) + ", " + std::to_string(z));
            const glm::vec2 back = map.towardsNearestFloor(x, z);
            EXPECT_NEAR(back.x, 0.0f, 1e-4f);
            EXPECT_NEAR(back.y, 1.0f, 1e-4f);
        }
    }
    EXPECT_GT(map.highestFloor({-9.5f, -5.8f}, {-9.5f, -9.3f}), 1.0f);    // over the deck
    EXPECT_LT(map.highestFloor({-12.8f, -5.8f}, {-12.8f, -9.3f}), 0.3f);  // down the gutter beside it
    EXPECT_LT(map.clearance(-12.8f, -7.0f), 0.6f);                        // too narrow to line up in
}

// A cube that finds itself in the gutter between the right-hand deck's side and the level's edge
// (a cube's width, too tight for the way finding) and wants to be on the far side of the deck is
// led along the gutter towards its open end, not straight at the deck's side. Guards against a
// player that presses against a wall for the rest of the round.
TEST_F(ComputerPlayersTest, MapLeadsOutOfTheGutterBesideADeck)
{
    const LevelMap map = levelMap();
    const glm::vec2 inGutter(12.3f, -7.0f);
    const glm::vec2 beyondTheDeck(5.5f, -7.0f);
    const glm::vec2 next = map.waypoint(inGutter, beyondTheDeck, 0.9f, glm::vec2(1e6f), 1.9f);
    SCOPED_TRACE("heads for " + std::to_string(next.x) + ", " + std::to_string(next.y));
    EXPECT_GT(next.x, 11.9f);   // still in the gutter, beside the deck
    EXPECT_GT(next.y, -6.5f);   // along it, towards its open end in front
    EXPECT_TRUE(map.isClearWay(inGutter, next, 0.0f));
}

// An idle cube in the gutter between the right-hand deck's side and the level's edge, too narrow
// to line up in and below the deck, with the computer on the deck: it goes round, down into the
// gutter, and nudges the cube along it, without falling. Each seed plays it anew. Guards against a
// player that goes to and fro on the deck above its target for the rest of the round.
TEST_F(ComputerPlayersTest, GoesIntoTheGutterBesideADeckAfterACube)
{
    for (unsigned seed : {7u, 8u, 9u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SetUp();
        computer->seed(seed);
        takeOut("Green");
        takeOut("Yellow");
        Cube* hunter = world.cube("Blue");
        Cube* idle = world.cube("Red");
        const glm::vec3 inGutter(12.6f, 0.61f, -6.5f);
        world.place(idle, inGutter.x, inGutter.y, inGutter.z);
        world.place(hunter, 9.5f, 1.61f, -6.5f);
        seatComputer(hunter);
        float hunterLowest = world.position(hunter).y;
        bool nudged = false;
        while (logic->getRoundTime() < 20.0 && !nudged) {
            world.frame();
            hunterLowest = std::min(hunterLowest, world.position(hunter).y);
            nudged = glm::length(world.position(idle) - inGutter) > 1.0f;
        }
        EXPECT_TRUE(nudged);
        EXPECT_GT(hunterLowest, 0.0f);
    }
}

// In the square the fire burns in the middle of a small floor: a push held for a whole second
// from there carries a cube over an edge, and a short push and a stop leave it in the fire. A
// hard player standing at rest in the burning fire, with its target beyond it, still gets out at
// once, its push held until it is clear and then a stop. Guards against a player that sees no
// safe way out of a wide trap, stays in it swinging its keys from side to side and burns.
TEST_F(ComputerPlayersTest, GetsOutOfTheFireInTheSquare)
{
    playArena("square");
    struct BackToTodaysLevel {
        ~BackToTodaysLevel() { playArena(defaultArenaName); }
    } backAfterwards;
    const struct {
        const char* what;
        glm::vec2 hunter;
        glm::vec2 target;
    } cases[] = {
        {"target straight behind the fire", {0.0f, 0.7f}, {0.0f, -3.5f}},
        {"target in front of the fire", {0.0f, 0.3f}, {0.0f, 4.0f}},
        {"target to the left, across the fire", {0.4f, 0.5f}, {-4.0f, 0.5f}},
        {"target in a corner", {-0.3f, 1.2f}, {4.5f, -2.5f}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        SetUp();
        takeOut("Green");
        takeOut("Yellow");
        Cube* hunter = world.cube("Blue");
        Cube* target = world.cube("Red");
        computer->setLevel(BotLevel::hard);
        world.runUntilRoundTime(8.25, playworld::frameTime);  // the fire burns from 8 s to 11 s
        ASSERT_TRUE(Scene::getInstance()->flameThrower->active);
        world.place(target, row.target.x, 0.605f, row.target.y);
        world.place(hunter, row.hunter.x, 0.605f, row.hunter.y);
        seatComputer(hunter);
        world.frames(120);
        EXPECT_GT(hunter->health, 0.6f);  // out within about half a second: the fire takes 0.5 a second
        EXPECT_GT(world.position(hunter).y, 0.0f);
    }
}

// In the ring the pit is a rectangle and the winner's lap a circle round it, close to the pit's
// corners. A lone winner starting from each start place drives its lap for 25 s: it goes round
// (once at least) and its cube's centre never gets nearer than a few tenths to any edge. Guards
// against a lap that heads for a point on its circle ahead and so runs a smaller circle than the
// one chosen for its room, cutting over the pit's corners, where a cube hanging over the edge
// catches on the pit's wall and is carried in.
TEST_F(ComputerPlayersTest, DrivesItsWinnersLapOnItsLoopRoundTheRingsPit)
{
    playArena("ring");
    struct BackToTodaysLevel {
        ~BackToTodaysLevel() { playArena(defaultArenaName); }
    } backAfterwards;
    for (const char* name : {"Blue", "Red", "Green", "Yellow"}) {
        SCOPED_TRACE(name);
        SetUp();
        const LevelMap map = levelMap();
        Cube* winner = world.cube(name);
        for (const char* other : {"Blue", "Red", "Green", "Yellow"}) {
            if (std::string(other) != name)
                takeOut(other);
        }
        ASSERT_TRUE(state->roundOver);
        seatComputer(winner);
        float leastRoom = 1e9f;
        float turned = 0.0f;
        glm::vec2 last = glm::vec2(world.position(winner).x, world.position(winner).z) - map.lapCentre;
        for (int i = 0; i < 1500; ++i) {
            world.frame();
            const glm::vec3 at = world.position(winner);
            leastRoom = std::min(leastRoom, map.clearance(at.x, at.z));
            const glm::vec2 now = glm::vec2(at.x, at.z) - map.lapCentre;
            turned += std::atan2(last.x * now.y - last.y * now.x, glm::dot(last, now));
            last = now;
        }
        EXPECT_GT(leastRoom, 0.3f);
        EXPECT_GT(std::abs(turned), 6.2831853f);
        EXPECT_GT(world.position(winner).y, 0.0f);
    }
}

} // namespace
