// The scene: building the level in its fixed order, the per-frame passes and the culling.
#include "Camera.h"
#include "ChildSceneObject.h"
#include "Cube.h"
#include "FlameThrower.h"
#include "GameState.h"
#include "MeshObject.h"
#include "Scene.h"
#include "TestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> namesOf(const std::vector<SceneObject*>& objects)
{
    std::vector<std::string> names;
    for (SceneObject* object : objects)
        names.push_back(object->getName());
    return names;
}

// Lines of the console output, in order.
std::vector<std::string> linesOf(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The whole level built once in this process, from a scratch copy of the data folder and with
// the round clock standing still, so no trap switches while a test looks.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useScratchDataFolder();
        GameState::getInstance()->loadBinaries = false;
        testsupport::ensureWindow();
        scene = Scene::getInstance();
        ::testing::internal::CaptureStdout();
        scene->init();
        initOutput = ::testing::internal::GetCapturedStdout();
    }

    void TearDown() override { testsupport::useRepositoryDataFolder(); }

    testsupport::FakeClock clock;
    Scene* scene = nullptr;
    std::string initOutput;
};

TEST_F(SceneTest, BuildsTheLevelInItsFixedOrder)
{
    // The creation lines follow the banner, one per named object; ornaments and the beam are silent.
    const std::vector<std::string> lines = linesOf(initOutput);
    const auto banner = std::find(lines.begin(), lines.end(), "------CREATING  OBJECTS------");
    ASSERT_NE(banner, lines.end()) << initOutput;
    const std::vector<std::string> created(banner + 1, lines.end());
    EXPECT_EQ(created, (std::vector<std::string>{"Ground", "Platform", "Platform2", "Wall", "Blue", "Red", "Green",
                                                 "Yellow", "Laser1", "FlameThrower"}));

    // Cubes and the laser go straight into the list; everything else waits for the first update.
    EXPECT_EQ(namesOf(scene->objects), (std::vector<std::string>{"Blue", "Red", "Green", "Yellow", "Laser1"}));
    EXPECT_EQ(scene->pendingObjects.size(), 13u);

    scene->update(0.0);
    const std::vector<std::string> all = {"Blue",     "Red",      "Green",    "Yellow", "Laser1", "Ground",
                                          "Platform", "Platform2", "Wall",     "Cylinder", "Cow",   "Cylinder",
                                          "Cow",      "Cylinder", "Cow",      "Cylinder", "Cow",   "Laserbeam1"};
    EXPECT_EQ(namesOf(scene->objects), all);
    EXPECT_TRUE(scene->pendingObjects.empty());
    ASSERT_NE(scene->flameThrower, nullptr);
    EXPECT_EQ(scene->flameThrower->getName(), "FlameThrower");

    // Each cylinder hangs on its cube, each cow on that cylinder.
    for (int player = 0; player < 4; ++player) {
        SCOPED_TRACE(scene->objects[player]->getName());
        auto* cylinder = dynamic_cast<ChildSceneObject*>(scene->objects[9 + 2 * player]);
        auto* cow = dynamic_cast<ChildSceneObject*>(scene->objects[10 + 2 * player]);
        ASSERT_NE(cylinder, nullptr);
        ASSERT_NE(cow, nullptr);
        EXPECT_EQ(cylinder->parent, scene->objects[player]);
        EXPECT_EQ(cow->parent, cylinder);
    }

    // The bodies entered the world cubes first, traps last: the contact handling relies on it.
    std::vector<std::string> bodies;
    const btCollisionObjectArray& inWorld = GameState::getInstance()->dynamicsWorld->getCollisionObjectArray();
    for (int i = 0; i < inWorld.size(); ++i)
        bodies.push_back(static_cast<SceneObject*>(inWorld[i]->getUserPointer())->getName());
    EXPECT_EQ(bodies, (std::vector<std::string>{"Ground", "Platform", "Platform2", "Wall", "Blue", "Red", "Green",
                                                "Yellow", "Laserbeam1", "Laser1", "FlameThrower"}));

    // Every player is registered with the keys of the table.
    const struct {
        const char* name;
        int forward, back, left, right;
    } keys[] = {
        {"Blue", GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_A, GLFW_KEY_D},
        {"Red", GLFW_KEY_I, GLFW_KEY_K, GLFW_KEY_J, GLFW_KEY_L},
        {"Green", GLFW_KEY_UP, GLFW_KEY_DOWN, GLFW_KEY_LEFT, GLFW_KEY_RIGHT},
        {"Yellow", GLFW_KEY_KP_8, GLFW_KEY_KP_2, GLFW_KEY_KP_4, GLFW_KEY_KP_6},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        const Cube* cube = GameState::getInstance()->allPlayers.at(k.name);
        EXPECT_EQ(cube->controller->forwardKey, k.forward);
        EXPECT_EQ(cube->controller->backKey, k.back);
        EXPECT_EQ(cube->controller->leftKey, k.left);
        EXPECT_EQ(cube->controller->rightKey, k.right);
    }
}

// Textures are looked up by file name; a name never loaded shows the warning texture instead.
TEST_F(SceneTest, TextureLookupFallsBackToTheWarningTexture)
{
    const GLuint cow = scene->getTexture("cow.jpg");
    const GLuint warning = scene->textures.at("warning.jpg");
    EXPECT_EQ(cow, scene->textures.at("cow.jpg"));
    EXPECT_NE(cow, warning);
    EXPECT_TRUE(glIsTexture(cow));
    EXPECT_EQ(scene->getTexture("nowhere.jpg"), warning);
    EXPECT_EQ(scene->textures.size(), 11u);
    EXPECT_TRUE(glIsTexture(scene->getTexture("1Dtexture.png")));
}

// The camera moves first in a frame, so every object draws with the matrices of this frame.
TEST_F(SceneTest, ObjectsDrawWithTheCameraOfTheSameFrame)
{
    scene->update(0.0);
    // Scatter the cubes: the camera has to move to frame them.
    Cube* blue = GameState::getInstance()->allPlayers.at("Blue");
    blue->rigidBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-11.0f, 0.6f, -7.0f)));
    const glm::mat4 before = scene->camera->getView();
    scene->update(0.0);
    ASSERT_NE(scene->camera->getView(), before);
    for (SceneObject* object : scene->objects) {
        SCOPED_TRACE(object->getName());
        EXPECT_EQ(dynamic_cast<MeshObject*>(object)->view, scene->camera->getView());
    }
    EXPECT_EQ(scene->flameThrower->view, scene->camera->getView());
}

// A new round reaches every listed object and the flame thrower, which is in no list.
TEST_F(SceneTest, ResetReachesEveryObjectAndTheFlameThrower)
{
    scene->update(0.0);
    Cube* red = GameState::getInstance()->allPlayers.at("Red");
    red->health = 0.25f;
    GameState::getInstance()->activePlayers.erase("Red");
    scene->flameThrower->active = true;
    scene->reset();
    EXPECT_EQ(red->health, 1.0f);
    EXPECT_EQ(GameState::getInstance()->activePlayers.count("Red"), 1u);
    EXPECT_FALSE(scene->flameThrower->active);
}

// With culling on, every frame prints how many listed objects are in view; the flame thrower
// is never counted.
TEST_F(SceneTest, CullingPrintsTheVisibleCountEveryFrame)
{
    scene->update(0.0);
    GameState* state = GameState::getInstance();
    state->frustumCulling = true;
    const glm::mat4 projection =
        glm::perspective(glm::radians(45.0f), float(state->width) / float(state->height), 0.1f, 100.0f);
    const std::vector<std::string> everything = namesOf(scene->objects);
    const struct {
        const char* name;
        glm::vec3 eye;
        glm::vec3 target;
        std::vector<std::string> visible;  // in list order
    } cases[] = {
        {"the whole level from the resting eye", glm::vec3(4.0f, 8.0f, 34.0f), glm::vec3(0.0f), everything},
        {"looking away from the level", glm::vec3(0.0f, 5.0f, 40.0f), glm::vec3(0.0f, 5.0f, 80.0f), {}},
        // Around the back left platform: the cubes and their ornaments stay out of view, while
        // the long beam's sphere (7 units round its middle) reaches in.
        {"the back left platform from close by", glm::vec3(-8.0f, 4.0f, 2.0f), glm::vec3(-11.0f, 1.0f, -6.0f),
         {"Ground", "Platform", "Laserbeam1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->camera->view = glm::lookAt(c.eye, c.target, glm::vec3(0.0f, 1.0f, 0.0f));
        scene->camera->projection = projection;
        ::testing::internal::CaptureStdout();
        scene->render();
        scene->render();
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(namesOf(scene->visibleObjects), c.visible);
        const std::string line = "Number of visible objects: " + std::to_string(c.visible.size());
        EXPECT_EQ(linesOf(output), (std::vector<std::string>{line, line}));
    }
    state->frustumCulling = false;
}

} // namespace

// The frustum test alone, on a camera set by hand: no level needed.
class SceneCullingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = Scene::getInstance();
        if (!scene->camera)
            scene->camera = new Camera();
    }

    void look(const glm::mat4& projection, const glm::mat4& view)
    {
        scene->camera->projection = projection;
        scene->camera->view = view;
        scene->cull();
    }

    Scene* scene = nullptr;
};

// A box of +-10 around the eye: every plane has an exact unit normal and distance 10, in the
// order right, left, bottom, top, far, near.
TEST_F(SceneCullingTest, PlanesComeFromTheCameraInTheirFixedOrder)
{
    look(glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, -10.0f, 10.0f), glm::mat4(1.0f));
    const float expected[6][4] = {
        {-1, 0, 0, 10}, {1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10},
    };
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(scene->frustumPlanes[p][k], expected[p][k], 1e-5f) << "plane " << p << " value " << k;
}

TEST_F(SceneCullingTest, SphereInFrustum)
{
    const glm::mat4 box = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, -10.0f, 10.0f);
    // Eye at the origin looking down -z, 90 degrees wide and high, from 1 to 50 units.
    const glm::mat4 perspective = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 50.0f);
    const glm::mat4 eye = glm::lookAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const struct {
        const char* name;
        bool perspective;
        glm::vec3 centre;
        float radius;
        bool inside;
    } cases[] = {
        {"in the middle of the view", true, {0, 0, -10}, 1.0f, true},
        {"far to the right", true, {20, 0, -10}, 1.0f, false},
        {"centre outside, sphere reaching in", true, {10.5f, 0, -10}, 1.0f, true},
        {"behind the camera", true, {0, 0, 5}, 1.0f, false},
        {"beyond the far plane", true, {0, 0, -60}, 1.0f, false},
        {"behind, but big enough to reach in", true, {0, 0, 3}, 5.0f, true},
        {"centre exactly on the right plane", false, {10, 0, 0}, 0.5f, true},
        {"touching the right plane from outside", false, {10.5f, 0, 0}, 0.5f, false},
        {"touching the near plane from outside", false, {0, 0, 10.5f}, 0.5f, false},
        {"a little less far out", false, {10.49f, 0, 0}, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.perspective)
            look(perspective, eye);
        else
            look(box, glm::mat4(1.0f));
        EXPECT_EQ(scene->sphereInFrustum(c.centre.x, c.centre.y, c.centre.z, c.radius), c.inside);
    }
}
