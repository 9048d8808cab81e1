// The contact events of the real game: bumping cubes moo once per frame, a trap that a cube
// touches is told so, and the contacts of the last step count again while the game is paused.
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
// one pass takes 0.5 x frame time from each cube, whatever the frame time.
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

// While paused nothing steps, but the contacts of the last step are handled in every frame: a
// cube in the beam when the pause began keeps losing health until it is out, without moving,
// and the beam, whose clock stands still, stays on.
TEST_F(ContactTest, StaleContactsCountWhilePaused)
{
    world.runUntilRoundTime(5.5, 0.25);
    Laserbeam* beam = world.beam();
    ASSERT_TRUE(beam->active);
    Cube* blue = world.cube("Blue");
    world.place(blue, -6.0f, restingY, 5.5f);
    world.frame();
    world.frame();
    ASSERT_TRUE(world.touching(blue, beam));
    state->paused = true;
    const double roundTime = GameLogic::getInstance()->getRoundTime();
    const glm::vec3 where = world.position(blue);
    int pausedFrames = 0;
    while (blue->health > 0.0f && pausedFrames < 20) {
        const float health = blue->health;
        world.frame(0.25);
        ++pausedFrames;
        SCOPED_TRACE("paused frame " + std::to_string(pausedFrames));
        EXPECT_FLOAT_EQ(blue->health, std::max(health - 0.125f, 0.0f));
        EXPECT_TRUE(beam->active);
        EXPECT_DOUBLE_EQ(GameLogic::getInstance()->getRoundTime(), roundTime);
        if (blue->health > 0.0f) {
            EXPECT_EQ(world.position(blue), where);
        }
    }
    EXPECT_EQ(pausedFrames, 8);  // 0.99 health at 0.125 per paused frame
    EXPECT_EQ(state->activePlayers.count("Blue"), 0u);
    EXPECT_NEAR(world.position(blue).z, where.z - 20.0f, 1e-4f);
}

} // namespace
