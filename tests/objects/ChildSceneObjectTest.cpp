// The ornaments that ride on the cubes: following the parent, spinning, the culling sphere.
#include "Camera.h"
#include "ChildSceneObject.h"
#include "GameState.h"
#include "StaticSceneObject.h"
#include "TestMeshes.h"
#include "TestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using testmeshes::makeBox;

// Where a child's local frame hangs: off the parent's z axis, so a turn about that axis moves it.
const glm::mat4 cylinderPlacement = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.85f));
const glm::mat4 cowPlacement = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.3f, 0.42f));

void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << "column " << c << " row " << r;
}

// The angle in degrees by which the matrix turns the x axis about z.
float turnAboutZ(const glm::mat4& matrix)
{
    const glm::vec3 x = glm::vec3(matrix * glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    return glm::degrees(std::atan2(x.y, x.x));
}

// A parent piece placed away from the origin and turned, with a cylinder on it and a cow on that.
class ChildSceneObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        while (glGetError() != GL_NO_ERROR) {
        }
        GameState::getInstance()->spinFactor = 1.0f;
        const testmeshes::CelShaders shaders = testmeshes::celShaders();
        const GLuint ramp = testmeshes::rampTexture();
        const glm::mat4 parentPlacement = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 1.0f, -2.0f)),
                                                      glm::radians(30.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        parent = std::make_unique<StaticSceneObject>(&camera, shaders.vertex, shaders.fragment,
                                                     makeBox("Parent", glm::vec3(-0.6f), glm::vec3(0.6f), parentPlacement),
                                                     0, ramp);
        parent->init();
        cylinder = std::make_unique<ChildSceneObject>(
            &camera, shaders.vertex, shaders.fragment,
            makeBox("Cylinder", glm::vec3(-0.1f), glm::vec3(0.1f), cylinderPlacement), 0, ramp, parent.get());
        cylinder->init();
        cow = std::make_unique<ChildSceneObject>(&camera, shaders.vertex, shaders.fragment,
                                                 makeBox("Cow", glm::vec3(-0.3f), glm::vec3(0.3f), cowPlacement), 0,
                                                 ramp, cylinder.get());
        cow->init();
    }

    void TearDown() override
    {
        GameState::getInstance()->spinFactor = 1.0f;
    }

    // One frame as the scene runs it: parents before children.
    void step(double frameTime)
    {
        parent->update(frameTime);
        cylinder->update(frameTime);
        cow->update(frameTime);
    }

    Camera camera;
    std::unique_ptr<StaticSceneObject> parent;
    std::unique_ptr<ChildSceneObject> cylinder;
    std::unique_ptr<ChildSceneObject> cow;
};

TEST_F(ChildSceneObjectTest, StartsAtTheParentTimesItsMeshPlacement)
{
    EXPECT_EQ(cylinder->getType(), typeOrnament);
    EXPECT_EQ(cylinder->getName(), "Cylinder");
    expectMatrixNear(cylinder->localMatrix, cylinderPlacement);
    expectMatrixNear(cylinder->model, parent->model * cylinderPlacement);
    expectMatrixNear(cow->model, parent->model * cylinderPlacement * cowPlacement);
}

// A frame of no time turns nothing, but a moved parent still takes its children along.
TEST_F(ChildSceneObjectTest, FollowsTheParentWithoutTurningAtZeroFrameTime)
{
    parent->model = glm::translate(parent->model, glm::vec3(0.0f, 5.0f, 0.0f));
    step(0.0);
    expectMatrixNear(cylinder->localMatrix, cylinderPlacement);
    expectMatrixNear(cylinder->model, parent->model * cylinderPlacement);
    expectMatrixNear(cow->model, parent->model * cylinderPlacement * cowPlacement);
}

// A new round may start while paused, when no update runs: the ornaments must still go where
// their cube was put back, not stay drawn at its old place.
TEST_F(ChildSceneObjectTest, ResetFollowsTheParentWithoutAnUpdate)
{
    step(0.25);
    const glm::mat4 turnedLocal = cylinder->localMatrix;
    parent->model = glm::translate(parent->model, glm::vec3(4.0f, 0.0f, 1.0f));
    parent->reset();
    cylinder->reset();
    cow->reset();
    expectMatrixNear(cylinder->localMatrix, turnedLocal);
    expectMatrixNear(cylinder->model, parent->model * turnedLocal);
    expectMatrixNear(cow->model, cylinder->model * cow->localMatrix);
    expectMatrixNear(cow->mvp, cow->projection * cow->view * cow->model);
}

// 90 degrees per second times the spin factor, about the parent's z axis through its origin, so
// the child's offset from that axis turns with it.
TEST_F(ChildSceneObjectTest, TurnsAboutTheParentZAxisAtNinetyDegreesPerSecondTimesSpinFactor)
{
    const struct {
        const char* name;
        float spinFactor;
        double frameTime;
        float degrees;
    } cases[] = {
        {"a round, half a second", 1.0f, 0.5, 45.0f},
        {"a won round, half a second", 4.0f, 0.5, 180.0f},
        {"a won round, a short frame", 4.0f, 0.05, 18.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cylinder->localMatrix = cylinderPlacement;
        GameState::getInstance()->spinFactor = c.spinFactor;
        step(c.frameTime);
        const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(c.degrees), glm::vec3(0.0f, 0.0f, 1.0f));
        expectMatrixNear(cylinder->localMatrix, turn * cylinderPlacement);
        expectMatrixNear(cylinder->model, parent->model * turn * cylinderPlacement);
    }
}

// The cow's turn comes on top of its cylinder's, so against the parent it turns twice as fast,
// and the turns keep adding up frame after frame.
TEST_F(ChildSceneObjectTest, CowTurnsTwiceAsFastAsItsCylinderRelativeToTheParent)
{
    for (int frame = 0; frame < 3; ++frame)
        step(0.1);  // 9 degrees a frame for each child
    const glm::mat4 parentInverse = glm::inverse(parent->model);
    EXPECT_NEAR(turnAboutZ(parentInverse * cylinder->model), 27.0f, 1e-3f);
    EXPECT_NEAR(turnAboutZ(parentInverse * cow->model), 54.0f, 1e-3f);
}

// Culling treats every ornament as a unit sphere around its origin, however big its mesh.
TEST_F(ChildSceneObjectTest, BoundingSphereIsRadiusOneAroundTheModelOrigin)
{
    const testmeshes::CelShaders shaders = testmeshes::celShaders();
    ChildSceneObject huge(&camera, shaders.vertex, shaders.fragment,
                          makeBox("Huge", glm::vec3(-50.0f), glm::vec3(50.0f), cylinderPlacement), 0,
                          testmeshes::rampTexture(), parent.get());
    huge.init();
    step(0.3);
    huge.update(0.3);
    glm::vec3 centre(0.0f);
    float radius = 0.0f;
    huge.getBoundingSphere(centre, radius);
    EXPECT_EQ(radius, 1.0f);
    EXPECT_NEAR(centre.x, huge.model[3][0], 1e-6f);
    EXPECT_NEAR(centre.y, huge.model[3][1], 1e-6f);
    EXPECT_NEAR(centre.z, huge.model[3][2], 1e-6f);
}

// An ornament whose mesh has no triangles is drawn in both passes without an error or a pixel.
TEST_F(ChildSceneObjectTest, EmptyMeshDrawsNothingWithoutError)
{
    const testmeshes::CelShaders shaders = testmeshes::celShaders();
    ChildSceneObject empty(&camera, shaders.vertex, shaders.fragment, testmeshes::makeEmpty("Empty", cylinderPlacement),
                           testmeshes::solidTexture(255, 0, 0), testmeshes::rampTexture(), parent.get());
    empty.init();
    empty.update(0.1);
    GameState::getInstance()->depthProgram = testmeshes::depthProgram();

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    empty.renderDepth();
    empty.render();
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GameState::getInstance()->depthProgram = 0;

    const int width = GameState::getInstance()->width;
    const int height = GameState::getInstance()->height;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(pixels.size()));
}

} // namespace
