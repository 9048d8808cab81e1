// Rounds with every kind of seat: empty seats have no cube in the round, points follow the order
// of dropping out among the cubes in play, and with nobody at the keyboard the next round starts
// by itself. Each row seats its own game, so each runs in a process of its own.
#include "PlayWorld.h"

#include "Cube.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Hud.h"
#include "Scene.h"
#include "SceneObject.h"
#include "Seats.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

struct Row {
    const char* spec;
    std::vector<std::string> outOrder;    // the cubes that drop out, in this order
    std::map<std::string, int> scores;    // every cube in the round after the win
    std::array<std::string, 5> hudAtStart;// the head-up display's corners and centre
    bool nextRoundBySelf;                 // no person seated: the next round starts 3 s after the win
};

// What the head-up display shows now: items 0 to 4.
std::array<std::string, 5> hudTexts()
{
    Hud* hud = Hud::getInstance();
    hud->draw();
    std::array<std::string, 5> texts;
    for (unsigned int item = 0; item < texts.size(); ++item)
        texts[item] = hud->texts.at(item)->text;
    return texts;
}

std::string joined(const std::array<std::string, 5>& texts)
{
    std::string out;
    for (const std::string& text : texts)
        out += "'" + text + "' ";
    return out;
}

// Plays the row in this process and returns what went wrong (empty when all is well).
std::string playRow(const Row& row)
{
    // Building the level prints a page; only the round's own lines are looked at.
    if (!std::freopen("/dev/null", "w", stdout))
        return "cannot silence the standard output";
    std::ostringstream problems;
    SeatKinds kinds;
    std::string error;
    if (!parseSeats(row.spec, kinds, error))
        return "bad spec in the table: " + error;
    Seats::getInstance()->seat(kinds);
    PlayWorld& world = PlayWorld::get();
    world.startRound();
    GameState* state = GameState::getInstance();

    // Only the taken seats have a cube: in both player maps, with a body, in the scene's list.
    std::vector<std::string> taken;
    for (int seat = 0; seat < seatCount; ++seat) {
        if (kinds[seat] != SeatKind::empty)
            taken.push_back(seatNames[seat]);
    }
    for (const auto* players : {&state->allPlayers, &state->activePlayers}) {
        if (players->size() != taken.size())
            problems << players->size() << " cubes in a player map, expected " << taken.size() << "\n";
        for (const std::string& name : taken) {
            if (players->count(name) == 0)
                problems << name << " missing from a player map\n";
        }
    }
    int cubeBodies = 0;
    const btCollisionObjectArray& bodies = state->dynamicsWorld->getCollisionObjectArray();
    for (int i = 0; i < bodies.size(); ++i) {
        auto* object = static_cast<SceneObject*>(bodies[i]->getUserPointer());
        if (object && object->getType() == typeCube)
            ++cubeBodies;
    }
    if (cubeBodies != static_cast<int>(taken.size()))
        problems << cubeBodies << " cube bodies in the world, expected " << taken.size() << "\n";
    // The level's six pieces, then a cube with its cylinder and cow for each taken seat.
    const std::size_t expectedObjects = 6 + 3 * taken.size();
    if (Scene::getInstance()->objects.size() != expectedObjects)
        problems << Scene::getInstance()->objects.size() << " scene objects, expected " << expectedObjects << "\n";
    if (hudTexts() != row.hudAtStart)
        problems << "display at the start: " << joined(hudTexts()) << "\n";

    // The round: each cube out in turn, one frame apart.
    std::string expectedLines;
    testing::internal::CaptureStdout();
    for (const std::string& name : row.outOrder) {
        world.cube(name)->takeDamage(1.0f);
        world.frame();
        expectedLines += name + " is out\n";
    }
    if (!state->roundOver || state->activePlayers.size() != 1) {
        testing::internal::GetCapturedStdout();
        return problems.str() + "the round is not won after the drop-outs\n";
    }
    const std::string winner = state->activePlayers.begin()->first;
    expectedLines += winner + " wins the round\n";
    std::map<std::string, int> scores;
    for (const auto& player : state->allPlayers)
        scores[player.first] = player.second->score;
    if (scores != row.scores) {
        problems << "scores:";
        for (const auto& score : scores)
            problems << " " << score.first << " " << score.second;
        problems << "\n";
    }

    // Nearly 3 s after the win the round is still over; just after, a demo has gone on.
    world.frames(170);
    const bool overAfterNearly3s = state->roundOver;
    world.frames(20);
    const bool overAfter3s = state->roundOver;
    if (row.nextRoundBySelf)
        expectedLines += "New Round\n";
    const std::string lines = testing::internal::GetCapturedStdout();
    if (lines != expectedLines)
        problems << "console:\n" << lines << "expected:\n" << expectedLines;
    if (!overAfterNearly3s)
        problems << "the next round started before 3 s\n";
    if (overAfter3s == row.nextRoundBySelf)
        problems << (row.nextRoundBySelf ? "no next round by itself after 3 s\n" : "a next round without Space\n");
    if (row.nextRoundBySelf && state->activePlayers.size() != taken.size())
        problems << "the next round has " << state->activePlayers.size() << " cubes\n";
    return problems.str();
}

// The rows: today's four people; three and two cubes with and without people; empty seats in
// every place. Scores by the order of dropping out among the cubes in play, the winner 3.
TEST(SeatedRound, EmptySeatsScoringAndTheDemo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Row rows[] = {
        {"hhhh",
         {"Blue", "Red", "Green"},
         {{"Blue", 0}, {"Red", 1}, {"Green", 2}, {"Yellow", 3}},
         {"Blue: 100", "Green: 100", "Red: 100", "Yellow: 100", ""},
         false},
        {"hc-c",
         {"Red", "Blue"},
         {{"Blue", 1}, {"Red", 0}, {"Yellow", 3}},
         {"Blue: 100", "", "Red (cpu): 100", "Yellow (cpu): 100", ""},
         false},
        {"c--h", {"Yellow"}, {{"Blue", 3}, {"Yellow", 0}}, {"Blue (cpu): 100", "", "", "Yellow: 100", ""}, false},
        {"-c-c", {"Red"}, {{"Red", 0}, {"Yellow", 3}}, {"", "", "Red (cpu): 100", "Yellow (cpu): 100", ""}, true},
        {"ccc-",
         {"Green", "Blue"},
         {{"Blue", 1}, {"Red", 3}, {"Green", 0}},
         {"Blue (cpu): 100", "Green (cpu): 100", "Red (cpu): 100", "", ""},
         true},
        {"cccc",
         {"Yellow", "Green", "Red"},
         {{"Blue", 3}, {"Red", 2}, {"Green", 1}, {"Yellow", 0}},
         {"Blue (cpu): 100", "Green (cpu): 100", "Red (cpu): 100", "Yellow (cpu): 100", ""},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.spec);
        EXPECT_EXIT(
            {
                const std::string problems = playRow(row);
                std::cerr << problems << std::flush;
                std::exit(problems.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
