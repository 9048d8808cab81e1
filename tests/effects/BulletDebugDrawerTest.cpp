// The physics debug lines: what Bullet's debug walk puts on the screen through the drawer.
#include "BulletDebugDrawer_DeprecatedOpenGL.h"

#include "EffectProgram.h"
#include "GameState.h"
#include "PixelProbe.h"
#include "TestSupport.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A small world of its own with one box of half extent 1 at the origin, drawn by the drawer.
class DebugDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        width = GameState::getInstance()->width;
        height = GameState::getInstance()->height;
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        box.setCollisionShape(&shape);
        world->addCollisionObject(&box);
        world->setDebugDrawer(&drawer);
        effectstest::clearWindowTarget(width, height);
        view = glm::lookAt(glm::vec3(8.0f, 6.0f, 10.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        projection = glm::perspective(glm::radians(45.0f), static_cast<float>(width) / height, 0.1f, 100.0f);
    }
    void TearDown() override { world->removeCollisionObject(&box); }

    int litPixels()
    {
        const auto pixels = effectstest::readPixels(0, 0, width, height);
        return effectstest::countBright(pixels, 0, 0, width, height, 1);
    }

    int width = 0;
    int height = 0;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape shape{btVector3(1.0f, 1.0f, 1.0f)};
    btCollisionObject box;
    BulletDebugDrawer_DeprecatedOpenGL drawer;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
};

// Wireframes and bounding boxes, whatever mode was stored.
TEST_F(DebugDrawerTest, AlwaysAsksForWireframesAndBoundingBoxes)
{
    EXPECT_EQ(drawer.getDebugMode(), 3);
    drawer.setDebugMode(btIDebugDraw::DBG_NoDebug);
    EXPECT_EQ(drawer.getDebugMode(), 3);
    drawer.setDebugMode(btIDebugDraw::DBG_DrawContactPoints | btIDebugDraw::DBG_DrawText);
    EXPECT_EQ(drawer.getDebugMode(), btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawAabb);
}

// The world's debug walk draws the box's lines through the camera's matrices and leaves the
// fixed-function pipeline in charge: program 0, the projection as current matrix mode.
TEST_F(DebugDrawerTest, DrawsTheWorldWithTheCameraMatrices)
{
    // The scene pass leaves its own program in use.
    const GLuint sceneProgram = buildEffectProgram("depthmap.vert", "depthmap.frag");
    glUseProgram(sceneProgram);

    drawer.setMatrices(view, projection);
    world->debugDrawWorld();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLint program = -1;
    GLint mode = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(mode, GL_PROJECTION);
    float modelview[16] = {};
    float projectionNow[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionNow);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(modelview[i], glm::value_ptr(view)[i]) << "modelview " << i;
        EXPECT_FLOAT_EQ(projectionNow[i], glm::value_ptr(projection)[i]) << "projection " << i;
    }

    // The box (and its bounding box) at the origin lands around the middle of the window.
    const auto pixels = effectstest::readPixels(0, 0, width, height);
    const int lit = effectstest::countBright(pixels, 0, 0, width, height, 1);
    EXPECT_GT(lit, 300);
    EXPECT_EQ(effectstest::countBright(pixels, width / 4, height / 4, 3 * width / 4, 3 * height / 4, 1), lit);
}

// Contact points, warnings and 3D text are dropped without a trace.
TEST_F(DebugDrawerTest, ContactPointsWarningsAndTextDrawNothing)
{
    drawer.setMatrices(view, projection);
    const btVector3 red(1.0f, 0.0f, 0.0f);
    drawer.drawContactPoint(btVector3(0, 0, 0), btVector3(0, 1, 0), 0.5f, 10, red);
    drawer.reportErrorWarning("a warning");
    drawer.draw3dText(btVector3(0, 0, 0), "text");
    EXPECT_EQ(litPixels(), 0);

    drawer.drawLine(btVector3(-1, 0, 0), btVector3(1, 0, 0), red);
    EXPECT_GT(litPixels(), 50);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
