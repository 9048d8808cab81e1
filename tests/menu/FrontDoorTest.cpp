// The menus and matches in the real game: a match that ends with its scoreboard and a rematch,
// the results line between rounds, the pause menu from the keyboard and a controller, seats and
// keys chosen in the menus and then played with.
#include "PlayWorld.h"

#include "Cube.h"
#include "FrontDoor.h"
#include "Game.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Gamepads.h"
#include "KeyboardSteering.h"
#include "Options.h"
#include "Seats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

class FrontDoorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings the menus change are written here, never into the player's own folder.
        configHome = testsupport::useScratchDataFolder() + "/config";
        testsupport::useRepositoryDataFolder();
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        world.startRound();
        logic->startNewMatch();
        state->matchPoints = 3;
        menus->interactive = true;
        menus->show(MenuPage::none);
        (void)frame();
    }
    void TearDown() override
    {
        world.keyboard.releaseAll();
        menus->show(MenuPage::none);
        menus->interactive = false;
        state->matchPoints = defaultMatchPoints;
        state->paused = false;
        (void)frame();
        unsetenv("XDG_CONFIG_HOME");
    }

    // One frame of the game, returning what it printed.
    std::string frame()
    {
        testing::internal::CaptureStdout();
        world.frame();
        return testing::internal::GetCapturedStdout();
    }
    // Presses the key (a GLFW key code) for a frame and lets it go in the next one.
    std::string press(int key)
    {
        world.keyboard.press(key);
        std::string printed = frame();
        world.keyboard.release(key);
        printed += frame();
        return printed;
    }
    // The named cubes go out in this order; the one left wins the round.
    std::string knockOut(const std::vector<std::string>& order)
    {
        testing::internal::CaptureStdout();
        for (const std::string& name : order) {
            world.cube(name)->takeDamage(1.0f);
            world.frame();
        }
        return testing::internal::GetCapturedStdout();
    }
    int score(const std::string& name) { return world.cube(name)->score; }

    PlayWorld& world = PlayWorld::get();
    GameState* state = GameState::getInstance();
    GameLogic* logic = GameLogic::getInstance();
    FrontDoor* menus = FrontDoor::getInstance();
    std::string configHome;
};

// A match to 3 points: the deciding round names the match's winner on the console and opens the
// scoreboard with every player's points and round wins; Rematch starts a new match at 0 points.
TEST_F(FrontDoorTest, MatchEndsWithTheScoreboardAndARematchResetsTheScores)
{
    const std::string printed = knockOut({"Blue", "Red", "Green"});
    EXPECT_NE(printed.find("Yellow wins the round\nYellow wins the match\n"), std::string::npos) << printed;
    EXPECT_TRUE(state->matchOver);
    EXPECT_EQ(logic->matchWinner, "Yellow");
    EXPECT_EQ(menus->page, MenuPage::scoreboard);
    const MenuScreen board = menus->currentScreen();
    EXPECT_EQ(board.title, "Yellow wins the match!");
    ASSERT_EQ(board.lines.size(), 5u);
    EXPECT_EQ(board.lines[1].substr(0, 20), "Yellow    3       1 ");
    EXPECT_EQ(board.lines[4].substr(0, 18), "Blue      0       ");
    ASSERT_EQ(board.items.size(), 2u);
    EXPECT_EQ(board.items[0].label, "Rematch");

    // Rematch is the first item: Enter chooses it.
    const std::string rematch = press(GLFW_KEY_ENTER);
    EXPECT_NE(rematch.find("New match\nNew Round\n"), std::string::npos) << rematch;
    EXPECT_FALSE(state->matchOver);
    EXPECT_EQ(menus->page, MenuPage::none);
    for (const char* name : {"Blue", "Red", "Green", "Yellow"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(score(name), 0);
        EXPECT_EQ(logic->roundWins[name], 0);
    }
    EXPECT_EQ(state->activePlayers.size(), 4u);
}

// With nobody seated the scoreboard stays 8 s and a new match then starts by itself, as rounds do
// 3 s after a win.
TEST_F(FrontDoorTest, WithNobodySeatedTheNextMatchStartsByItself)
{
    Seats* seats = Seats::getInstance();
    const SeatKinds people = seats->kinds;
    knockOut({"Blue", "Red", "Green"});
    ASSERT_TRUE(state->matchOver);
    seats->kinds = {SeatKind::computer, SeatKind::computer, SeatKind::computer, SeatKind::computer};
    for (int frame = 0; frame < 7 * 60; ++frame)
        (void)this->frame();
    EXPECT_TRUE(state->matchOver) << "the scoreboard still shows after 7 s";
    EXPECT_EQ(menus->page, MenuPage::scoreboard);
    std::string printed;
    for (int frame = 0; frame < 2 * 60; ++frame)
        printed += this->frame();
    EXPECT_NE(printed.find("New match\nNew Round\n"), std::string::npos) << printed;
    EXPECT_FALSE(state->matchOver);
    EXPECT_EQ(menus->page, MenuPage::none);
    EXPECT_EQ(score("Yellow"), 0);
    seats->kinds = people;
}

// Who wins the match: nobody below the points, the most points among those there, and a match
// that never ends with 0 points.
TEST_F(FrontDoorTest, TheMatchGoesToTheMostPointsAtTheTarget)
{
    const struct {
        const char* row;
        int matchPoints;
        std::vector<std::string> firstRound;   // out in this order; the fourth wins
        std::vector<std::string> secondRound;  // empty: one round only
        std::string winner;                    // empty: the match goes on
    } rows[] = {
        {"below the target after one round", 4, {"Blue", "Red", "Green"}, {}, ""},
        {"two at the target: the more points", 2, {"Blue", "Red", "Green"}, {}, "Yellow"},
        {"a tie at the most points: the better place in the deciding round", 4, {"Blue", "Red", "Green"}, {"Blue", "Red", "Yellow"},
         "Green"},
        {"endless", 0, {"Blue", "Red", "Green"}, {"Blue", "Red", "Green"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        world.startRound();
        state->matchPoints = row.matchPoints;
        knockOut(row.firstRound);
        if (!row.secondRound.empty() && !state->matchOver) {
            logic->startNextRound();
            knockOut(row.secondRound);
        }
        EXPECT_EQ(state->matchOver, !row.winner.empty());
        EXPECT_EQ(logic->matchWinner, row.winner);
        logic->startNewMatch();
    }
}

// Between rounds the results line lists the round's places, the winner first.
TEST_F(FrontDoorTest, ResultsLineListsTheRoundsOrder)
{
    state->matchPoints = 0;
    EXPECT_EQ(FrontDoor::resultsLine(), "");
    knockOut({"Red", "Blue", "Yellow"});
    EXPECT_EQ(FrontDoor::resultsLine(), "1. Green   2. Yellow   3. Blue   4. Red");
    logic->startNextRound();
    EXPECT_EQ(FrontDoor::resultsLine(), "");
}

// P opens the pause menu over a paused game and the commands wait; the arrows and Enter choose
// "New round"; Escape opens it again and Escape once more continues the game.
TEST_F(FrontDoorTest, PauseMenuFromTheKeyboard)
{
    std::string printed = press(GLFW_KEY_P);
    EXPECT_NE(printed.find("Game is paused"), std::string::npos) << printed;
    EXPECT_EQ(menus->page, MenuPage::pause);
    EXPECT_TRUE(state->menuShown);
    // R would start a new round at once; inside the menu it does nothing. F12 still takes a picture.
    const int round = logic->roundNumber;
    press(GLFW_KEY_R);
    EXPECT_EQ(logic->roundNumber, round);
    press(GLFW_KEY_F12);
    EXPECT_TRUE(state->screenshotRequested);
    state->screenshotRequested = false;

    press(GLFW_KEY_DOWN);
    printed = press(GLFW_KEY_ENTER);
    EXPECT_NE(printed.find("New Round"), std::string::npos) << printed;
    EXPECT_EQ(logic->roundNumber, round + 1);
    EXPECT_FALSE(state->paused);
    EXPECT_EQ(menus->page, MenuPage::none);

    press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(menus->page, MenuPage::pause);
    EXPECT_TRUE(state->running) << "Escape in play opens the pause menu instead of quitting";
    printed = press(GLFW_KEY_ESCAPE);
    EXPECT_NE(printed.find("Game continues"), std::string::npos) << printed;
    EXPECT_EQ(menus->page, MenuPage::none);
    EXPECT_FALSE(state->paused);
}

// A controller: Start opens the pause menu, the D-pad moves down, B goes back into the game.
TEST_F(FrontDoorTest, PauseMenuFromAController)
{
    testsupport::FakeGamepads pads;
    pads.plug(0, "Test pad");
    (void)frame();
    const auto tap = [&](int button) {
        pads.setButton(0, button, true);
        (void)frame();
        pads.setButton(0, button, false);
        (void)frame();
    };
    tap(GLFW_GAMEPAD_BUTTON_START);
    EXPECT_EQ(menus->page, MenuPage::pause);
    EXPECT_TRUE(state->paused);
    tap(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    EXPECT_EQ(menus->selected, 1);
    tap(GLFW_GAMEPAD_BUTTON_B);
    EXPECT_EQ(menus->page, MenuPage::none);
    EXPECT_FALSE(state->paused);
    pads.unplugAll();
    (void)frame();
}

// The controls page: a key already steering another direction, or giving a command, is refused
// with a message; a free key is taken, kept in the settings file, and steers the cube at once.
TEST_F(FrontDoorTest, RemappedKeySteersAndAKeyUsedTwiceIsRefused)
{
    menus->show(MenuPage::controls);
    (void)frame();
    press(GLFW_KEY_ENTER);  // Blue forward, the first item
    ASSERT_EQ(menus->remapSeat, 0);
    press(GLFW_KEY_I);
    EXPECT_EQ(menus->currentScreen().message, "I is already Red forward");
    press(GLFW_KEY_T);
    EXPECT_EQ(menus->currentScreen().message, "T gives a command; choose another key");
    press(GLFW_KEY_Q);
    EXPECT_EQ(menus->remapSeat, -1);
    EXPECT_EQ(menus->currentScreen().message, "Blue forward is now Q");
    Cube* blue = world.cube("Blue");
    EXPECT_EQ(blue->controller->forwardKey, GLFW_KEY_Q);
    const std::string kept = testsupport::readFile(configHome + "/quorvel/settings.txt");
    EXPECT_NE(kept.find("keysBlue=81 83 65 68\n"), std::string::npos) << kept;

    // Back in play, Q steers Blue forward (towards -z).
    press(GLFW_KEY_ESCAPE);
    press(GLFW_KEY_ESCAPE);
    menus->show(MenuPage::none);
    world.keyboard.press(GLFW_KEY_Q);
    (void)frame();
    EXPECT_LT(steeringFromKeys(*blue->controller).z, 0.0f);
    world.keyboard.release(GLFW_KEY_Q);

    Seats::getInstance()->keys[0] = defaultSeatKeys[0];
    blue->controller->forwardKey = GLFW_KEY_W;
    state->seatKeys[0].clear();
}

// Strength and match length on the title page: Right steps each on and the settings file keeps
// the new values.
TEST_F(FrontDoorTest, TitleSettingsAreKept)
{
    menus->openTitle();
    (void)frame();
    state->botLevel = "normal";
    state->matchPoints = 15;
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_DOWN);   // Strength
    press(GLFW_KEY_RIGHT);
    EXPECT_EQ(state->botLevel, "hard");
    press(GLFW_KEY_DOWN);   // Match length
    press(GLFW_KEY_RIGHT);
    EXPECT_EQ(state->matchPoints, 20);
    const std::string kept = testsupport::readFile(configHome + "/quorvel/settings.txt");
    EXPECT_EQ(kept.rfind("# Quorvel settings 1\n", 0), 0u) << kept;
    EXPECT_NE(kept.find("botLevel=hard\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("matchPoints=20\n"), std::string::npos) << kept;
    state->botLevel = "normal";
}

// The players page: Red to the computer and Yellow's seat empty, then Play: a new match with three
// cubes, Red steered by the computer, played to its winner. Taking every seat again builds
// Yellow's cube anew.
TEST_F(FrontDoorTest, SeatsChosenInTheMenuArePlayed)
{
    state->seats = "hhhh";
    menus->openTitle();
    (void)frame();
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_ENTER);
    ASSERT_EQ(menus->page, MenuPage::players);
    press(GLFW_KEY_DOWN);   // Red
    press(GLFW_KEY_RIGHT);  // person -> computer
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_DOWN);   // Yellow
    press(GLFW_KEY_RIGHT);
    press(GLFW_KEY_RIGHT);  // person -> computer -> empty
    EXPECT_EQ(state->seats, "hch-");
    const MenuScreen players = menus->currentScreen();
    EXPECT_EQ(players.items[0].value, "person (W S A D)");
    EXPECT_EQ(players.items[1].value, "computer");
    EXPECT_EQ(players.items[3].value, "empty");
    press(GLFW_KEY_ESCAPE);
    ASSERT_EQ(menus->page, MenuPage::title);
    const std::string printed = press(GLFW_KEY_ENTER);  // Play
    EXPECT_NE(printed.find("New match\nNew Round\n"), std::string::npos) << printed;
    EXPECT_EQ(menus->page, MenuPage::none);
    EXPECT_EQ(state->allPlayers.count("Yellow"), 0u);
    EXPECT_EQ(state->allPlayers.size(), 3u);
    EXPECT_EQ(Seats::getInstance()->kindOf("Red"), SeatKind::computer);

    // The computer drives Red off its start.
    Cube* red = world.cube("Red");
    const glm::vec3 start = world.position(red);
    world.frames(120);
    EXPECT_GT(glm::length(world.position(red) - start), 0.5f);
    const std::string round = knockOut({"Blue", "Green"});
    EXPECT_NE(round.find("Red wins the round"), std::string::npos) << round;
    EXPECT_EQ(FrontDoor::resultsLine(), "1. Red   2. Green   3. Blue");

    state->seats = "hhhh";
    menus->openTitle();
    (void)frame();
    press(GLFW_KEY_ENTER);
    EXPECT_EQ(state->allPlayers.size(), 4u);
    EXPECT_EQ(state->activePlayers.count("Yellow"), 1u);
}

// Seats given on the command line are where the players page starts, so that Play with --menu
// plays them instead of the settings' seats.
TEST_F(FrontDoorTest, CommandLineSeatsAreWhereTheMenusStart)
{
    const SeatKinds before = Seats::getInstance()->kinds;
    const std::string setting = state->seats;
    Options options;
    options.seats = SeatKinds{SeatKind::computer, SeatKind::person, SeatKind::empty, SeatKind::computer};
    seatPlayers(options);
    EXPECT_EQ(state->seats, "ch-c");
    menus->show(MenuPage::players);
    EXPECT_EQ(menus->currentScreen().items[0].value, "computer");
    Seats::getInstance()->seat(before);
    state->seats = setting;
}

// Who gets the title menu: a start for play or --menu; any automation option or --play goes
// straight into the round.
TEST(StartedForPlay, TitleMenuOnlyForAStartForPlay)
{
    const struct {
        std::vector<const char*> arguments;
        bool menu;
    } rows[] = {
        {{}, true},
        {{"--play"}, false},
        {{"--seats", "cccc"}, false},
        {{"--frames", "90"}, false},
        {{"--screenshot", "a.png"}, false},
        {{"--record", "a.replay"}, false},
        {{"--replay", "a.replay"}, false},
        {{"--match-points", "3"}, true},
        {{"--host"}, false},
        {{"--join", "192.0.2.7"}, false},
        {{"--menu", "--frames", "90", "--screenshot", "menu.png"}, true},
    };
    for (const auto& row : rows) {
        std::vector<const char*> argv = {"quorvel"};
        std::string line;
        for (const char* argument : row.arguments) {
            argv.push_back(argument);
            line += std::string(" ") + argument;
        }
        SCOPED_TRACE(line);
        Options options;
        std::string error;
        ASSERT_TRUE(parseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
        EXPECT_EQ(isStartedForPlay(options), row.menu);
    }
}

} // namespace
