// The look of the whole game on screen: the head-up display in the corners, the glow, the
// shadows of the cubes, the physics wireframes and the flame, measured with pixel statistics.
#include "Camera.h"
#include "Cube.h"
#include "FlameThrower.h"
#include "Game.h"
#include "GameLogic.h"
#include "GameState.h"
#include "PixelProbe.h"
#include "Scene.h"
#include "TestSupport.h"

#include <IL/il.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int shotWidth = 1280;
constexpr int shotHeight = 720;

// An RGB picture with its top row first, as the player sees it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* at(int x, int y) const { return &rgb[3 * static_cast<std::size_t>(y * width + x)]; }
    int brightness(int x, int y) const { return (at(x, y)[0] + at(x, y)[1] + at(x, y)[2]) / 3; }
};

Picture loadPng(const std::string& path)
{
    Picture out;
    ilInit();
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (ilLoadImage(path.c_str()) && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) {
        out.width = ilGetInteger(IL_IMAGE_WIDTH);
        out.height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        out.rgb.assign(data, data + 3 * static_cast<std::size_t>(out.width) * out.height);
    }
    ilDeleteImages(1, &image);
    ilShutDown();
    return out;
}

// Runs the built game for a few frames in a copy of the data folder (the level imported
// afresh) and returns its last frame.
Picture screenshotOfGame(bool debug, int frames)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt",
                           "width=" + std::to_string(shotWidth) + "\nheight=" + std::to_string(shotHeight) +
                               "\nfullscreen=false\ndebug=" + (debug ? "true" : "false") + "\nloadBinaries=false\n");
    const std::string shot = dir + "/shot.png";
    // The free camera of debug mode turns by the pointer's distance from the window's centre, and
    // the pointer is wherever an earlier test's window left it: put it at the centre of the
    // window, which fills the display from its top-left corner.
    const std::string centrePointer = debug ? "xdotool mousemove " + std::to_string(shotWidth / 2) + " " +
                                                  std::to_string(shotHeight / 2) + " && "
                                            : "";
    const testsupport::RunResult run = testsupport::runCommand(
        centrePointer + "ALSOFT_DRIVERS=null " + testsupport::gameBinary() + " --frames " + std::to_string(frames) +
            " --screenshot " + shot,
        dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("An OpenGl Error has occured!"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Building Framebuffer failed!"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FrameBuffer build failed"), std::string::npos) << run.output;
    Picture picture = loadPng(shot);
    testsupport::useRepositoryDataFolder();
    fs::remove_all(dir);
    return picture;
}

// Pixels in [x0, x1) x [y0, y1) (top-down rows) that are white like the glyphs.
int glyphWhite(const Picture& p, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (std::min({p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2]}) >= 220)
                ++count;
    return count;
}

// Pixels in [x0, x1) x [y0, y1) within 45 of the colour in every channel: a player's letters.
int glyphColour(const Picture& p, int x0, int y0, int x1, int y1, const int colour[3])
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* pixel = p.at(x, y);
            if (std::abs(pixel[0] - colour[0]) < 45 && std::abs(pixel[1] - colour[1]) < 45 &&
                std::abs(pixel[2] - colour[2]) < 45)
                ++count;
        }
    return count;
}

double meanBrightness(const Picture& p, int x0, int y0, int x1, int y1)
{
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += p.brightness(x, y);
    return sum / ((x1 - x0) * (y1 - y0));
}

// Saturated green: the colour of Bullet's wireframes, rare in the level itself.
int wireframeGreen(const Picture& p)
{
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y)[1] >= 150 && p.at(x, y)[0] <= 110 && p.at(x, y)[2] <= 110)
                ++count;
    return count;
}

// At the start of a round the four player lines stand in the corners, 10 pixels from the edges
// ("Blue: 100" top left, "Green: 100" top right, "Red: 100" bottom left, "Yellow: 100" bottom
// right, 25-pixel glyphs), each in its player's colour; the middle of the top and bottom edges
// and the centre line are empty.
// The game also glows from the start: the sky just above the top-left text is lit by it, while
// open sky keeps the exact clear colour.
TEST(OnScreen, HudTextsInTheCornersAndTheirGlow)
{
    const Picture shot = screenshotOfGame(false, 30);
    ASSERT_EQ(shot.width, shotWidth);
    ASSERT_EQ(shot.height, shotHeight);

    const struct {
        const char* name;
        int x0, y0, x1, y1;
        bool text;
        int colour[3];  // the letters' colour, when there is text
    } boxes[] = {
        {"top left, Blue: 100", 10, 10, 10 + 9 * 25, 35, true, {115, 166, 255}},
        {"top right, Green: 100", 1270 - 10 * 25, 10, 1270, 35, true, {102, 242, 102}},
        {"bottom left, Red: 100", 10, 685, 10 + 8 * 25, 710, true, {255, 102, 89}},
        {"bottom right, Yellow: 100", 1270 - 11 * 25, 685, 1270, 710, true, {255, 230, 76}},
        {"middle of the top edge", 540, 10, 740, 35, false, {}},
        {"middle of the bottom edge", 540, 685, 740, 710, false, {}},
        {"centre line", 540, 348, 740, 373, false, {}},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        if (b.text)
            EXPECT_GT(glyphColour(shot, b.x0, b.y0, b.x1, b.y1, b.colour), 150);
        else
            EXPECT_LT(glyphWhite(shot, b.x0, b.y0, b.x1, b.y1), 5);
    }

    // Open sky: the clear colour (0.2, 0.3, 0.8) untouched.
    const std::uint8_t* sky = shot.at(640, 100);
    EXPECT_NEAR(sky[0], 51, 2);
    EXPECT_NEAR(sky[1], 76, 2);
    EXPECT_NEAR(sky[2], 204, 2);
    // The six rows of sky right above the glyphs (about 6 levels brighter with the glow).
    const double aboveText = meanBrightness(shot, 10, 4, 235, 10);
    const double openSky = meanBrightness(shot, 540, 4, 740, 10);
    EXPECT_GT(aboveText, openSky + 3.0) << "the text does not glow";

    // Below the text the glow fades smoothly into the sky: down every column the brightness only
    // falls. A blur that taps every second texel spreads a thin bright line onto one parity of
    // texels, which the fourfold enlargement shows as a grid of dots: there the brightness goes
    // up again and again on the way down (by 2 to 3 levels in all per column).
    double swing = 0.0;
    for (int x = 10; x < 235; ++x) {
        int rises = 0;
        for (int y = 36; y < 60; ++y)
            rises += std::max(0, shot.brightness(x, y + 1) - shot.brightness(x, y));
        swing += rises;
    }
    swing /= 225.0;
    EXPECT_LT(swing, 0.5) << "a dotted glow under the text";
    // And it still reaches as far: 12 rows below the glyphs, still above the sky.
    EXPECT_GT(meanBrightness(shot, 10, 46, 235, 48), openSky + 1.0) << "the glow no longer reaches";
}

// Debug mode draws the physics world's wireframes (green) and bounding boxes over the level,
// in both scene passes; without it the level shows almost none of that green.
TEST(OnScreen, DebugModeDrawsThePhysicsWireframes)
{
    const int normal = wireframeGreen(screenshotOfGame(false, 20));
    const int debug = wireframeGreen(screenshotOfGame(true, 20));
    EXPECT_GT(debug, 5000);
    EXPECT_GT(debug, 3 * normal);
}

// The real game in this process: start-up, then frames on the fake clock at 60 per second.
class GameInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useScratchDataFolder();
        GameState* state = GameState::getInstance();
        state->loadBinaries = false;
        init();
        for (int frame = 0; frame < 90; ++frame) {
            clock.advance(1.0 / 60.0);
            update(1.0 / 60.0);
            render();
        }
    }

    // Draws the frame again (nothing moves) and reads it back, top row first.
    Picture renderFrame()
    {
        render();
        const auto pixels = effectstest::readPixels(0, 0, state()->width, state()->height);
        Picture out;
        out.width = pixels.width;
        out.height = pixels.height;
        out.rgb.resize(pixels.rgb.size());
        for (int y = 0; y < out.height; ++y)
            std::copy_n(pixels.at(0, out.height - 1 - y), 3 * out.width, &out.rgb[3 * static_cast<std::size_t>(y) * out.width]);
        return out;
    }

    // Where a world point lands in the top-down picture.
    glm::ivec2 onScreen(const glm::vec3& world)
    {
        const Camera* camera = Scene::getInstance()->camera;
        const glm::vec4 clip = camera->getProjection() * camera->getView() * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return glm::ivec2(static_cast<int>((ndc.x * 0.5f + 0.5f) * state()->width),
                          static_cast<int>((0.5f - ndc.y * 0.5f) * state()->height));
    }

    GameState* state() { return GameState::getInstance(); }

    testsupport::FakeKeyboard keyboard;
    testsupport::FakeClock clock;
};

// The same frame with a shadow texture that shadows nothing: every pixel the real shadow map
// darkens is a shadow. Shadows only darken, and each cube has one on the ground beside it.
TEST_F(GameInProcess, ShadowsDarkenTheGroundNextToTheCubes)
{
    const Picture withShadows = renderFrame();

    GLuint unshadowed = 0;
    glGenTextures(1, &unshadowed);
    glBindTexture(GL_TEXTURE_2D, unshadowed);
    const float farthest = 1.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &farthest);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    const GLuint shadowTexture = state()->shadowTexture;
    state()->shadowTexture = unshadowed;
    const Picture withoutShadows = renderFrame();
    state()->shadowTexture = shadowTexture;
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<bool> shadowed(static_cast<std::size_t>(withShadows.width) * withShadows.height, false);
    int darker = 0;
    int brighter = 0;
    for (int y = 0; y < withShadows.height; ++y) {
        for (int x = 0; x < withShadows.width; ++x) {
            const int difference = withoutShadows.brightness(x, y) - withShadows.brightness(x, y);
            if (difference >= 15) {
                shadowed[static_cast<std::size_t>(y) * withShadows.width + x] = true;
                ++darker;
            } else if (difference <= -15) {
                ++brighter;
            }
        }
    }
    EXPECT_GT(darker, 3000);
    EXPECT_LT(brighter, darker / 50) << "the shadow map lights things up";

    for (const auto& [name, cube] : state()->allPlayers) {
        SCOPED_TRACE(name);
        const glm::ivec2 centre = onScreen(glm::vec3((*cube->getModelMatrix())[3]));
        int near = 0;
        for (int y = std::max(0, centre.y - 120); y < std::min(withShadows.height, centre.y + 120); ++y)
            for (int x = std::max(0, centre.x - 120); x < std::min(withShadows.width, centre.x + 120); ++x)
                if (shadowed[static_cast<std::size_t>(y) * withShadows.width + x])
                    ++near;
        EXPECT_GT(near, 200) << "no shadow beside the cube at " << centre.x << ", " << centre.y;
    }
}

// With debug mode off the frame has no line of the physics world; switching it on (same
// camera, nothing moved) adds the wireframes, and the frame still ends with no program in use.
TEST_F(GameInProcess, DebugLinesOnlyInDebugMode)
{
    state()->debugMode = false;
    const Picture first = renderFrame();
    const Picture again = renderFrame();
    EXPECT_EQ(first.rgb, again.rgb) << "a frame without debug mode is not repeatable";

    state()->debugMode = true;
    const Picture debug = renderFrame();
    state()->debugMode = false;
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_GT(wireframeGreen(debug), wireframeGreen(first) + 3000);
    int changed = 0;
    for (std::size_t i = 0; i < first.rgb.size(); i += 3)
        if (first.rgb[i] != debug.rgb[i] || first.rgb[i + 1] != debug.rgb[i + 1] || first.rgb[i + 2] != debug.rgb[i + 2])
            ++changed;
    EXPECT_GT(changed, 5000);
}

// Straight hard edges in [x0, x1) x [y0, y1): runs of at least `length` neighbouring pixels along
// a row (or a column) across which the brightness jumps by `jump` or more in the same direction.
// Square cuts leave such edges; soft round sprites and their glow leave none.
int straightHardEdges(const Picture& p, int x0, int y0, int x1, int y1, int jump, int length)
{
    int edges = 0;
    const auto countRuns = [&](int lines, int along, auto step) {
        for (int line = 0; line < lines; ++line) {
            int run = 0;
            int sign = 0;
            for (int i = 0; i <= along; ++i) {
                const int difference = i < along ? step(line, i) : 0;
                const int s = difference >= jump ? 1 : (difference <= -jump ? -1 : 0);
                if (s != 0 && s == sign) {
                    ++run;
                    continue;
                }
                if (run >= length)
                    ++edges;
                run = s != 0 ? 1 : 0;
                sign = s;
            }
        }
    };
    // Jumps from one row to the next, lined up along a row; then from column to column.
    countRuns(y1 - y0 - 1, x1 - x0, [&](int line, int i) {
        return p.brightness(x0 + i, y0 + line + 1) - p.brightness(x0 + i, y0 + line);
    });
    countRuns(x1 - x0 - 1, y1 - y0, [&](int line, int i) {
        return p.brightness(x0 + line + 1, y0 + i) - p.brightness(x0 + line, y0 + i);
    });
    return edges;
}

// The flame is a soft column of sprites. A sprite's clear corners and faint rim must not hide
// the sprites drawn after it (they did, by writing depth, and the far-to-near order compared the
// camera's world position with positions in the flame thrower's own space), which cut square
// notches out of the fire: straight hard edges in the upper flame, where only sky lies behind it.
TEST_F(GameInProcess, FlameHasNoSquareHoles)
{
    GameLogic* logic = GameLogic::getInstance();
    while (logic->getRoundTime() < 8.5) {
        clock.advance(0.25);
        update(0.25);
    }
    for (int frame = 0; frame < 60; ++frame) {
        clock.advance(1.0 / 60.0);
        update(1.0 / 60.0);
    }
    FlameThrower* flame = Scene::getInstance()->flameThrower;
    ASSERT_TRUE(flame->active);
    const Picture shot = renderFrame();

    // From 2 to 5 units above the nozzle mouth, a little wider than the fire on either side.
    const glm::vec3 origin = glm::vec3((*flame->getModelMatrix())[3]);
    const glm::ivec2 low = onScreen(origin + glm::vec3(0.0f, 3.0f, 0.0f));
    const glm::ivec2 high = onScreen(origin + glm::vec3(0.0f, 6.0f, 0.0f));
    const int x0 = std::max(0, std::min(low.x, high.x) - 80);
    const int x1 = std::min(shot.width, std::max(low.x, high.x) + 80);
    const int y0 = std::max(0, high.y);
    const int y1 = std::min(shot.height, low.y);
    ASSERT_GT(x1 - x0, 100);
    ASSERT_GT(y1 - y0, 100);
    int fire = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (shot.at(x, y)[0] >= 150 && shot.at(x, y)[0] > shot.at(x, y)[2] + 60)
                ++fire;
    EXPECT_GT(fire, 3000) << "no fire in the box " << x0 << ", " << y0 << " .. " << x1 << ", " << y1;
    EXPECT_EQ(straightHardEdges(shot, x0, y0, x1, y1, 30, 6), 0);
}

// The filled scene passes skip triangles facing away; wireframe must still show every edge. With
// no face culling the winding convention cannot matter, so a wireframe frame drawn with the front
// faces taken as clockwise is the very same picture; the filled frame is not (it loses the fronts).
// A frame leaves culling off for whatever draws after it.
TEST_F(GameInProcess, WireframeShowsTheEdgesFacingAway)
{
    state()->wireframe = true;
    const Picture wireframe = renderFrame();
    glFrontFace(GL_CW);
    const Picture wireframeClockwise = renderFrame();
    state()->wireframe = false;
    const Picture filledClockwise = renderFrame();
    glFrontFace(GL_CCW);
    const Picture filled = renderFrame();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(wireframe.rgb, wireframeClockwise.rgb) << "wireframe loses the edges facing away";
    EXPECT_NE(filled.rgb, filledClockwise.rgb) << "the filled passes draw the faces facing away";
}

} // namespace
