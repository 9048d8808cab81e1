// Game controllers in the real game: their steering beside the keys, seats taken in the order of
// connection, the console lines, a cube that stops when its controller goes, and the Start button.
#include "PlayWorld.h"

#include "Cube.h"
#include "Game.h"
#include "GameState.h"
#include "Gamepads.h"
#include "Hud.h"
#include "Seats.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.startRound();
        // Controllers of an earlier test leave now, with their lines unheard.
        silentFrame();
    }
    void TearDown() override
    {
        pads.unplugAll();
        silentFrame();
        world.keyboard.releaseAll();
        GameState::getInstance()->paused = false;
    }

    // One frame of the game, returning what it printed.
    std::string frame()
    {
        testing::internal::CaptureStdout();
        world.frame();
        return testing::internal::GetCapturedStdout();
    }
    void silentFrame() { (void)frame(); }

    Cube* blue() { return world.cube("Blue"); }

    PlayWorld& world = PlayWorld::get();
    testsupport::FakeGamepads pads;
};

// A controller steers as its stick and D-pad say and never harder than a held key, alone or
// together with the seat's keys; a fault in the dead zone makes resting cubes creep, a fault in
// the scaling or the sum lets a controller outrun the keys or lose to them on a diagonal.
TEST_F(GamepadTest, SteeringFromStickDpadAndKeys)
{
    const struct {
        const char* row;
        float stickX, stickY;   // left stick; y grows downwards (towards the player: back)
        std::vector<int> dpad;  // D-pad buttons held
        std::vector<int> keys;  // Blue's keys held
        float x, z;             // expected steering
    } cases[] = {
        {"stick at rest a little off centre: inside the dead zone", 0.2f, -0.1f, {}, {}, 0.0f, 0.0f},
        {"on the edge of the dead zone: still none", 0.0f, 0.25f, {}, {}, 0.0f, 0.0f},
        {"just beyond the dead zone: a little push", 0.0f, 0.325f, {}, {}, 0.0f, 0.1f},
        {"half the travel beyond the dead zone: half a push", 0.625f, 0.0f, {}, {}, 0.5f, 0.0f},
        {"full stick forward: a key's full push", 0.0f, -1.0f, {}, {}, 0.0f, -1.0f},
        {"full diagonal on a round throw: two keys' push", 0.70710678f, -0.70710678f, {}, {}, 1.0f, -1.0f},
        {"half diagonal: half of both", -0.44194174f, 0.44194174f, {}, {}, -0.5f, 0.5f},
        {"a stick reading beyond its circle: still the full push", 0.9f, 0.9f, {}, {}, 1.0f, 1.0f},
        {"D-pad up and right", 0.0f, 0.0f, {GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT}, {}, 1.0f, -1.0f},
        {"D-pad left and right together cancel", 0.0f, 0.0f,
         {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT}, {}, 0.0f, 0.0f},
        {"D-pad and stick the same way: never beyond the full push", 1.0f, 0.0f,
         {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT}, {}, 1.0f, 0.0f},
        {"key and half stick the same way: never beyond the full push", 0.0f, -0.625f, {}, {GLFW_KEY_W}, 0.0f, -1.0f},
        {"key and full stick against each other cancel", -1.0f, 0.0f, {}, {GLFW_KEY_D}, 0.0f, 0.0f},
        {"key on one axis, half stick on the other", 0.0f, 0.625f, {}, {GLFW_KEY_A}, -1.0f, 0.5f},
        {"keys alone beside an idle controller", 0.0f, 0.0f, {}, {GLFW_KEY_S, GLFW_KEY_D}, 1.0f, 1.0f},
    };
    pads.plug(0, "Test Pad");
    ASSERT_EQ(frame(), "Controller connected: Test Pad -> Blue\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        world.keyboard.releaseAll();
        for (int key : c.keys)
            world.keyboard.press(key);
        pads.setStick(0, c.stickX, c.stickY);
        for (int button = 0; button <= GLFW_GAMEPAD_BUTTON_LAST; ++button)
            pads.setButton(0, button, false);
        for (int button : c.dpad)
            pads.setButton(0, button, true);
        Gamepads::getInstance()->poll();
        fillSteering(playworld::frameTime);
        const Steering steering = blue()->controller->steering;
        EXPECT_NEAR(steering.x, c.x, 1e-5f);
        EXPECT_NEAR(steering.z, c.z, 1e-5f);
        // The other cubes have no controller: nothing of Blue's stick reaches them.
        EXPECT_EQ(world.cube("Red")->controller->steering, Steering{});
    }
}

// Seats go to controllers in the order they connect, whatever slot the window library gives
// them; a freed seat goes to the next controller; each arrival and departure prints its line.
TEST_F(GamepadTest, SeatsByConnectionOrderWithTheirLines)
{
    const struct {
        const char* row;
        std::function<void()> change;
        const char* console;
    } steps[] = {
        {"first controller, in a later slot", [&] { pads.plug(2, "Pad A"); }, "Controller connected: Pad A -> Blue\n"},
        {"second, in an earlier slot", [&] { pads.plug(0, "Pad B"); }, "Controller connected: Pad B -> Red\n"},
        {"two in one frame: slot order",
         [&] {
             pads.plug(5, "Pad C");
             pads.plug(1, "Pad D");
         },
         "Controller connected: Pad D -> Green\nController connected: Pad C -> Yellow\n"},
        {"a fifth finds no seat", [&] { pads.plug(7, "Pad E"); }, "Controller connected: Pad E -> no free seat\n"},
        {"nothing changes: nothing printed", [] {}, ""},
        {"Red's controller goes", [&] { pads.unplug(0); }, "Controller disconnected: Red\n"},
        {"the next arrival takes the freed seat", [&] { pads.plug(3, "Pad F"); }, "Controller connected: Pad F -> Red\n"},
        {"the seatless one goes", [&] { pads.unplug(7); }, "Controller disconnected: Pad E (no seat)\n"},
        {"Blue's controller swapped for another between two frames",
         [&] {
             pads.unplug(2);
             pads.plug(2, "Pad G");
         },
         "Controller disconnected: Blue\nController connected: Pad G -> Blue\n"},
        {"a joystick without a mapping is named once and ignored",
         [&] { pads.plugUnmapped(9, "Odd Stick", "0300000000000000abcd000000000000"); },
         "Controller without a mapping, ignored: Odd Stick (0300000000000000abcd000000000000)\n"},
        {"and not again", [] {}, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        step.change();
        EXPECT_EQ(frame(), step.console);
    }
    Gamepads* gamepads = Gamepads::getInstance();
    for (const char* seat : {"Blue", "Red", "Green", "Yellow"})
        EXPECT_TRUE(gamepads->isSeatSteered(seat)) << seat;
}

// A cube whose controller is unplugged mid-push stops being pushed in that very frame: it must
// never keep the last stick position. Its keys keep working.
TEST_F(GamepadTest, CubeStopsSteeringAtOnceWhenItsControllerGoes)
{
    pads.plug(0, "Test Pad");
    silentFrame();
    pads.setStick(0, 1.0f, 0.0f);
    world.frames(20);
    const float pushedSpeed = world.velocity(blue()).x;
    ASSERT_GT(pushedSpeed, 3.0f) << "the stick must have pushed Blue to the right";

    pads.unplug(0);
    EXPECT_EQ(frame(), "Controller disconnected: Blue\n");
    EXPECT_EQ(blue()->controller->steering, Steering{});
    EXPECT_EQ(blue()->controller->direction, glm::vec3(0.0f));
    EXPECT_LE(world.velocity(blue()).x, pushedSpeed);

    world.keyboard.press(GLFW_KEY_A);
    world.frame();
    EXPECT_EQ(blue()->controller->steering.x, -1.0f);
}

// A controller on the computer's seat takes it over for its person in the frame it arrives, its
// stick already steering; unplugged, the seat goes back to the computer, while a person's seat
// stays with the person's keys. Empty seats have no cube and are passed over. A fault leaves the
// computer fighting the controller for the cube, or a dead controller's seat standing still.
TEST_F(GamepadTest, ControllerTakesOverTheComputersSeat)
{
    constexpr SeatKind h = SeatKind::person;
    constexpr SeatKind c = SeatKind::computer;
    constexpr SeatKind e = SeatKind::empty;
    Seats* seats = Seats::getInstance();
    seats->seat({e, c, h, c});
    const auto redCorner = [] {
        Hud::getInstance()->draw();
        return Hud::getInstance()->texts.at(2)->text;  // Red: bottom left
    };
    const struct {
        const char* row;
        std::function<void()> change;
        const char* console;
        SeatKinds kinds;
        const char* redCorner;
    } steps[] = {
        {"first controller: Blue is empty, Red is the computer's",
         [&] {
             pads.plug(0, "Pad A");
             pads.setStick(0, 1.0f, 0.0f);
         },
         "Controller connected: Pad A -> Red\nRed is now played by a person\n", {e, h, h, c}, "Red (pad): 100"},
        {"second: Green is a person's already", [&] { pads.plug(1, "Pad B"); },
         "Controller connected: Pad B -> Green\n", {e, h, h, c}, "Red (pad): 100"},
        {"third: Yellow from the computer", [&] { pads.plug(2, "Pad C"); },
         "Controller connected: Pad C -> Yellow\nYellow is now played by a person\n", {e, h, h, h}, "Red (pad): 100"},
        {"fourth: the empty seat is no seat", [&] { pads.plug(3, "Pad D"); },
         "Controller connected: Pad D -> no free seat\n", {e, h, h, h}, "Red (pad): 100"},
        {"Red's controller goes: back to the computer", [&] { pads.unplug(0); },
         "Controller disconnected: Red\nRed is now played by the computer\n", {e, c, h, h}, "Red (cpu): 100"},
        {"Green's controller goes: still the person's", [&] { pads.unplug(1); },
         "Controller disconnected: Green\n", {e, c, h, h}, "Red (cpu): 100"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        step.change();
        EXPECT_EQ(frame(), step.console);
        EXPECT_EQ(seats->kinds, step.kinds);
        EXPECT_EQ(redCorner(), step.redCorner);
        if (step.kinds[1] == h) {
            // Taken over in this very frame: the stick, not the computer, steered Red.
            EXPECT_EQ(world.cube("Red")->controller->steering, (Steering{1.0f, 0.0f}));
        }
    }
}

// Start is P and Space in one button: pause, continue, and the next round once a cube has won;
// held down it acts once. A fault here leaves controller players reaching for the keyboard.
TEST_F(GamepadTest, StartPausesContinuesAndStartsTheNextRound)
{
    GameState* state = GameState::getInstance();
    pads.plug(4, "Test Pad");
    silentFrame();
    const auto pressStart = [&] { pads.setButton(4, GLFW_GAMEPAD_BUTTON_START, true); };
    const auto releaseStart = [&] { pads.setButton(4, GLFW_GAMEPAD_BUTTON_START, false); };
    const struct {
        const char* row;
        std::function<void()> change;
        const char* console;
        bool paused;
        std::size_t activePlayers;
    } steps[] = {
        {"Start in play: pause", pressStart, "Game is paused\n", true, 4},
        {"held: nothing more", [] {}, "", true, 4},
        {"released", releaseStart, "", true, 4},
        {"Start again: continue", pressStart, "Game continues\n", false, 4},
        {"released", releaseStart, "", false, 4},
        {"three cubes out: Yellow wins",
         [&] {
             for (const char* name : {"Blue", "Red", "Green"})
                 world.cube(name)->takeDamage(1.0f);
         },
         "", false, 1},
        {"Start after the win: paused only", [&] { state->paused = true; pressStart(); }, "Game continues\n", false, 1},
        {"released", releaseStart, "", false, 1},
        {"Start after the win: the next round", pressStart, "New Round\n", false, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        step.change();
        EXPECT_EQ(frame(), step.console);
        EXPECT_EQ(state->paused, step.paused);
        EXPECT_EQ(state->activePlayers.size(), step.activePlayers);
    }
    world.silence();
}

} // namespace
