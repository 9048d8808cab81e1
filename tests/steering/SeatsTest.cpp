// The seat table: which specs seat a game, and how seats change hands between people and the
// computer during a run.
#include "Seats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr SeatKind h = SeatKind::person;
constexpr SeatKind c = SeatKind::computer;
constexpr SeatKind e = SeatKind::empty;

// A spec that seats fewer than two, has a wrong letter or length, must be refused with a reason,
// and a good one read seat by seat in the order Blue, Red, Green, Yellow.
TEST(Seats, ParsesSpecs)
{
    const struct {
        const char* spec;
        bool good;
        SeatKinds kinds;
    } cases[] = {
        {"hhhh", true, {h, h, h, h}},
        {"hccc", true, {h, c, c, c}},
        {"hh--", true, {h, h, e, e}},
        {"-c-c", true, {e, c, e, c}},
        {"cccc", true, {c, c, c, c}},
        {"c--h", true, {c, e, e, h}},
        {"h---", false, {}},
        {"---c", false, {}},
        {"----", false, {}},
        {"", false, {}},
        {"hhh", false, {}},
        {"hhhhh", false, {}},
        {"HHHH", false, {}},
        {"hxhh", false, {}},
        {"hh h", false, {}},
        {"hhh\r", false, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string("'") + row.spec + "'");
        const SeatKinds untouched = {c, e, h, c};
        SeatKinds kinds = untouched;
        std::string error;
        EXPECT_EQ(parseSeats(row.spec, kinds, error), row.good);
        if (row.good) {
            EXPECT_EQ(kinds, row.kinds);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(kinds, untouched) << "a refused spec must leave the seats alone";
        }
    }
    std::string error;
    SeatKinds kinds;
    ASSERT_FALSE(parseSeats("c---", kinds, error));
    EXPECT_EQ(error, "at least two seats must be taken (h or c)");
    ASSERT_TRUE(parseSeats(defaultSeatsSpec, kinds, error));
    EXPECT_EQ(kinds, (SeatKinds{h, h, h, h})) << "the default is four people, the game as it always was";
}

// Each step presses steering keys or the seat key and names the seats' kinds after it and the
// lines printed: a computer seat goes to the person at the first key, the seat key hands only the
// idle people's seats to the computer and the next press hands back those still with it.
TEST(Seats, ChangeHandsByKeysAndTheSeatKey)
{
    const struct {
        const char* step;
        const char* pressed;  // a seat whose steering keys are held, or nullptr for the seat key
        SeatKinds kinds;
        std::string lines;
    } steps[] = {
        {"Blue's person plays", "Blue", {h, c, h, h}, ""},
        {"the seat key: the idle people's seats to the computer", nullptr, {h, c, c, c},
         "Green is now played by the computer\nYellow is now played by the computer\n"},
        {"Green's person wants the seat back", "Green", {h, c, h, c}, "Green is now played by a person\n"},
        {"a held key on a person's seat changes nothing", "Green", {h, c, h, c}, ""},
        {"the seat key again: back what it handed and is still with the computer", nullptr, {h, c, h, h},
         "Yellow is now played by a person\n"},
        {"a computer seat from the start goes to its person at a key", "Red", {h, h, h, h},
         "Red is now played by a person\n"},
        {"the seat key with every person's keys used but Yellow's", nullptr, {h, h, h, c},
         "Yellow is now played by the computer\n"},
        {"no name of a seat: nothing", "Purple", {h, h, h, c}, ""},
    };
    Seats* seats = Seats::getInstance();
    seats->seat({h, c, h, h});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        testing::internal::CaptureStdout();
        if (step.pressed)
            seats->steeringKeysPressed(step.pressed);
        else
            seats->toggleIdleSeats();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), step.lines);
        EXPECT_EQ(seats->kinds, step.kinds);
    }
}

// The seat key never touches an empty seat or one the computer had from the start, and a table
// seated anew forgets the keys pressed before.
TEST(Seats, SeatKeyLeavesEmptyAndComputerSeatsAlone)
{
    Seats* seats = Seats::getInstance();
    seats->seat({h, e, c, h});
    seats->steeringKeysPressed("Red");  // an empty seat has no one to press
    EXPECT_EQ(seats->kinds, (SeatKinds{h, e, c, h}));
    seats->toggleIdleSeats();
    EXPECT_EQ(seats->kinds, (SeatKinds{c, e, c, c}));
    EXPECT_FALSE(seats->isAnyPersonSeated());
    seats->toggleIdleSeats();
    EXPECT_EQ(seats->kinds, (SeatKinds{h, e, c, h}));
    EXPECT_TRUE(seats->isAnyPersonSeated());

    seats->steeringKeysPressed("Blue");
    seats->seat({h, e, c, h});
    seats->toggleIdleSeats();
    EXPECT_EQ(seats->kinds, (SeatKinds{c, e, c, c})) << "seating anew forgets Blue's keys";
    EXPECT_FALSE(seats->isTaken("Red"));
    EXPECT_TRUE(seats->isTaken("Green"));
    EXPECT_EQ(seats->kindOf("Nobody"), SeatKind::empty);
}

} // namespace
