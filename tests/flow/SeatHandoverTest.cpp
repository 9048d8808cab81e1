// Seats changing hands in the running game: a person takes a computer's seat by its steering
// keys, and the seat key hands the idle people's seats to the computer and back.
#include "PlayWorld.h"

#include "Controller.h"
#include "Cube.h"
#include "GameState.h"
#include "Hud.h"
#include "Seats.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using playworld::PlayWorld;

constexpr SeatKind h = SeatKind::person;
constexpr SeatKind c = SeatKind::computer;

class SeatHandoverTest : public ::testing::Test {
protected:
    void SetUp() override { world.startRound(); }

    // One frame, returning what it printed.
    std::string frame()
    {
        testing::internal::CaptureStdout();
        world.frame();
        return testing::internal::GetCapturedStdout();
    }

    std::array<std::string, 4> corners()
    {
        Hud* hud = Hud::getInstance();
        hud->draw();
        return {hud->texts.at(0)->text, hud->texts.at(1)->text, hud->texts.at(2)->text, hud->texts.at(3)->text};
    }

    PlayWorld& world = PlayWorld::get();
    Seats* seats = Seats::getInstance();
};

// A held steering key of a computer seat hands it to the person in that very frame: the line,
// the display, and the key's push already in this frame's steering. Each of the four keys does.
TEST_F(SeatHandoverTest, SteeringKeyTakesAComputerSeat)
{
    const struct {
        int key;
        float x, z;  // the steering the key gives
    } cases[] = {
        {GLFW_KEY_I, 0.0f, -1.0f},
        {GLFW_KEY_K, 0.0f, 1.0f},
        {GLFW_KEY_J, -1.0f, 0.0f},
        {GLFW_KEY_L, 1.0f, 0.0f},
    };
    Cube* red = world.cube("Red");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.key);
        world.startRound();
        seats->seat({h, c, h, h});
        EXPECT_EQ(frame(), "");
        EXPECT_EQ(corners()[2], "Red (cpu): 100");

        world.keyboard.press(row.key);
        EXPECT_EQ(frame(), "Red is now played by a person\n");
        EXPECT_EQ(seats->kindOf("Red"), h);
        EXPECT_EQ(red->controller->steering, (Steering{row.x, row.z}));
        EXPECT_EQ(corners()[2], "Red: 100");
        world.keyboard.release(row.key);
        EXPECT_EQ(frame(), "") << "a person's seat stays the person's";
        EXPECT_EQ(seats->kindOf("Red"), h);
    }
}

// The seat key in the game: with Blue's keys used, it hands the three idle seats to the computer
// (the display marks them), a person takes Green back by a key, and the next press returns the
// rest. It works while paused too, like every command key.
TEST_F(SeatHandoverTest, SeatKeyHandsIdleSeatsToTheComputerAndBack)
{
    world.keyboard.press(GLFW_KEY_D);
    EXPECT_EQ(frame(), "");
    world.keyboard.release(GLFW_KEY_D);

    world.keyboard.press(GLFW_KEY_C);
    EXPECT_EQ(frame(),
              "Red is now played by the computer\nGreen is now played by the computer\n"
              "Yellow is now played by the computer\n");
    EXPECT_EQ(corners(), (std::array<std::string, 4>{"Blue: 100", "Green (cpu): 100", "Red (cpu): 100",
                                                     "Yellow (cpu): 100"}));
    EXPECT_EQ(frame(), "") << "a held seat key acts once";
    world.keyboard.release(GLFW_KEY_C);

    world.keyboard.press(GLFW_KEY_UP);
    EXPECT_EQ(frame(), "Green is now played by a person\n");
    world.keyboard.release(GLFW_KEY_UP);

    GameState::getInstance()->paused = true;
    world.keyboard.press(GLFW_KEY_C);
    EXPECT_EQ(frame(), "Red is now played by a person\nYellow is now played by a person\n");
    EXPECT_EQ(seats->kinds, (SeatKinds{h, h, h, h}));
    GameState::getInstance()->paused = false;
}

} // namespace
