// The camera: framing the cubes still in the round, and the free-flying debug camera.
#include "Camera.h"
#include "Cube.h"
#include "GameState.h"
#include "Platform.h"
#include "TestMeshes.h"
#include "TestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const glm::vec3 restingEye(4.0f, 8.0f, 34.0f);

void expectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool isFinite(const glm::mat4& matrix)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(matrix[c][r]))
                return false;
    return true;
}

// The four real player cubes, whose bodies the camera follows.
class FollowCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        const testmeshes::CelShaders shaders = testmeshes::celShaders();
        for (const char* name : {"Blue", "Red", "Green", "Yellow"}) {
            auto cube = std::make_unique<Cube>(new Controller(0, 0, 0, 0), &camera, shaders.vertex, shaders.fragment,
                                               testmeshes::makeBox(name, glm::vec3(-0.605f), glm::vec3(0.605f)), 0,
                                               testmeshes::rampTexture(), name);
            cube->init();
            cubes.push_back(std::move(cube));
        }
    }

    // Puts the first positions.size() cubes there; the others leave the round.
    void placeCubes(const std::vector<glm::vec3>& positions)
    {
        auto& active = GameState::getInstance()->activePlayers;
        for (std::size_t i = 0; i < cubes.size(); ++i) {
            if (i < positions.size()) {
                const glm::vec3& p = positions[i];
                cubes[i]->rigidBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
                active[cubes[i]->name] = cubes[i].get();
            } else {
                active.erase(cubes[i]->name);
            }
        }
    }

    Camera camera;
    std::vector<std::unique_ptr<Cube>> cubes;
};

// The eye slides from its resting place towards the middle of the cubes until either their
// spread plus 4 or the line z = 28 - the frontmost cube's z stops it, and looks at that middle.
TEST_F(FollowCameraTest, FramesTheActiveCubes)
{
    const struct {
        const char* name;
        std::vector<glm::vec3> cubes;
        glm::vec3 centre;
        glm::vec3 eye;
    } cases[] = {
        // Stopped by the z limit (28 - 0) 7.16 from the point where all four meet.
        {"all four at one point", {glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)},
         glm::vec3(0.0f), glm::vec3(0.8143f, 1.6285f, 6.9213f)},
        // 28 - 30 = -2: the eye backs off 2 units, away from the cube.
        {"one cube at z = 30", {glm::vec3(0.0f, 0.6f, 30.0f)}, glm::vec3(0.0f, 0.6f, 30.0f),
         glm::vec3(4.8589f, 9.5889f, 34.8589f)},
        // The winner at the blue start: 30 units of travel, 7.72 from the cube.
        {"the winner alone", {glm::vec3(-4.5f, 0.605f, -2.0f)}, glm::vec3(-4.5f, 0.605f, -2.0f),
         glm::vec3(-2.7600f, 2.1188f, 5.3694f)},
        // At their starts: stopped at their spread (10.30) plus 4 from their middle.
        {"four at their starts",
         {glm::vec3(-4.5f, 0.605f, -2.0f), glm::vec3(4.5f, 0.605f, -2.0f), glm::vec3(-4.5f, 0.605f, 3.0f),
          glm::vec3(4.5f, 0.605f, 3.0f)},
         glm::vec3(0.0f, 0.605f, 0.5f), glm::vec3(1.6556f, 3.6658f, 14.3656f)},
        // Spread 20 wide: the eye stays 24 from their middle.
        {"two far apart", {glm::vec3(-10.0f, 0.605f, 0.0f), glm::vec3(10.0f, 0.605f, 0.0f)},
         glm::vec3(0.0f, 0.605f, 0.0f), glm::vec3(2.7410f, 5.6724f, 23.2983f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placeCubes(c.cubes);
        camera.followCubes();
        expectVecNear(camera.position, c.eye, 1e-3f);
        // The view puts the eye at the origin and the cubes' middle straight ahead.
        const glm::vec4 centreInView = camera.view * glm::vec4(c.centre, 1.0f);
        EXPECT_NEAR(centreInView.x, 0.0f, 1e-3f);
        EXPECT_NEAR(centreInView.y, 0.0f, 1e-3f);
        EXPECT_NEAR(-centreInView.z, glm::length(c.centre - c.eye), 1e-3f);
        const GameState* state = GameState::getInstance();
        const glm::mat4 projection =
            glm::perspective(glm::radians(45.0f), float(state->width) / float(state->height), 0.1f, 100.0f);
        EXPECT_EQ(camera.projection, projection);
    }
}

// With nobody left in the round the box keeps its last corners and the view stays.
TEST_F(FollowCameraTest, KeepsTheLastFramingWhenNoCubeIsActive)
{
    placeCubes({glm::vec3(-4.5f, 0.605f, -2.0f), glm::vec3(4.5f, 0.605f, 3.0f)});
    camera.followCubes();
    const glm::mat4 view = camera.view;
    placeCubes({});
    camera.followCubes();
    EXPECT_EQ(camera.view, view);
    expectVecNear(camera.boundsMin, glm::vec3(-4.5f, 0.605f, -2.0f), 1e-6f);
    expectVecNear(camera.boundsMax, glm::vec3(4.5f, 0.605f, 3.0f), 1e-6f);
}

// A cube that falls off the level leaves the picture: the camera keeps framing it where it left
// the level, so the level does not tip out of the top of the picture and the other cubes do not
// shrink for the seconds of the fall. It used to follow the cube down to -24.
TEST_F(FollowCameraTest, FallingCubeLeavesThePicture)
{
    const std::vector<glm::vec3> starts = {glm::vec3(-4.5f, 0.605f, -2.0f), glm::vec3(4.5f, 0.605f, -2.0f),
                                           glm::vec3(-4.5f, 0.605f, 3.0f), glm::vec3(4.5f, 0.605f, 3.0f)};
    const glm::vec3 edge(13.5f, 0.605f, -2.0f);  // Red at the right edge of the ground
    std::vector<glm::vec3> placed = starts;
    placed[1] = edge;
    placeCubes(placed);
    camera.followCubes();
    const glm::mat4 atTheEdge = camera.view;
    const glm::vec3 eye = camera.position;

    const struct {
        const char* row;
        glm::vec3 red;
    } falls[] = {
        {"just beside the ground", glm::vec3(14.5f, -1.5f, -2.0f)},
        {"half-way down", glm::vec3(16.0f, -12.0f, -2.0f)},
        {"just above the death height", glm::vec3(17.0f, -23.9f, -1.0f)},
    };
    for (const auto& fall : falls) {
        SCOPED_TRACE(fall.row);
        placed[1] = fall.red;
        placeCubes(placed);
        camera.followCubes();
        EXPECT_EQ(camera.view, atTheEdge);
        expectVecNear(camera.position, eye, 1e-6f);
    }

    // Back at its start, Red is framed where it is again.
    placeCubes(starts);
    camera.followCubes();
    expectVecNear(camera.position, glm::vec3(1.6556f, 3.6658f, 14.3656f), 1e-3f);
    // The other cubes still move the picture while one falls.
    placed = starts;
    placed[1] = glm::vec3(16.0f, -12.0f, -2.0f);
    placed[0] = glm::vec3(-8.0f, 0.605f, -2.0f);
    placeCubes(placed);
    camera.followCubes();
    expectVecNear(camera.boundsMin, glm::vec3(-8.0f, 0.605f, -2.0f), 1e-6f);
    expectVecNear(camera.boundsMax, glm::vec3(4.5f, 0.605f, 3.0f), 1e-6f);
}

// Cubes centred exactly on the resting eye give no direction to travel in: the camera keeps its
// resting view instead of filling every matrix with NaN.
TEST_F(FollowCameraTest, CubesAtTheRestingEyeKeepTheRestingView)
{
    placeCubes({restingEye, restingEye});
    camera.followCubes();
    EXPECT_EQ(camera.position, restingEye);
    EXPECT_TRUE(isFinite(camera.view));
    EXPECT_EQ(camera.view, glm::lookAt(restingEye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
}

// The free camera on the real window and cursor of the virtual display.
class FreeCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        const GameState* state = GameState::getInstance();
        centreX = state->width / 2;
        centreY = state->height / 2;
    }

    // One debug frame, with the window focused, after the cursor moved by (dx, dy) pixels from
    // the window's centre. Other tests sharing the virtual display take the focus whenever they
    // open a window; a frame that lost it is run again from the same camera.
    void flyWithCursorMovedBy(double dx, double dy, double frameTime = 0.0)
    {
        const Camera before = camera;
        for (int attempt = 0; attempt < 5; ++attempt) {
            camera = before;
            glfwFocusWindow(window);
            glfwSetCursorPos(window, centreX + dx, centreY + dy);
            camera.freeFly(frameTime);
            // Nothing gives the focus back to this window but this loop: focused now means
            // focused while the frame ran.
            if (glfwGetWindowAttrib(window, GLFW_FOCUSED))
                return;
        }
        ADD_FAILURE() << "the test window never kept the input focus";
    }

    void expectCursorCentred()
    {
        double x = 0.0;
        double y = 0.0;
        glfwGetCursorPos(window, &x, &y);
        EXPECT_EQ(x, centreX);
        EXPECT_EQ(y, centreY);
    }

    Camera camera;
    int centreX = 0;
    int centreY = 0;
};

// A move left or up turns by 0.005 radians a pixel but at most 1 radian a frame; the same move
// right or down is not capped.
TEST_F(FreeCameraTest, TurnIsCappedInThePositiveDirectionOnly)
{
    const struct {
        const char* name;
        double dx;
        double dy;
        float horizontalTurn;
        float verticalTurn;
    } cases[] = {
        {"100 px left", -100.0, 0.0, 0.5f, 0.0f},
        {"300 px left", -300.0, 0.0, 1.0f, 0.0f},
        {"300 px right", 300.0, 0.0, -1.5f, 0.0f},
        {"300 px up", 0.0, -300.0, 0.0f, 1.0f},
        {"300 px down", 0.0, 300.0, 0.0f, -1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera.horizontalAngle = 3.14f;
        camera.verticalAngle = -0.34f;
        flyWithCursorMovedBy(c.dx, c.dy);
        EXPECT_NEAR(camera.horizontalAngle, 3.14f + c.horizontalTurn, 1e-5f);
        EXPECT_NEAR(camera.verticalAngle, -0.34f + c.verticalTurn, 1e-5f);
        expectCursorCentred();
    }
}

// Another window has the focus: the mouse turns nothing, but the cursor is still taken back.
TEST_F(FreeCameraTest, UnfocusedWindowDoesNotTurn)
{
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* other = glfwCreateWindow(64, 64, "other", nullptr, nullptr);
    glfwDefaultWindowHints();
    ASSERT_NE(other, nullptr);
    glfwFocusWindow(other);
    ASSERT_FALSE(glfwGetWindowAttrib(window, GLFW_FOCUSED));

    glfwSetCursorPos(window, centreX - 200.0, centreY + 150.0);
    camera.freeFly(0.0);
    EXPECT_EQ(camera.horizontalAngle, 3.14f);
    EXPECT_EQ(camera.verticalAngle, -0.34f);
    expectCursorCentred();
    glfwDestroyWindow(other);
}

// The arrow keys move along the view direction and the right vector at 10 units a second, and
// the view looks from the new position along the direction of the angles.
TEST_F(FreeCameraTest, ArrowKeysMoveTheEye)
{
    testsupport::FakeKeyboard keyboard;
    const glm::vec3 start = camera.position;
    const float h = 3.14f;
    const float v = -0.34f;
    const glm::vec3 direction(std::cos(v) * std::sin(h), std::sin(v), std::cos(v) * std::cos(h));
    const glm::vec3 right(std::sin(h - 1.57f), 0.0f, std::cos(h - 1.57f));
    const struct {
        const char* name;
        std::vector<int> keys;
        glm::vec3 moved;  // after 0.1 s
    } cases[] = {
        {"up", {GLFW_KEY_UP}, direction},
        {"down", {GLFW_KEY_DOWN}, -direction},
        {"left", {GLFW_KEY_LEFT}, -right},
        {"right", {GLFW_KEY_RIGHT}, right},
        {"up and right", {GLFW_KEY_UP, GLFW_KEY_RIGHT}, direction + right},
        {"left and right", {GLFW_KEY_LEFT, GLFW_KEY_RIGHT}, glm::vec3(0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera.position = start;
        keyboard.releaseAll();
        for (int key : c.keys)
            keyboard.press(key);
        flyWithCursorMovedBy(0.0, 0.0, 0.1);
        expectVecNear(camera.position, start + c.moved, 1e-5f);
        const glm::vec4 ahead = camera.view * glm::vec4(camera.position + direction, 1.0f);
        expectVecNear(glm::vec3(ahead), glm::vec3(0.0f, 0.0f, -1.0f), 1e-5f);
    }
}

// The mode is chosen every frame: debug mode flies, otherwise the camera snaps back to framing.
TEST_F(FollowCameraTest, UpdateFollowsOrFliesByDebugMode)
{
    GameState* state = GameState::getInstance();
    placeCubes({glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 0.0f)});
    state->debugMode = true;
    glfwSetCursorPos(window, state->width / 2, state->height / 2);
    camera.position = glm::vec3(1.0f, 2.0f, 3.0f);
    camera.update(0.0);
    EXPECT_EQ(camera.position, glm::vec3(1.0f, 2.0f, 3.0f));
    state->debugMode = false;
    camera.update(0.0);
    EXPECT_NE(camera.position, glm::vec3(1.0f, 2.0f, 3.0f));
    const glm::vec4 centreInView = camera.view * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(centreInView.x, 0.0f, 1e-3f);
}

} // namespace
