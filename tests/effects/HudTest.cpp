// The head-up display: where its five lines stand and what they say in play, pause and victory.
#include "Hud.h"

#include "Cube.h"
#include "GameState.h"
#include "Gamepads.h"
#include "MeshInfo.h"
#include "Seats.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// line centred both ways; at 1024 x 768 the glyphs are 20 pixels (the width's 0.8 of 1280).
TEST_F(HudTest, ItemsStandAtTheirPlaces)
{
    const struct {
        unsigned int item;
        int x, y;
        const char* alignment;
    } cases[] = {
        {0, 10, 738, "left"},
        {1, 1014, 738, "right"},
        {2, 10, 10, "left"},
        {3, 1014, 10, "right"},
        {4, 512, 374, "middle"},
    };
    ASSERT_EQ(hud->texts.size(), 5u);
    for (const auto& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item));
        const TextInfo* info = hud->texts.at(c.item);
        EXPECT_EQ(info->x, c.x);
        EXPECT_EQ(info->y, c.y);
        EXPECT_EQ(info->alignment, c.alignment);
        EXPECT_EQ(info->size, 20);
    }
}

// The glyphs follow the framebuffer: the four longest corner lines a seat can show ("Yellow
// (cpu): 100") stay inside the picture with their shadow, keep a clear gap between the two lines
// of a row, and never shrink below the legible minimum; 1280 x 720 keeps its 25 pixels and its
// places exactly. The help overlay's lines stay inside the picture and do not overlap. At 800 x
// 600 the corners used to touch, at 640 x 360 they overlapped.
TEST_F(HudTest, TextFitsTheFramebuffer)
{
    const struct {
        int width, height;
        int size;  // the corner lines' glyphs
    } cases[] = {
        {320, 180, 8}, {400, 300, 8}, {640, 360, 12}, {800, 600, 15}, {1280, 720, 25}, {1920, 1080, 37},
        {1280, 200, 8}, {500, 1000, 9},
    };
    const std::string corners[4] = {"Blue (cpu): 100", "Green (cpu): 100", "Red (cpu): 100", "Yellow (cpu): 100"};
    struct Box {
        float left, bottom, right, top;
    };
    // The letters and their drop shadow, shadowWidth pixels down and right.
    const auto extent = [&](const TextInfo& item) {
        const TextGeometry geometry = layoutText(item);
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const glm::vec2& corner : geometry.vertices) {
            box.left = std::min(box.left, corner.x);
            box.right = std::max(box.right, corner.x + hud->textRenderer->shadowWidth);
            box.bottom = std::min(box.bottom, corner.y - hud->textRenderer->shadowWidth);
            box.top = std::max(box.top, corner.y);
        }
        return box;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        hud->resize(c.width, c.height);
        Box boxes[5];
        for (unsigned int item = 0; item < 5; ++item) {
            TextInfo text = *hud->texts.at(item);
            text.text = item < 4 ? corners[item] : "Yellow wins! [SPACE]";
            EXPECT_EQ(text.size, c.size);
            boxes[item] = extent(text);
            EXPECT_GE(boxes[item].left, 0.0f) << item;
            EXPECT_LE(boxes[item].right, static_cast<float>(c.width)) << item;
            EXPECT_GE(boxes[item].bottom, 0.0f) << item;
            EXPECT_LE(boxes[item].top, static_cast<float>(c.height)) << item;
        }
        // Left and right line of each row apart by at least a glyph; rows and centre apart.
        EXPECT_GE(boxes[1].left - boxes[0].right, static_cast<float>(c.size));
        EXPECT_GE(boxes[3].left - boxes[2].right, static_cast<float>(c.size));
        EXPECT_LT(boxes[4].top, boxes[0].bottom);
        EXPECT_GT(boxes[4].bottom, boxes[2].top);

        const std::vector<TextInfo> help = hud->helpLayout(c.width, c.height);
        ASSERT_FALSE(help.empty());
        for (std::size_t line = 0; line < help.size(); ++line) {
            const Box box = extent(help[line]);
            EXPECT_GE(box.left, 0.0f) << "help line " << line;
            EXPECT_LE(box.right, static_cast<float>(c.width)) << "help line " << line;
            EXPECT_GE(box.bottom, 0.0f) << "help line " << line;
            EXPECT_LE(box.top, static_cast<float>(c.height)) << "help line " << line;
            if (line > 0) {
                EXPECT_LE(help[line].y + help[line].size, help[line - 1].y) << "help line " << line;
            }
        }
        EXPECT_LE(help.front().size, c.size);
    }
    // Today's places at 1280 x 720, to the pixel.
    hud->resize(1280, 720);
    const int places[5][2] = {{10, 685}, {1270, 685}, {10, 10}, {1270, 10}, {640, 348}};
    for (unsigned int item = 0; item < 5; ++item) {
        EXPECT_EQ(hud->texts.at(item)->x, places[item][0]) << item;
        EXPECT_EQ(hud->texts.at(item)->y, places[item][1]) << item;
    }
    EXPECT_EQ(hud->helpLayout(1280, 720).front().size, 25);
    hud->resize(1024, 768);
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
        // A cube at 0.4 % used to read 0 for seconds before it was out.
        {"health is rounded up: only a cube that is out reads 0",
         [&] {
             cube("Blue")->health = 0.456f;
             cube("Green")->health = 0.999f;
             cube("Red")->health = 0.0f;
             cube("Yellow")->health = 0.004f;
         },
         {"Blue: 46", "Green: 100", "Red: 0", "Yellow: 1", ""}},
        {"whole percents stay as they are",
         [&] {
             cube("Blue")->health = 0.45f;
             cube("Green")->health = 0.01f;
             cube("Yellow")->health = 0.5f;
         },
         {"Blue: 45", "Green: 1", "Red: 0", "Yellow: 50", ""}},
        {"paused", [&] { state->paused = true; }, {"Blue: 45", "Green: 1", "Red: 0", "Yellow: 50", "Game paused"}},
        {"a cube out, two left: still play",
         [&] {
             state->paused = false;
             state->activePlayers.erase("Blue");
             state->activePlayers.erase("Yellow");
         },
         {"Blue: 45", "Green: 1", "Red: 0", "Yellow: 50", ""}},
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

// A seat a person at another machine plays is marked "(net)", in play and in the scores, though
// the computer holds the seat underneath; once that person leaves, the computer's own mark comes
// back.
TEST_F(HudTest, MarksSeatPlayedFromAnotherMachine)
{
    GameState* state = GameState::getInstance();
    Seats* seats = Seats::getInstance();
    const SeatKinds kindsBefore = seats->kinds;
    const struct {
        const char* name;
        std::function<void()> setUp;
        std::array<std::string, 5> texts;
    } cases[] = {
        {"Red played from afar",
         [&] {
             seats->kinds[1] = SeatKind::computer;
             seats->remote[1] = true;
         },
         {"Blue: 100", "Green: 100", "Red (net): 100", "Yellow: 100", ""}},
        {"the scores keep the mark",
         [&] {
             for (const char* name : {"Blue", "Green", "Yellow"})
                 state->activePlayers.erase(name);
             cube("Red")->score = 3;
         },
         {"Blue: 0", "Green: 0", "Red (net): 3", "Yellow: 0", "Red wins! [SPACE]"}},
        {"the person left: the computer plays",
         [&] {
             seats->remote[1] = false;
             for (const char* name : {"Blue", "Green", "Yellow"})
                 state->activePlayers[name] = cube(name);
         },
         {"Blue: 100", "Green: 100", "Red (cpu): 100", "Yellow: 100", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        EXPECT_EQ(drawnTexts(), c.texts);
    }
    seats->kinds = kindsBefore;
    seats->remote = {};
}

} // namespace
