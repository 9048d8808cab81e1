// The keyboard commands in the real game: each command's effect, console line and sound, keys
// held over many frames, and several commands in one frame.
#include "PlayWorld.h"

#include "Cube.h"
#include "GameLogic.h"
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "InputHandler.h"
#include "Seats.h"

#include <AL/al.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

// The switches a command may flip, to compare before and after.
struct Switches {
    // Only these eight fields take part in a comparison; helpShown and screenshotRequested are
    // left out, so a case that opens the help can still demand that nothing else changed.
    bool running, paused, partyMode, debugMode, wireframe, frustumCulling, roundOver;
    std::size_t activePlayers;

    // Reads the GameState singleton at the time of the call; the active players are kept only as a
    // count, so a swap of one player for another would go unseen.
    static Switches now()
    {
        GameState* state = GameState::getInstance();
        return {state->running,   state->paused,         state->partyMode, state->debugMode,
                state->wireframe, state->frustumCulling, state->roundOver, state->activePlayers.size()};
    }
    // Compares all eight fields; the cases that expect a command to do nothing check that a
    // snapshot taken before the frame equals one taken after it.
    bool operator==(const Switches& other) const
    {
        return running == other.running && paused == other.paused && partyMode == other.partyMode &&
               debugMode == other.debugMode && wireframe == other.wireframe &&
               frustumCulling == other.frustumCulling && roundOver == other.roundOver &&
               activePlayers == other.activePlayers;
    }
};

// Every test uses the same shared world and game state, so each one starts from a fresh round
// rather than from what the previous test left behind.
class InputHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.startRound();
    }

    // One frame with the keys held (pressed in this frame), returning what it printed.
    std::string frameWithKeys(const std::vector<int>& keys)
    {
        // The keys go down before the frame, so that frame sees them pressed; they are not
        // released here, and they stay held until a caller releases them.
        for (int key : keys)
            world.keyboard.press(key);
        // Capture starts after the presses and the setup, so only what this one frame prints is
        // returned.
        testing::internal::CaptureStdout();
        world.frame();
        return testing::internal::GetCapturedStdout();
    }

    // With Blue, Red and Green out, Yellow is the only one left and the round is over; the ASSERT
    // ends only this helper if that fails, and the silence keeps the win's sounds out of later
    // checks.
    void winRoundForYellow()
    {
        for (const char* name : {"Blue", "Red", "Green"})
            world.cube(name)->takeDamage(1.0f);
        ASSERT_TRUE(state->roundOver);
        world.silence();
    }

    // Both are singletons, shared with every other test in the run.
    PlayWorld& world = PlayWorld::get();
    GameState* state = GameState::getInstance();
};

// The key codes are listed in the handler's polling order; each field must match the code in its
// position, and keyStates must track exactly these keys and no others.
TEST(InputHandler, CommandKeysInPollingOrder)
{
    InputHandler* input = InputHandler::getInstance();
    const std::vector<int> expected = {82, 84, 256, 80, 32, 296, 259, 290, 291, 292, 293, 294, 297, 298, 67, 300, 301, 77};
    const std::vector<int> fields = {input->resetKey,   input->debugKey,     input->quitKey,  input->pauseKey,
                                     input->continueKey, input->partyKey,    input->shootUpKey, input->helpKey,
                                     input->f2Key,      input->wireframeKey, input->f4Key,    input->f5Key,
                                     input->cullingKey, input->f9Key,        input->seatsKey,  input->fullscreenKey,
                                     input->screenshotKey, input->muteKey};
    EXPECT_EQ(fields, expected);
    // An equal size together with each expected key being present shows that keyStates holds these
    // keys and nothing more.
    ASSERT_EQ(input->keyStates.size(), expected.size());
    for (int key : expected)
        EXPECT_EQ(input->keyStates.count(key), 1u) << key;
}

// Every command key pressed on its own: what changes, the console line, and the one sound.
TEST_F(InputHandlerTest, EachCommandItsEffectLineAndSound)
{
    // One row for each command: the key pressed, what to set up before the frame, the line it must
    // print, the sound group left playing, and a check run after the frame.
    const struct {
        const char* row;
        int key;
        std::function<void()> setup;
        const char* console;
        const char* sound;  // the group playing afterwards, "" for silence
        // The check receives the Switches taken just before the frame, so a row can demand that
        // nothing changed.
        std::function<void(const Switches& before)> check;
    } cases[] = {
        {"R: new round, party mode off first", GLFW_KEY_R,
         [&] { state->partyMode = true; world.cube("Blue")->takeDamage(1.0f); }, "Game reset\n", "ResetGame",
         [&](const Switches&) {
             EXPECT_FALSE(state->partyMode);
             EXPECT_EQ(state->activePlayers.size(), 4u);
             EXPECT_FLOAT_EQ(world.cube("Blue")->health, 1.0f);
             // Outside party mode a cube may only turn about the vertical axis; the F7 rows below
             // expect all three axes to be free while party mode is on.
             EXPECT_EQ(world.cube("Blue")->getRigidBody()->getAngularFactor(), btVector3(0, 1, 0));
         }},
        {"R while paused: new round, still paused", GLFW_KEY_R,
         [&] { state->paused = true; world.cube("Red")->takeDamage(1.0f); }, "Game reset\n", "ResetGame",
         [&](const Switches&) {
             // A reset does not lift a pause: the new round begins still paused.
             EXPECT_TRUE(state->paused);
             EXPECT_EQ(state->activePlayers.size(), 4u);
         }},
        {"T: debug on", GLFW_KEY_T, [] {}, "Debug: 1\n", "StartDebug",
         [&](const Switches&) { EXPECT_TRUE(state->debugMode); }},
        {"T: debug off", GLFW_KEY_T, [&] { state->debugMode = true; }, "Debug: 0\n", "EndDebug",
         [&](const Switches&) { EXPECT_FALSE(state->debugMode); }},
        {"Escape: leave", GLFW_KEY_ESCAPE, [] {}, "", "",
         [&](const Switches&) { EXPECT_FALSE(state->running); }},
        {"P: pause", GLFW_KEY_P, [] {}, "Game is paused\n", "PauseGame",
         [&](const Switches&) { EXPECT_TRUE(state->paused); }},
        {"P: continue", GLFW_KEY_P, [&] { state->paused = true; }, "Game continues\n", "ContinueGame",
         [&](const Switches&) { EXPECT_FALSE(state->paused); }},
        {"Space while paused: continue", GLFW_KEY_SPACE, [&] { state->paused = true; }, "Game continues\n",
         "ContinueGame", [&](const Switches&) { EXPECT_FALSE(state->paused); }},
        {"Space after a win: next round", GLFW_KEY_SPACE, [&] { winRoundForYellow(); }, "New Round\n", "StartGame",
         [&](const Switches&) {
             EXPECT_FALSE(state->roundOver);
             EXPECT_EQ(state->activePlayers.size(), 4u);
             EXPECT_EQ(world.cube("Yellow")->score, 3);
         }},
        {"Space during a round: nothing", GLFW_KEY_SPACE, [] {}, "", "",
         [&](const Switches& before) { EXPECT_TRUE(Switches::now() == before); }},
        {"F7: party on", GLFW_KEY_F7, [] {}, "PARTYMODE ACTIVATED!\n", "StartPartyMode",
         [&](const Switches&) {
             EXPECT_TRUE(state->partyMode);
             EXPECT_EQ(world.cube("Green")->getRigidBody()->getAngularFactor(), btVector3(1, 1, 1));
         }},
        {"F7: party off", GLFW_KEY_F7, [&] { GameLogic::getInstance()->togglePartyMode(); },
         "You little partypooper.\n", "EndPartyMode",
         [&](const Switches&) {
             EXPECT_FALSE(state->partyMode);
             EXPECT_EQ(world.cube("Green")->getRigidBody()->getAngularFactor(), btVector3(0, 1, 0));
         }},
        {"Backspace: every cube jumps", GLFW_KEY_BACKSPACE, [] {}, "Fly my little birds!\n", "ShootUp",
         [&](const Switches&) {
             // allPlayers maps a name to its cube, and the name labels any failure.
             for (const auto& player : state->allPlayers) {
                 EXPECT_TRUE(player.second->jumped) << player.first;
                 EXPECT_GT(world.velocity(player.second).y, 9.0f) << player.first;
             }
         }},
        {"F1: help overlay on, with the help sound", GLFW_KEY_F1, [&] { state->helpShown = false; }, "", "Help",
         [&](const Switches& before) {
             // The help flag is not among the Switches, so opening the help changes that flag and
             // nothing else.
             EXPECT_TRUE(state->helpShown);
             EXPECT_TRUE(Switches::now() == before);
         }},
        {"F1 again: help overlay off", GLFW_KEY_F1, [&] { state->helpShown = true; }, "", "Help",
         [&](const Switches&) { EXPECT_FALSE(state->helpShown); }},
        // Escape must close the overlay first, not end the game under the player's eyes.
        {"Escape with the help shown: help off, game goes on", GLFW_KEY_ESCAPE, [&] { state->helpShown = true; }, "",
         "",
         [&](const Switches&) {
             EXPECT_FALSE(state->helpShown);
             EXPECT_TRUE(state->running);
         }},
        {"F12: this frame is saved by the frame loop", GLFW_KEY_F12, [&] { state->screenshotRequested = false; }, "",
         "",
         [&](const Switches&) {
             EXPECT_TRUE(state->screenshotRequested);
             // The request is cleared again so that no later frame still carries it.
             state->screenshotRequested = false;
         }},
        {"M: all sound off", GLFW_KEY_M, [] {}, "Sound off\n", "",
         [&](const Switches&) {
             // The gain starts at -1, so if the query does not write a value the comparison below
             // fails.
             ALfloat gain = -1.0f;
             alGetListenerf(AL_GAIN, &gain);
             EXPECT_EQ(gain, 0.0f);
             EXPECT_TRUE(GlobalSoundManager::getInstance()->muted);
         }},
        {"M again: back at the set volume", GLFW_KEY_M, [] {}, "Sound on\n", "",
         [&](const Switches&) {
             ALfloat gain = -1.0f;
             alGetListenerf(AL_GAIN, &gain);
             // Unmuting puts the listener gain back to 1.0, the volume set for these tests.
             EXPECT_EQ(gain, 1.0f);
             EXPECT_FALSE(GlobalSoundManager::getInstance()->muted);
         }},
        {"F2: nothing", GLFW_KEY_F2, [] {}, "", "",
         [&](const Switches& before) { EXPECT_TRUE(Switches::now() == before); }},
        {"F3: wireframe on", GLFW_KEY_F3, [] {}, "Wireframe: 1\n", "",
         [&](const Switches&) { EXPECT_TRUE(state->wireframe); }},
        {"F3: wireframe off", GLFW_KEY_F3, [&] { state->wireframe = true; }, "Wireframe: 0\n", "",
         [&](const Switches&) { EXPECT_FALSE(state->wireframe); }},
        {"F4: nothing", GLFW_KEY_F4, [] {}, "", "",
         [&](const Switches& before) { EXPECT_TRUE(Switches::now() == before); }},
        {"F5: nothing", GLFW_KEY_F5, [] {}, "", "",
         [&](const Switches& before) { EXPECT_TRUE(Switches::now() == before); }},
        {"F8: culling on", GLFW_KEY_F8, [] {}, "FrustumCulling : 1\n", "",
         [&](const Switches&) { EXPECT_TRUE(state->frustumCulling); }},
        {"F8: culling off", GLFW_KEY_F8, [&] { state->frustumCulling = true; }, "FrustumCulling : 0\n", "",
         [&](const Switches&) { EXPECT_FALSE(state->frustumCulling); }},
        {"F9: nothing", GLFW_KEY_F9, [] {}, "", "",
         [&](const Switches& before) { EXPECT_TRUE(Switches::now() == before); }},
        {"C: every idle person's seat to the computer", GLFW_KEY_C, [] {},
         "Blue is now played by the computer\nRed is now played by the computer\n"
         "Green is now played by the computer\nYellow is now played by the computer\n",
         "",
         [&](const Switches& before) {
             // C changes none of the Switches; its four console lines show that every seat was a
             // person's after the fresh round.
             EXPECT_TRUE(Switches::now() == before);
             EXPECT_FALSE(Seats::getInstance()->isAnyPersonSeated());
         }},
    };
    // Each row gets a fresh round, then its setup, then silence so that sounds from the setup are
    // not counted, and only then the snapshot and the keyed frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        world.startRound();
        c.setup();
        world.silence();
        const Switches before = Switches::now();
        EXPECT_EQ(frameWithKeys({c.key}), c.console);
        EXPECT_EQ(world.playingSummary(), c.sound);
        c.check(before);
    }
}

// A command fires in the frame its key goes down and not again while the key stays down; after
// a release the next press fires again.
TEST_F(InputHandlerTest, HeldKeyFiresOnce)
{
    // The second press must print the opposite line of a toggle; Backspace is not a toggle, so it
    // prints the same line twice.
    const struct {
        int key;
        const char* first;
        const char* second;
    } cases[] = {
        {GLFW_KEY_P, "Game is paused\n", "Game continues\n"},
        {GLFW_KEY_T, "Debug: 1\n", "Debug: 0\n"},
        {GLFW_KEY_F7, "PARTYMODE ACTIVATED!\n", "You little partypooper.\n"},
        {GLFW_KEY_BACKSPACE, "Fly my little birds!\n", "Fly my little birds!\n"},
        {GLFW_KEY_F3, "Wireframe: 1\n", "Wireframe: 0\n"},
        {GLFW_KEY_F8, "FrustumCulling : 1\n", "FrustumCulling : 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        world.startRound();
        world.keyboard.press(c.key);
        testing::internal::CaptureStdout();
        // The key stays down through all 120 frames, yet the captured output must hold the first
        // line exactly once.
        world.frames(120);  // two seconds
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.first);
        // Releasing the key and running one frame lets the handler see it up; without that frame
        // the next press would count as still held and print nothing.
        world.keyboard.release(c.key);
        world.frame();
        EXPECT_EQ(frameWithKeys({c.key}), c.second);
    }
}

// R and Space in the same frame after a win: the reset comes first, so Space finds no winner.
TEST_F(InputHandlerTest, ResetAndSpaceInOneFrame)
{
    winRoundForYellow();
    // Only the reset line appears: the reset is handled first and clears the won round, so Space
    // then finds a running round and does nothing.
    EXPECT_EQ(frameWithKeys({GLFW_KEY_R, GLFW_KEY_SPACE}), "Game reset\n");
    EXPECT_EQ(world.playingSummary(), "ResetGame");
    EXPECT_FALSE(state->roundOver);
    EXPECT_EQ(state->activePlayers.size(), 4u);
}

// Space while paused only resumes, even when the round is won; the next press starts the round.
TEST_F(InputHandlerTest, SpaceWhilePausedOnlyResumes)
{
    winRoundForYellow();
    state->paused = true;
    // Space only lifts the pause here; roundOver stays true, so the next round has not started
    // yet.
    EXPECT_EQ(frameWithKeys({GLFW_KEY_SPACE}), "Game continues\n");
    EXPECT_FALSE(state->paused);
    EXPECT_TRUE(state->roundOver);
    // Space is still held from the last frame and must be seen up before another press can fire.
    world.keyboard.release(GLFW_KEY_SPACE);
    world.frame();
    EXPECT_EQ(frameWithKeys({GLFW_KEY_SPACE}), "New Round\n");
    EXPECT_FALSE(state->roundOver);
}

// Backspace lifts only the cubes still in the round; the ones that are out keep falling.
TEST_F(InputHandlerTest, ShootUpLiftsOnlyActiveCubes)
{
    // A damage of 1.0 puts each of these two cubes out; after the five frames they are already
    // moving downward, which the last loop checks.
    world.cube("Blue")->takeDamage(1.0f);
    world.cube("Red")->takeDamage(1.0f);
    world.frames(5);
    EXPECT_EQ(frameWithKeys({GLFW_KEY_BACKSPACE}), "Fly my little birds!\n");
    for (const char* name : {"Green", "Yellow"}) {
        EXPECT_TRUE(world.cube(name)->jumped) << name;
        EXPECT_GT(world.velocity(world.cube(name)).y, 9.0f) << name;
    }
    for (const char* name : {"Blue", "Red"}) {
        EXPECT_FALSE(world.cube(name)->jumped) << name;
        EXPECT_LT(world.velocity(world.cube(name)).y, 0.0f) << name;
    }
}

// The help overlay stands the round still while it is open, as P does: a cube driven into a trap
// or off the level behind the help would lose health the player cannot see. Closing it (F1 or
// Escape) lets the round go on only when it was running before; a paused round stays paused.
// Blue holds its forward key all along, so any frame the world runs moves it.
TEST_F(InputHandlerTest, HelpStandsTheRoundStill)
{
    GameLogic* logic = GameLogic::getInstance();
    const struct {
        const char* row;
        bool pausedBefore;
        int closeKey;
        bool runsAfter;
    } cases[] = {
        {"running, closed with F1: runs again", false, GLFW_KEY_F1, true},
        {"running, closed with Escape: runs again, the game goes on", false, GLFW_KEY_ESCAPE, true},
        {"paused, closed with F1: still paused", true, GLFW_KEY_F1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        world.startRound();
        Cube* blue = world.cube("Blue");
        // Held through every frame of the case, so any frame in which the world steps moves Blue.
        world.keyboard.press(GLFW_KEY_W);
        world.frames(10);
        // Only the paused row presses P; P is released in both rows so that no key stays down into
        // the help checks.
        if (c.pausedBefore)
            frameWithKeys({GLFW_KEY_P});
        world.keyboard.release(GLFW_KEY_P);

        frameWithKeys({GLFW_KEY_F1});
        world.keyboard.release(GLFW_KEY_F1);
        ASSERT_TRUE(state->helpShown);
        const glm::vec3 before = world.position(blue);
        // Position and round clock are recorded while the help is open; sixty more frames must
        // change neither.
        const double roundTime = logic->getRoundTime();
        world.frames(60);
        EXPECT_EQ(world.position(blue), before) << "the cube moved behind the help";
        EXPECT_DOUBLE_EQ(logic->getRoundTime(), roundTime) << "the round clock ran behind the help";
        // The help freezes the round without setting the player's pause flag, so paused is true
        // here only in the row that paused before opening the help.
        EXPECT_FALSE(state->paused && !c.pausedBefore) << "opening the help is not a pause of the player's";

        frameWithKeys({c.closeKey});
        world.keyboard.release(c.closeKey);
        EXPECT_FALSE(state->helpShown);
        EXPECT_TRUE(state->running);
        // Closing the help returns to the state from before: paused exactly when the round did not
        // run before.
        EXPECT_EQ(state->paused, !c.runsAfter);
        world.frames(30);
        // The 30 frames come to half a second at 60 frames per second (120 frames make two seconds
        // above), so a running clock gains 0.5 s, past the 0.4 s threshold, while a paused one
        // gains nothing.
        EXPECT_EQ(world.position(blue) != before, c.runsAfter);
        EXPECT_EQ(logic->getRoundTime() > roundTime + 0.4, c.runsAfter);
    }
}

} // namespace

// On a network client only the host changes the match: each of its commands prints the one line
// that says so and changes nothing here, not the pause, the round, party mode or the seats.
TEST_F(InputHandlerTest, MatchCommandsOnlyOnTheHost)
{
    // With matchCommands false the handler acts as a network client and refuses match commands.
    InputHandler* input = InputHandler::getInstance();
    input->matchCommands = false;
    const struct {
        const char* name;
        int key;
    } cases[] = {
        {"P", GLFW_KEY_P},           {"R", GLFW_KEY_R},   {"Space", GLFW_KEY_SPACE}, {"F7", GLFW_KEY_F7},
        {"Backspace", GLFW_KEY_BACKSPACE}, {"C", GLFW_KEY_C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Switches before = Switches::now();
        // The round number and the seat kinds are not among the Switches, so they are recorded
        // apart and compared after the frames.
        const int round = GameLogic::getInstance()->roundNumber;
        const SeatKinds seats = Seats::getInstance()->kinds;
        // Each refused command prints clientCommandLine once, followed by a newline.
        EXPECT_EQ(frameWithKeys({c.key}), std::string(clientCommandLine) + "\n");
        // The key is released and one more frame runs, so the next row presses a fresh key, and
        // nothing may change in that frame either.
        world.keyboard.release(c.key);
        world.frame();
        EXPECT_TRUE(Switches::now() == before);
        EXPECT_EQ(GameLogic::getInstance()->roundNumber, round);
        EXPECT_EQ(Seats::getInstance()->kinds, seats);
    }
    // Turned back on so that tests run after this one act as the host again.
    input->matchCommands = true;
}
