// The head-up display: where its five lines stand and what they say in play, pause and victory.
#include "Hud.h"

#include "Cube.h"
#include "GameState.h"
#include "Gamepads.h"
#include "MeshInfo.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// A 1024 x 768 display with the four real player cubes (constructed only: no GL buffers, no
// bodies), registered in the player maps as the scene registers them.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        GameState* state = GameState::getInstance();
        // The display reads the window size once, when it is first asked for; the window itself
        // keeps its size.
        const int windowWidth = state->width;
        const int windowHeight = state->height;
        state->width = 1024;
        state->height = 768;
        hud = Hud::getInstance();
        state->width = windowWidth;
        state->height = windowHeight;
        if (!hud->textRenderer)
            hud->init();
        state->paused = false;
        state->allPlayers.clear();
        state->activePlayers.clear();
        for (const char* name : {"Red", "Blue", "Yellow", "Green"})
            cubes.push_back(new Cube(new Controller(0, 0, 0, 0), nullptr, 0, 0, MeshInfo(), 0, 0, name));
    }
    void TearDown() override
    {
        for (Cube* cube : cubes)
            delete cube;
        GameState::getInstance()->paused = false;
    }

    Cube* cube(const std::string& name) { return GameState::getInstance()->allPlayers.at(name); }

    std::array<std::string, 5> drawnTexts()
    {
        hud->draw();
        std::array<std::string, 5> out;
        for (unsigned int i = 0; i < 5; ++i)
            out[i] = hud->texts.at(i)->text;
        return out;
    }

    Hud* hud = nullptr;
    std::vector<Cube*> cubes;
};

// Corners 10 pixels in from the window edges (y is the bottom of the glyphs, +y up), the centre
// line centred both ways.
TEST_F(HudTest, ItemsStandAtTheirPlaces)
{
    const struct {
        unsigned int item;
        int x, y;
        const char* alignment;
    } cases[] = {
        {0, 10, 733, "left"},
        {1, 1014, 733, "right"},
        {2, 10, 10, "left"},
        {3, 1014, 10, "right"},
        {4, 512, 372, "middle"},
    };
    ASSERT_EQ(hud->texts.size(), 5u);
    for (const auto& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item));
        const TextInfo* info = hud->texts.at(c.item);
        EXPECT_EQ(info->x, c.x);
        EXPECT_EQ(info->y, c.y);
        EXPECT_EQ(info->alignment, c.alignment);
        EXPECT_EQ(info->size, 25);
    }
}

// Each row sets up the game state, then the display is drawn and its five lines compared.
TEST_F(HudTest, TextsFollowTheGame)
{
    GameState* state = GameState::getInstance();
    const struct {
        const char* name;
        std::function<void()> setUp;
        std::array<std::string, 5> texts;
    } cases[] = {
        {"start of the run: players by name, full health",
         [] {},
         {"Blue: 100", "Green: 100", "Red: 100", "Yellow: 100", ""}},
        {"health is truncated, not rounded",
         [&] {
             cube("Blue")->health = 0.456f;
             cube("Green")->health = 0.999f;
             cube("Red")->health = 0.0f;
             cube("Yellow")->health = 0.5f;
         },
         {"Blue: 45", "Green: 99", "Red: 0", "Yellow: 50", ""}},
        {"paused", [&] { state->paused = true; }, {"Blue: 45", "Green: 99", "Red: 0", "Yellow: 50", "Game paused"}},
        {"a cube out, two left: still play",
         [&] {
             state->paused = false;
             state->activePlayers.erase("Blue");
             state->activePlayers.erase("Yellow");
         },
         {"Blue: 45", "Green: 99", "Red: 0", "Yellow: 50", ""}},
        {"one cube left: the winner and the scores",
         [&] {
             state->activePlayers.erase("Green");
             cube("Blue")->score = 1;
             cube("Yellow")->score = 0;
             cube("Green")->score = 2;
             cube("Red")->score = 3;
         },
         {"Blue: 1", "Green: 2", "Red: 3", "Yellow: 0", "Red wins! [SPACE]"}},
        {"the winner shows even while paused",
         [&] { state->paused = true; },
         {"Blue: 1", "Green: 2", "Red: 3", "Yellow: 0", "Red wins! [SPACE]"}},
        {"new round: health again, centre cleared",
         [&] {
             state->paused = false;
             for (const char* name : {"Blue", "Green", "Red", "Yellow"}) {
                 state->activePlayers[name] = cube(name);
                 cube(name)->health = 1.0f;
             }
         },
         {"Blue: 100", "Green: 100", "Red: 100", "Yellow: 100", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        EXPECT_EQ(drawnTexts(), c.texts);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A seat steered by a game controller is marked in its corner, in play and in the scores, and the
// mark goes with the controller; a mark left behind would tell a player a dead controller still
// steers.
TEST_F(HudTest, MarksSeatSteeredByController)
{
    GameState* state = GameState::getInstance();
    testsupport::FakeGamepads pads;
    const auto pollQuietly = [] {
        testing::internal::CaptureStdout();
        Gamepads::getInstance()->poll();
        testing::internal::GetCapturedStdout();
    };
    const struct {
        const char* name;
        std::function<void()> setUp;
        std::array<std::string, 5> texts;
    } cases[] = {
        {"two controllers: Blue and Red marked",
         [&] {
             pads.plug(0, "Pad A");
             pads.plug(1, "Pad B");
         },
         {"Blue (pad): 100", "Green: 100", "Red (pad): 100", "Yellow: 100", ""}},
        {"the scores keep the mark",
         [&] {
             for (const char* name : {"Blue", "Green", "Yellow"})
                 state->activePlayers.erase(name);
             cube("Red")->score = 3;
         },
         {"Blue (pad): 0", "Green: 0", "Red (pad): 3", "Yellow: 0", "Red wins! [SPACE]"}},
        {"Blue's controller unplugged: its mark goes",
         [&] {
             pads.unplug(0);
             for (const char* name : {"Blue", "Green", "Yellow"})
                 state->activePlayers[name] = cube(name);
         },
         {"Blue: 100", "Green: 100", "Red (pad): 100", "Yellow: 100", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        pollQuietly();
        EXPECT_EQ(drawnTexts(), c.texts);
    }
    pads.unplugAll();
    pollQuietly();
}

} // namespace
