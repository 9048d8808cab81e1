// The player cube in the real level: steering by each player's keys, the speed limits, falling
// out, damage, respawn and the return into a round.
#include "PlayWorld.h"

#include "Camera.h"
#include "Cube.h"
#include "Game.h"
#include "GameLogic.h"
#include "GameState.h"
#include "MeshStorage.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

class CubeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.startRound();
    }

    PlayWorld& world = PlayWorld::get();
};

void expectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One update of every cube with a frame time of 1/16 s, so a held key adds exactly 20/16 = 1.25.
// Each row starts the named cube at `start` (the others at rest); only that cube may change, so
// a key of one player steering another would show.
TEST_F(CubeTest, KeysSteerTheirOwnCubeWithinTheSpeedLimits)
{
    constexpr double dt = 1.0 / 16.0;
    const struct {
        const char* row;
        const char* cube;
        std::vector<int> keys;
        glm::vec3 start;
        bool jumped;
        glm::vec3 expected;
    } cases[] = {
        {"W forward", "Blue", {GLFW_KEY_W}, {0, 0, 0}, false, {0, 0, -1.25f}},
        {"S back", "Blue", {GLFW_KEY_S}, {0, 0, 0}, false, {0, 0, 1.25f}},
        {"A left", "Blue", {GLFW_KEY_A}, {0, 0, 0}, false, {-1.25f, 0, 0}},
        {"D right", "Blue", {GLFW_KEY_D}, {0, 0, 0}, false, {1.25f, 0, 0}},
        {"W and S cancel", "Blue", {GLFW_KEY_W, GLFW_KEY_S}, {2, 0, 3}, false, {2, 0, 3}},
        {"A and D cancel", "Blue", {GLFW_KEY_A, GLFW_KEY_D}, {2, 0, 3}, false, {2, 0, 3}},
        {"W and A: diagonal, not normalised", "Blue", {GLFW_KEY_W, GLFW_KEY_A}, {0, 0, 0}, false, {-1.25f, 0, -1.25f}},
        {"W, S and A: only x", "Blue", {GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_A}, {0, 0, 0}, false, {-1.25f, 0, 0}},
        {"Red I and L", "Red", {GLFW_KEY_I, GLFW_KEY_L}, {0, 0, 0}, false, {1.25f, 0, -1.25f}},
        {"Red K and J", "Red", {GLFW_KEY_K, GLFW_KEY_J}, {0, 0, 0}, false, {-1.25f, 0, 1.25f}},
        {"Green up and left arrows", "Green", {GLFW_KEY_UP, GLFW_KEY_LEFT}, {0, 0, 0}, false, {-1.25f, 0, -1.25f}},
        {"Green down and right arrows", "Green", {GLFW_KEY_DOWN, GLFW_KEY_RIGHT}, {0, 0, 0}, false, {1.25f, 0, 1.25f}},
        {"Yellow keypad 8 and 4", "Yellow", {GLFW_KEY_KP_8, GLFW_KEY_KP_4}, {0, 0, 0}, false, {-1.25f, 0, -1.25f}},
        {"Yellow keypad 2 and 6", "Yellow", {GLFW_KEY_KP_2, GLFW_KEY_KP_6}, {0, 0, 0}, false, {1.25f, 0, 1.25f}},
        {"15 along x cut to 10 without input", "Blue", {}, {15, 0, 0}, false, {10, 0, 0}},
        {"-3 along x kept", "Blue", {}, {-3, 0, 0}, false, {-3, 0, 0}},
        {"-15 along z cut to -10", "Blue", {}, {0, 0, -15}, false, {0, 0, -10}},
        {"D at 9.5 stops at 10", "Blue", {GLFW_KEY_D}, {9.5f, 0, 0}, false, {10, 0, 0}},
        {"A at 9.5 brakes", "Blue", {GLFW_KEY_A}, {9.5f, 0, 0}, false, {8.25f, 0, 0}},
        {"upward 12 cut to 10 before the first jump", "Blue", {}, {0, 12, 0}, false, {0, 10, 0}},
        {"upward 12 kept after a jump", "Blue", {}, {0, 12, 0}, true, {0, 12, 0}},
        {"falling at 30 not limited", "Blue", {}, {0, -30, 0}, false, {0, -30, 0}},
    };
    const std::vector<std::string> names = {"Blue", "Red", "Green", "Yellow"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        world.startRound();
        for (const std::string& name : names) {
            Cube* cube = world.cube(name);
            cube->jumped = name == c.cube && c.jumped;
            const glm::vec3 start = name == c.cube ? c.start : glm::vec3(0.0f);
            cube->getRigidBody()->setLinearVelocity(btVector3(start.x, start.y, start.z));
        }
        for (int key : c.keys)
            world.keyboard.press(key);
        fillSteering(dt);
        for (const std::string& name : names)
            world.cube(name)->update(dt);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            expectVec3Near(world.velocity(world.cube(name)), name == c.cube ? c.expected : glm::vec3(0.0f), 1e-5f);
        }
    }
}

// In the running game a held key drives the cube along its axis, never faster than 10.
TEST_F(CubeTest, HeldKeyDrivesTheCubeInTheRunningGame)
{
    Cube* blue = world.cube("Blue");
    const glm::vec3 start = world.position(blue);
    world.keyboard.press(GLFW_KEY_D);
    float fastest = 0.0f;
    for (int i = 0; i < 66; ++i) {
        world.frame();
        fastest = std::max(fastest, world.velocity(blue).x);
    }
    const glm::vec3 end = world.position(blue);
    EXPECT_GT(end.x, start.x + 2.0f);
    EXPECT_NEAR(end.z, start.z, 0.5f);  // the seams of the ground jostle it a little
    EXPECT_GT(fastest, 5.0f);  // friction on the ground keeps it below the limit
    EXPECT_LE(fastest, 10.0f + 1e-4f);
}

// A fall plays "Falling" once; below the death height the first fall costs half the health and
// puts the cube back at its start with no motion, the second takes it out 20 units along -z.
TEST_F(CubeTest, FallingOutCostsHalfTheHealthThenTheRound)
{
    Cube* blue = world.cube("Blue");
    const glm::vec3 start = world.startPosition(blue);
    GameState* state = GameState::getInstance();

    world.place(blue, start.x, -8.0f, start.z);
    world.frame();
    EXPECT_EQ(world.playingInGroup("Falling"), 1);
    EXPECT_TRUE(blue->falling);
    world.silence();
    world.frames(10);
    EXPECT_GT(world.position(blue).y, state->deathHeight);
    EXPECT_EQ(world.playingInGroup("Falling"), 0) << "a second \"Falling\" in the same fall";

    world.place(blue, start.x, -25.0f, start.z);
    world.frame();
    EXPECT_FLOAT_EQ(blue->health, 0.5f);
    expectVec3Near(world.position(blue), start, 1e-5f);
    expectVec3Near(glm::vec3(blue->model[3]), start, 1e-5f);
    EXPECT_EQ(world.velocity(blue), glm::vec3(0.0f));
    EXPECT_FALSE(blue->falling);
    EXPECT_EQ(state->activePlayers.count("Blue"), 1u);
    EXPECT_EQ(world.playingInGroup("Hit"), 1);

    // A new fall plays "Falling" again.
    world.silence();
    world.place(blue, start.x, -8.0f, start.z);
    world.frame();
    EXPECT_EQ(world.playingInGroup("Falling"), 1);

    world.place(blue, start.x, -25.0f, start.z);
    world.frame();
    EXPECT_FLOAT_EQ(blue->health, 0.0f);
    EXPECT_EQ(state->activePlayers.count("Blue"), 0u);
    EXPECT_EQ(state->allPlayers.at("Blue"), blue);
    EXPECT_EQ(blue->score, 0) << "first cube out of four";
    const glm::vec3 out = world.position(blue);
    EXPECT_NEAR(out.z, start.z - 20.0f, 1e-4f);
    EXPECT_NEAR(out.x, start.x, 1e-4f);
    EXPECT_LT(out.y, state->deathHeight);
    expectVec3Near(glm::vec3(blue->model[3]), out, 1e-4f);

    // Out of the round it just keeps falling: no respawn, no more damage.
    world.frames(5);
    EXPECT_LT(world.position(blue).y, out.y);
    EXPECT_FLOAT_EQ(blue->health, 0.0f);
    EXPECT_EQ(state->activePlayers.size(), 3u);
}

// A fall cut short by a new round does not silence the next one: the cube that was below the
// falling height when the round started plays "Falling" again at its next fall.
TEST_F(CubeTest, NewRoundEndsAFallUnderWay)
{
    Cube* blue = world.cube("Blue");
    const glm::vec3 start = world.startPosition(blue);
    world.place(blue, start.x, -8.0f, start.z);
    world.frame();
    ASSERT_TRUE(blue->falling);
    world.keyboard.press(GLFW_KEY_R);
    world.frame();
    world.keyboard.release(GLFW_KEY_R);
    EXPECT_FALSE(blue->falling);
    world.frames(10);
    world.silence();
    world.place(blue, start.x, -8.0f, start.z);
    world.frame();
    EXPECT_EQ(world.playingInGroup("Falling"), 1);
}

// A cube knocked out while it rests falls on, out of sight: Bullet lets a body that has rested
// for two seconds fall asleep, and a sleeping body moved out of the round would hang in the air
// behind the level. Frames of 1/30 s take two sub-steps each, in which a resting body does sleep.
TEST_F(CubeTest, KnockedOutRestingCubeFallsOn)
{
    Cube* red = world.cube("Red");
    world.frames(120, 1.0 / 30.0);
    ASSERT_GT(red->getRigidBody()->getDeactivationTime(), 2.0f) << "the cube never rested";
    red->takeDamage(1.0f);
    ASSERT_EQ(GameState::getInstance()->activePlayers.count("Red"), 0u);
    const glm::vec3 out = world.position(red);
    world.frames(60, 1.0 / 30.0);
    EXPECT_LT(world.position(red).y, out.y - 10.0f) << "hangs in the air";
}

// Once a winner is declared, a fall costs nothing and the cube simply starts again.
TEST_F(CubeTest, NoFallDamageOnceTheRoundIsWon)
{
    for (const char* name : {"Blue", "Red", "Green"})
        world.cube(name)->takeDamage(1.0f);
    ASSERT_TRUE(GameState::getInstance()->roundOver);
    Cube* yellow = world.cube("Yellow");
    const glm::vec3 start = world.startPosition(yellow);
    world.silence();
    world.place(yellow, start.x, -25.0f, start.z);
    world.frame();
    EXPECT_FLOAT_EQ(yellow->health, 1.0f);
    expectVec3Near(world.position(yellow), start, 1e-5f);
    EXPECT_EQ(GameState::getInstance()->activePlayers.count("Yellow"), 1u);
    EXPECT_EQ(world.playingInGroup("Hit"), 0);
}

// Damage never takes health below 0; "Hit" plays at most once per 0.2 s of the cube being in the
// round. A cube that is out loses nothing and stays silent, since its pause only runs down while
// it is in the round.
TEST_F(CubeTest, TakeDamageAndTheHitSoundPause)
{
    Cube* red = world.cube("Red");
    red->takeDamage(0.3f);
    EXPECT_FLOAT_EQ(red->health, 0.7f);
    EXPECT_EQ(world.playingInGroup("Hit"), 1);
    world.silence();
    red->takeDamage(0.3f);
    EXPECT_FLOAT_EQ(red->health, 0.4f);
    EXPECT_EQ(world.playingInGroup("Hit"), 0) << "\"Hit\" again within 0.2 s";
    world.frames(11);  // 0.183 s: still blocked
    red->takeDamage(0.1f);
    EXPECT_EQ(world.playingInGroup("Hit"), 0);
    world.frames(2);   // 0.217 s: free again
    red->takeDamage(0.1f);
    EXPECT_EQ(world.playingInGroup("Hit"), 1);

    red->takeDamage(5.0f);
    EXPECT_FLOAT_EQ(red->health, 0.0f);
    EXPECT_EQ(GameState::getInstance()->activePlayers.count("Red"), 0u);

    // The damage that takes a cube out plays "Hit"; after that its pause never runs down.
    Cube* green = world.cube("Green");
    world.silence();
    green->takeDamage(1.0f);
    ASSERT_EQ(GameState::getInstance()->activePlayers.count("Green"), 0u);
    EXPECT_EQ(world.playingInGroup("Hit"), 1);
    world.silence();
    world.frames(60);
    green->takeDamage(0.25f);
    EXPECT_FLOAT_EQ(green->health, 0.0f);
    EXPECT_EQ(world.playingInGroup("Hit"), 0) << "the pause of a cube that is out never ends";
}

// reset brings a cube that is out back to its start with full health, keeps its score and jump,
// and gives it the rotation freedom of the current party mode.
TEST_F(CubeTest, ResetBringsACubeBackIntoTheRound)
{
    GameState* state = GameState::getInstance();
    Cube* green = world.cube("Green");
    green->score = 7;
    green->jump();
    green->takeDamage(1.0f);
    world.frames(20);
    ASSERT_EQ(state->activePlayers.count("Green"), 0u);

    state->partyMode = true;
    green->reset();
    EXPECT_EQ(state->activePlayers.at("Green"), green);
    EXPECT_FLOAT_EQ(green->health, 1.0f);
    expectVec3Near(world.position(green), world.startPosition(green), 1e-5f);
    EXPECT_EQ(world.velocity(green), glm::vec3(0.0f));
    EXPECT_EQ(green->score, 7);
    EXPECT_TRUE(green->jumped);
    EXPECT_EQ(green->getRigidBody()->getAngularFactor(), btVector3(1, 1, 1));
    EXPECT_EQ(green->getRigidBody()->getActivationState(), ACTIVE_TAG);
}

// Party mode lets a cube tumble; switching it off again limits it to turning about y, without
// righting a cube that has tipped over in the same moment (it stands up over the next frames).
TEST_F(CubeTest, AngularFactorFollowsPartyMode)
{
    GameState* state = GameState::getInstance();
    Cube* yellow = world.cube("Yellow");
    EXPECT_EQ(yellow->getRigidBody()->getAngularFactor(), btVector3(0, 1, 0));

    state->partyMode = true;
    yellow->applyAngularFactor();
    EXPECT_EQ(yellow->getRigidBody()->getAngularFactor(), btVector3(1, 1, 1));
    btTransform tipped = yellow->getRigidBody()->getWorldTransform();
    tipped.setRotation(btQuaternion(btVector3(1, 0, 0), 0.7f));
    yellow->getRigidBody()->setWorldTransform(tipped);

    state->partyMode = false;
    yellow->applyAngularFactor();
    EXPECT_EQ(yellow->getRigidBody()->getAngularFactor(), btVector3(0, 1, 0));
    EXPECT_NEAR(yellow->getRigidBody()->getWorldTransform().getRotation().getAngle(), 0.7f, 1e-5f);
}

// F7 twice: the cubes that party mode tipped onto an edge or a corner stand upright again within
// half a second, where they are, instead of staying tilted with no way to turn back. Each cube
// gets its own tilt, and Yellow its own turn about y, which it keeps.
TEST_F(CubeTest, PartyModeEndStandsTheCubesUp)
{
    GameState* state = GameState::getInstance();
    const struct {
        const char* name;
        btQuaternion tilt;
    } cases[] = {
        {"Blue", btQuaternion(btVector3(1, 0, 0), 0.785f)},                        // on an edge
        {"Red", btQuaternion(btVector3(1, 0, 1).normalized(), 0.9553f)},           // on a corner
        {"Green", btQuaternion(btVector3(0, 0, 1), 2.5f)},                          // most of the way over
        {"Yellow", btQuaternion(btVector3(0, 1, 0), 0.6f) * btQuaternion(btVector3(1, 0, 0), 0.4f)},
    };
    world.keyboard.press(GLFW_KEY_F7);
    testing::internal::CaptureStdout();
    world.frame();
    world.keyboard.release(GLFW_KEY_F7);
    ASSERT_TRUE(state->partyMode);
    std::map<std::string, glm::vec3> placed;
    for (const auto& c : cases) {
        Cube* cube = world.cube(c.name);
        const glm::vec3 start = world.startPosition(cube);
        // High enough that the lowest corner clears the floor.
        world.place(cube, start.x, start.y + 0.5f, start.z);
        btTransform tilted = cube->getRigidBody()->getWorldTransform();
        tilted.setRotation(c.tilt);
        cube->getRigidBody()->setWorldTransform(tilted);
        placed[c.name] = world.position(cube);
    }
    world.frame();
    world.keyboard.press(GLFW_KEY_F7);
    world.frame();
    world.keyboard.release(GLFW_KEY_F7);
    ASSERT_FALSE(state->partyMode);
    world.frames(30);
    testing::internal::GetCapturedStdout();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cube* cube = world.cube(c.name);
        const btMatrix3x3& basis = cube->getRigidBody()->getWorldTransform().getBasis();
        float nearest = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
            nearest = std::max(nearest, std::fabs(basis.getColumn(axis).y()));
        EXPECT_GT(nearest, std::cos(0.01f)) << "an axis of the cube stands within 0.01 radians of upright";
        const glm::vec3 now = world.position(cube);
        EXPECT_NEAR(now.x, placed[c.name].x, 0.05f) << "moved across the floor";
        EXPECT_NEAR(now.z, placed[c.name].z, 0.05f) << "moved across the floor";
    }
    // The turn about y that Yellow had is kept: only the tilt goes.
    const btVector3 front = world.cube("Yellow")->getRigidBody()->getWorldTransform().getBasis().getColumn(2);
    EXPECT_NEAR(std::atan2(front.x(), front.z()), 0.6f, 0.02f);
}

// A cube made and destroyed outside the level registers itself under its name, and on
// destruction leaves neither its body in the world nor its name in the player maps.
TEST_F(CubeTest, DestroyedCubeLeavesTheWorldAndThePlayerMaps)
{
    GameState* state = GameState::getInstance();
    Scene* scene = Scene::getInstance();
    const int bodiesBefore = state->dynamicsWorld->getNumCollisionObjects();
    auto* extra = new Cube(new Controller(GLFW_KEY_Z, GLFW_KEY_X, GLFW_KEY_C, GLFW_KEY_V), scene->camera,
                           scene->vertexShader, scene->fragmentShader, MeshStorage::getInstance()->getMesh("Blue"),
                           scene->getTexture("Blue.jpg"), scene->getTexture("1Dtexture.png"), "Extra");
    EXPECT_EQ(state->allPlayers.at("Extra"), extra);
    EXPECT_EQ(state->activePlayers.at("Extra"), extra);
    extra->init();
    EXPECT_EQ(state->dynamicsWorld->getNumCollisionObjects(), bodiesBefore + 1);
    EXPECT_EQ(extra->getRigidBody()->getUserPointer(), static_cast<SceneObject*>(extra));
    EXPECT_FLOAT_EQ(extra->getRigidBody()->getInvMass(), 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(extra->getRigidBody()->getFriction(), 1.15f);
    EXPECT_FLOAT_EQ(extra->getRigidBody()->getRestitution(), 1.55f);
    EXPECT_EQ(extra->getRigidBody()->getBroadphaseHandle()->m_collisionFilterGroup, 1);
    EXPECT_EQ(extra->getRigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 7);

    delete extra;
    EXPECT_EQ(state->dynamicsWorld->getNumCollisionObjects(), bodiesBefore);
    EXPECT_EQ(state->allPlayers.count("Extra"), 0u);
    EXPECT_EQ(state->activePlayers.count("Extra"), 0u);
    world.frames(3);  // the world steps on without the body
}

} // namespace
