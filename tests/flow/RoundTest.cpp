// Rounds in the real game: points by the order of dropping out, the winner, the round clock that
// stands still while paused, and the reset into a new round.
#include "PlayWorld.h"

#include "Camera.h"
#include "Cube.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Laserbeam.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

class RoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.startRound();
    }

    std::map<std::string, int> scores()
    {
        std::map<std::string, int> result;
        for (const auto& player : GameState::getInstance()->allPlayers)
            result[player.first] = player.second->score;
        return result;
    }

    PlayWorld& world = PlayWorld::get();
    GameState* state = GameState::getInstance();
    GameLogic* logic = GameLogic::getInstance();
};

// Three rounds in a row: the first cube out scores 0, the second 1, the third 2 and the last one
// wins with 3, announced by its name; the ornaments spin four times as fast. Scores add up.
TEST_F(RoundTest, DropOutOrderScoresAndScoresAddUp)
{
    const struct {
        std::vector<std::string> outOrder;
        std::string winner;
        std::map<std::string, int> totals;
    } rounds[] = {
        {{"Blue", "Red", "Green"}, "Yellow", {{"Blue", 0}, {"Red", 1}, {"Green", 2}, {"Yellow", 3}}},
        {{"Yellow", "Green", "Red"}, "Blue", {{"Blue", 3}, {"Red", 3}, {"Green", 3}, {"Yellow", 3}}},
        {{"Red", "Blue", "Yellow"}, "Green", {{"Blue", 4}, {"Red", 3}, {"Green", 6}, {"Yellow", 5}}},
    };
    int number = 0;
    for (const auto& round : rounds) {
        SCOPED_TRACE("round " + std::to_string(++number));
        for (const std::string& name : round.outOrder) {
            EXPECT_FALSE(state->roundOver);
            world.cube(name)->takeDamage(1.0f);
            world.frame();
        }
        EXPECT_TRUE(state->roundOver);
        EXPECT_FLOAT_EQ(state->spinFactor, 4.0f);
        ASSERT_EQ(state->activePlayers.size(), 1u);
        EXPECT_EQ(state->activePlayers.begin()->first, round.winner);
        EXPECT_TRUE(world.announcementPlaying(round.winner));
        EXPECT_EQ(scores(), round.totals);

        logic->resetGame();
        world.silence();
        EXPECT_FALSE(state->roundOver);
        EXPECT_EQ(state->activePlayers.size(), 4u);
    }
}

// The last two cubes lose their last health in the same frame (both in the beam): the first one
// handled is out and makes the other the winner, whose own damage is then ignored.
TEST_F(RoundTest, LastTwoCubesHitInTheSameFrame)
{
    world.cube("Blue")->takeDamage(1.0f);
    world.cube("Red")->takeDamage(1.0f);
    world.runUntilRoundTime(6.0, 0.25);
    Laserbeam* beam = world.beam();
    ASSERT_TRUE(beam->active);
    Cube* green = world.cube("Green");
    Cube* yellow = world.cube("Yellow");
    world.place(green, -8.0f, 0.605f, 5.5f);
    world.place(yellow, -4.0f, 0.605f, 5.5f);
    world.frame();  // the step puts both into the beam; their contacts count from the next frame
    ASSERT_TRUE(world.touching(green, beam));
    ASSERT_TRUE(world.touching(yellow, beam));
    green->health = 0.001f;
    yellow->health = 0.001f;
    world.frame();

    EXPECT_TRUE(state->roundOver);
    ASSERT_EQ(state->activePlayers.size(), 1u);
    Cube* winner = state->activePlayers.begin()->second;
    Cube* loser = winner == green ? yellow : green;
    EXPECT_FLOAT_EQ(loser->health, 0.0f);
    EXPECT_FLOAT_EQ(winner->health, 0.001f);
    EXPECT_EQ(loser->score, 2);
    EXPECT_EQ(winner->score, 3);
}

// Asking again after the win returns true without a second reward or announcement; with more
// than one cube in the round there is no winner.
TEST_F(RoundTest, CheckRoundOverRewardsTheWinnerOnce)
{
    world.cube("Blue")->takeDamage(1.0f);
    world.cube("Red")->takeDamage(1.0f);
    EXPECT_FALSE(logic->checkRoundOver());
    EXPECT_FALSE(state->roundOver);
    EXPECT_FLOAT_EQ(state->spinFactor, 1.0f);
    EXPECT_FALSE(world.announcementPlaying("Green"));
    EXPECT_FALSE(world.announcementPlaying("Yellow"));

    world.cube("Green")->takeDamage(1.0f);
    EXPECT_TRUE(state->roundOver);
    EXPECT_EQ(world.cube("Yellow")->score, 3);
    EXPECT_TRUE(world.announcementPlaying("Yellow"));
    world.silence();
    EXPECT_TRUE(logic->checkRoundOver());
    EXPECT_TRUE(logic->checkRoundOver());
    EXPECT_EQ(world.cube("Yellow")->score, 3);
    EXPECT_FALSE(world.announcementPlaying("Yellow"));
    EXPECT_EQ(world.playingSummary(), "");
}

// A pause of ten seconds (P down and up again) does not count: the round time moves on only by
// the frame that ended the pause, the traps do not switch, and nothing moves, keys or not.
TEST_F(RoundTest, RoundTimeStandsStillWhilePaused)
{
    world.runUntilRoundTime(4.0, 0.25);
    const double before = logic->getRoundTime();
    Cube* blue = world.cube("Blue");
    const glm::vec3 where = world.position(blue);

    testing::internal::CaptureStdout();
    world.keyboard.press(GLFW_KEY_P);
    world.frame(0.5);
    world.keyboard.release(GLFW_KEY_P);
    ASSERT_TRUE(state->paused);
    world.keyboard.press(GLFW_KEY_D);
    world.frames(19, 0.5);
    EXPECT_DOUBLE_EQ(logic->getRoundTime(), before);
    EXPECT_FALSE(world.beam()->active);
    EXPECT_EQ(world.position(blue), where);
    world.keyboard.release(GLFW_KEY_D);
    world.keyboard.press(GLFW_KEY_P);
    world.frame(0.5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Game is paused\nGame continues\n");
    ASSERT_FALSE(state->paused);
    EXPECT_DOUBLE_EQ(logic->getRoundTime(), before + 0.5);
    EXPECT_FALSE(world.beam()->active) << "the beam must still wait for 5 s of round time";
    world.keyboard.release(GLFW_KEY_P);
    world.frame(0.5);
    EXPECT_FALSE(world.beam()->active);
    world.frame(0.5);
    EXPECT_TRUE(world.beam()->active) << "on once the round time has passed 5 s";
}

// A new round in the middle of a won round brings every cube back at its start with full health
// and the rotation freedom of the party mode, clears the win and keeps the scores.
TEST_F(RoundTest, ResetGameStartsANewRoundAndKeepsScores)
{
    for (const char* name : {"Red", "Yellow", "Blue"})
        world.cube(name)->takeDamage(1.0f);
    world.cube("Green")->takeDamage(0.4f);  // ignored: the round is over
    world.frames(30);
    ASSERT_TRUE(state->roundOver);
    const std::map<std::string, int> scoresBefore = scores();

    state->partyMode = true;
    world.clock.advance(3.0);
    logic->resetGame();
    EXPECT_FALSE(state->roundOver);
    EXPECT_FLOAT_EQ(state->spinFactor, 1.0f);
    EXPECT_DOUBLE_EQ(logic->getRoundTime(), 0.0);
    EXPECT_EQ(scores(), scoresBefore);
    ASSERT_EQ(state->activePlayers.size(), 4u);
    for (const auto& player : state->allPlayers) {
        SCOPED_TRACE(player.first);
        Cube* cube = player.second;
        EXPECT_EQ(state->activePlayers.at(player.first), cube);
        EXPECT_FLOAT_EQ(cube->health, 1.0f);
        EXPECT_EQ(world.position(cube), world.startPosition(cube));
        EXPECT_EQ(cube->getRigidBody()->getAngularFactor(), btVector3(1, 1, 1));
    }
}

// A new round forgets the contacts of every cube's old place, however it starts: a cube that
// stood in the armed beam begins at full health, without a "Hit", and stays unhurt through the
// next two seconds, played or paused (the beam itself goes dark only at the laser's next update,
// which a pause holds off). The cube is drawn at its start at once, also while paused.
TEST_F(RoundTest, NewRoundForgetsTheContactsOfTheOldPlaces)
{
    const struct {
        const char* how;
        int key;
        bool wonFirst;     // three cubes out, the one in the beam has won
        bool pausedFirst;  // P before the key
    } cases[] = {
        {"R", GLFW_KEY_R, false, false},
        {"R while paused", GLFW_KEY_R, false, true},
        {"Space after a win", GLFW_KEY_SPACE, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        world.startRound();
        world.runUntilRoundTime(5.5, 0.25);
        Laserbeam* beam = world.beam();
        ASSERT_TRUE(beam->active);
        Cube* blue = world.cube("Blue");
        if (c.wonFirst) {
            for (const char* name : {"Red", "Green", "Yellow"})
                world.cube(name)->takeDamage(1.0f);
            ASSERT_TRUE(state->roundOver);
        }
        world.place(blue, -6.0f, 0.605f, 5.5f);
        world.frames(2);
        ASSERT_TRUE(world.touching(blue, beam));
        if (c.pausedFirst) {
            world.keyboard.press(GLFW_KEY_P);
            world.frame();
            world.keyboard.release(GLFW_KEY_P);
            ASSERT_TRUE(state->paused);
        }
        // Quiet, full health and the "Hit" pause over, so that any new hit would show.
        world.frames(15);
        blue->health = 1.0f;
        blue->hitSoundBlocked = false;
        world.silence();

        world.keyboard.press(c.key);
        world.frame();
        world.keyboard.release(c.key);
        ASSERT_EQ(state->paused, c.pausedFirst);
        ASSERT_FALSE(state->roundOver);
        EXPECT_FALSE(world.touching(blue, beam));
        EXPECT_FLOAT_EQ(blue->health, 1.0f);
        EXPECT_EQ(world.playingInGroup("Hit"), 0);
        const glm::vec3 start = world.startPosition(blue);
        EXPECT_LT(glm::length(world.position(blue) - start), 0.01f);
        EXPECT_EQ(glm::vec3(blue->model[3]), world.position(blue)) << "drawn away from its body";
        const Camera* camera = Scene::getInstance()->camera;
        EXPECT_EQ(blue->mvp, camera->getProjection() * camera->getView() * blue->model);

        world.frames(8, 0.25);
        EXPECT_FLOAT_EQ(blue->health, 1.0f);
        EXPECT_EQ(state->activePlayers.count("Blue"), 1u);
        EXPECT_EQ(world.playingInGroup("Hit"), 0);
        EXPECT_EQ(state->paused, c.pausedFirst);
    }
}

// Party mode switches the tumbling on for the cubes in the round only; the others pick it up at
// the next reset.
TEST_F(RoundTest, PartyModeFreesOnlyTheActiveCubes)
{
    Cube* red = world.cube("Red");
    red->takeDamage(1.0f);
    logic->togglePartyMode();
    EXPECT_TRUE(state->partyMode);
    EXPECT_EQ(world.cube("Blue")->getRigidBody()->getAngularFactor(), btVector3(1, 1, 1));
    EXPECT_EQ(red->getRigidBody()->getAngularFactor(), btVector3(0, 1, 0));
    logic->togglePartyMode();
    EXPECT_FALSE(state->partyMode);
    EXPECT_EQ(world.cube("Blue")->getRigidBody()->getAngularFactor(), btVector3(0, 1, 0));
}

} // namespace
