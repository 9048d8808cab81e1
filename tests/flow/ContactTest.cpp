// The contact events of the real game: bumping cubes moo once per frame, a trap that a cube
// touches is told so, and the contacts of the last step are handled again while the game is
// paused, though they hurt no one then.
#include "PlayWorld.h"

#include "Cube.h"
#include "FlameThrower.h"
#include "GameLogic.h"
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "Laserbeam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

constexpr float restingY = 0.605f;

class ContactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.startRound();
    }

    // Cube pairs whose manifold holds contact points now, i.e. what the next contact pass sees.
    int touchingCubePairs()
    {
        const std::vector<std::string> names = {"Blue", "Red", "Green", "Yellow"};
        int pairs = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            for (std::size_t j = i + 1; j < names.size(); ++j) {
                if (world.touching(world.cube(names[i]), world.cube(names[j])))
                    ++pairs;
            }
        }
        return pairs;
    }

    // Seeds the C generator so that its next `count` sound choices among `size` sounds differ:
    // should a group be played several times, that many of its sounds would be heard.
    static void seedForDistinctChoices(int count, int size)
    {
        for (unsigned seed = 1;; ++seed) {
            std::srand(seed);
            std::set<int> choices;
            for (int i = 0; i < count; ++i)
                choices.insert(std::rand() % size);
            if (static_cast<int>(choices.size()) == count) {
                std::srand(seed);
                return;
            }
        }
    }

    PlayWorld& world = PlayWorld::get();
    GameState* state = GameState::getInstance();
};

// Three cubes pushed together in a row and a fourth against the middle one: several cube pairs
// touch, yet one "Muh" plays per frame, also while paused (the contacts of the last step). The
// sound choices are seeded apart, so a "Muh" per pair would be heard as several sounds.
TEST_F(ContactTest, OneMooPerFrameHoweverManyCubesTouch)
{
    const int muhSounds = static_cast<int>(GlobalSoundManager::getInstance()->soundGroups.at("Muh").size());
    world.place(world.cube("Blue"), -6.0f, restingY, -4.0f);
    world.place(world.cube("Red"), -4.8f, restingY, -4.0f);
    world.place(world.cube("Green"), -3.6f, restingY, -4.0f);
    world.place(world.cube("Yellow"), -4.8f, restingY, -2.8f);
    world.keyboard.press(GLFW_KEY_D);      // Blue pushes right
    world.keyboard.press(GLFW_KEY_LEFT);   // Green pushes left
    world.keyboard.press(GLFW_KEY_KP_8);   // Yellow pushes forward
    world.frame();
    // Two frames of play, then five paused ones, which see the same contacts again and again.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        if (i == 2)
            state->paused = true;
        const int pairs = touchingCubePairs();
        ASSERT_GE(pairs, 2);
        world.silence();
        seedForDistinctChoices(pairs, muhSounds);
        world.frame();
        EXPECT_EQ(world.playingInGroup("Muh"), 1);
        EXPECT_EQ(world.playingSummary(), "Muh");
    }
}

// Cubes apart make no sound.
TEST_F(ContactTest, NoMooWithoutTouchingCubes)
{
    world.frames(30);
    ASSERT_EQ(touchingCubePairs(), 0);
    world.silence();
    world.frame();
    EXPECT_EQ(world.playingSummary(), "");
}

// A cube in each armed trap: the manifolds list the cube first, as the contact pass expects, and
// one pass takes 0.5 x the contact time it is given from each cube, whatever that time.
TEST_F(ContactTest, TrapManifoldHitsTheCube)
{
    world.runUntilRoundTime(15.0, 0.25);  // flame burning since 14.75, beam on since 13.75
    FlameThrower* flame = world.flameThrower();
    Laserbeam* beam = world.beam();
    ASSERT_TRUE(flame->active);
    ASSERT_TRUE(beam->active);
    Cube* red = world.cube("Red");
    Cube* blue = world.cube("Blue");
    world.place(red, 9.5f, restingY, -1.9f);
    world.place(blue, -6.0f, restingY, 5.5f);
    GameState::getInstance()->dynamicsWorld->stepSimulation(1.0f / 60.0f, 10, 1.0f / 60.0f);

    SceneObject* first = nullptr;
    ASSERT_TRUE(world.touching(red, flame, &first));
    EXPECT_EQ(first, red);
    ASSERT_TRUE(world.touching(blue, beam, &first));
    EXPECT_EQ(first, blue);

    GameLogic::getInstance()->processContacts(0.5);
    EXPECT_FLOAT_EQ(red->health, 0.75f);
    EXPECT_FLOAT_EQ(blue->health, 0.75f);
    EXPECT_FLOAT_EQ(world.cube("Green")->health, 1.0f);
    EXPECT_FLOAT_EQ(world.cube("Yellow")->health, 1.0f);
}

// While paused nothing steps and no one is hurt: a cube standing in the burning flame when the
// pause began keeps its health through two paused seconds (the contacts of the last step are
// still handled, but they stand for no simulated time), stays in the round and in place, and
// the flame, whose clock stands still, burns on. Once the game goes on, the flame hurts again.
TEST_F(ContactTest, PausedFramesHurtNoOne)
{
    world.runUntilRoundTime(8.5, 0.25);
    FlameThrower* flame = world.flameThrower();
    ASSERT_TRUE(flame->active);
    Cube* red = world.cube("Red");
    world.place(red, 9.5f, restingY, -1.9f);
    world.frames(2);
    ASSERT_TRUE(world.touching(red, flame));
    ASSERT_LT(red->health, 1.0f);
    state->paused = true;
    world.frame();  // its contact pass still counts the last step, taken before the pause
    const float health = red->health;
    const glm::vec3 where = world.position(red);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("paused frame " + std::to_string(i));
        world.frame(0.25);
        ASSERT_TRUE(world.touching(red, flame));
        EXPECT_FLOAT_EQ(red->health, health);
        EXPECT_TRUE(flame->active);
    }
    EXPECT_EQ(state->activePlayers.count("Red"), 1u);
    EXPECT_EQ(world.position(red), where);

    state->paused = false;
    world.frames(2);
    EXPECT_NEAR(red->health, health - 0.5f / 60.0f, 1e-5f);
}

// A new round while paused parts the cubes for good: cubes that were pushed together stop
// mooing at once, though the game stays paused and nothing steps.
TEST_F(ContactTest, NewRoundWhilePausedEndsTheMooing)
{
    world.place(world.cube("Blue"), -6.0f, restingY, -4.0f);
    world.place(world.cube("Red"), -4.8f, restingY, -4.0f);
    world.place(world.cube("Green"), -3.6f, restingY, -4.0f);
    world.keyboard.press(GLFW_KEY_D);     // Blue pushes right
    world.keyboard.press(GLFW_KEY_LEFT);  // Green pushes left
    world.frame();
    world.keyboard.releaseAll();
    ASSERT_GE(touchingCubePairs(), 1);
    state->paused = true;
    world.silence();
    world.frame();
    ASSERT_EQ(world.playingInGroup("Muh"), 1) << "paused, the stale contacts still moo";

    world.keyboard.press(GLFW_KEY_R);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("paused frame " + std::to_string(i));
        world.silence();
        world.frame();
        EXPECT_EQ(touchingCubePairs(), 0);
        EXPECT_EQ(world.playingInGroup("Muh"), 0);
    }
    EXPECT_TRUE(state->paused);
}

} // namespace
