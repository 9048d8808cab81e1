// The physics world as the game builds it: collision groups that keep the level and the traps
// apart, triangle-mesh ground, the frame step, and transforms passed between Bullet and GLM.
#include "Camera.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Laserbeam.h"
#include "StaticSceneObject.h"
#include "TestMeshes.h"
#include "TestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testmeshes::makeBox;

constexpr int maxSubSteps = 10;
constexpr float fixedTimeStep = 1.0f / 60.0f;

btDiscreteDynamicsWorld* world()
{
    return GameState::getInstance()->dynamicsWorld;
}

// A dynamic box in the cubes' group, removed from the world again when the test ends.
class DynamicBox {
public:
    DynamicBox(const btVector3& at, float halfExtent)
        : shape(btVector3(halfExtent, halfExtent, halfExtent)),
          motionState(btTransform(btQuaternion::getIdentity(), at)),
          body(btRigidBody::btRigidBodyConstructionInfo(50.0f, &motionState, &shape, inertiaOf(shape, 50.0f)))
    {
        body.setActivationState(DISABLE_DEACTIVATION);
        world()->addRigidBody(&body, typeCube, GameState::getInstance()->cubeCollisionMask);
    }
    ~DynamicBox() { world()->removeRigidBody(&body); }

    btBoxShape shape;
    btDefaultMotionState motionState;
    btRigidBody body;

private:
    static btVector3 inertiaOf(const btBoxShape& box, float mass)
    {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        box.calculateLocalInertia(mass, inertia);
        return inertia;
    }
};

// Real level pieces and traps, built through their own init on the game's window.
class PhysicsWorldTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ensureWindow(); }

    std::unique_ptr<StaticSceneObject> makeStatic(const MeshInfo& mesh)
    {
        const testmeshes::CelShaders shaders = testmeshes::celShaders();
        auto piece = std::make_unique<StaticSceneObject>(&camera, shaders.vertex, shaders.fragment, mesh, 0,
                                                         testmeshes::rampTexture());
        piece->init();
        return piece;
    }

    static bool pairedInBroadphase(btCollisionObject* a, btCollisionObject* b)
    {
        return world()->getPairCache()->findPair(a->getBroadphaseHandle(), b->getBroadphaseHandle()) != nullptr;
    }

    static bool touching(const btCollisionObject* a, const btCollisionObject* b)
    {
        btDispatcher* dispatcher = world()->getDispatcher();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
            const bool samePair = (manifold->getBody0() == a && manifold->getBody1() == b) ||
                                  (manifold->getBody0() == b && manifold->getBody1() == a);
            if (samePair && manifold->getNumContacts() > 0)
                return true;
        }
        return false;
    }

    Camera camera;
};

// Level pieces rest on and cut through each other, and the beam crosses a platform: none of it
// may cost a pair or a contact, and no contact may ever report a piece hitting a trap.
TEST_F(PhysicsWorldTest, StaticPiecesAndTrapsNeverPair)
{
    auto ground = makeStatic(makeBox("Ground", glm::vec3(-10.0f, -1.0f, -10.0f), glm::vec3(10.0f, 0.0f, 10.0f)));
    auto platform = makeStatic(makeBox("Platform", glm::vec3(-2.0f, -0.1f, -2.0f), glm::vec3(2.0f, 1.0f, 2.0f)));
    const testmeshes::CelShaders shaders = testmeshes::celShaders();
    Laserbeam beam(&camera, shaders.vertex, shaders.fragment,
                   makeBox("Laserbeam1", glm::vec3(-5.0f, -0.2f, -0.1f), glm::vec3(5.0f, 0.6f, 0.1f)), 0,
                   testmeshes::rampTexture(), nullptr);
    beam.init();

    for (int frame = 0; frame < 30; ++frame)
        world()->stepSimulation(fixedTimeStep, maxSubSteps, fixedTimeStep);

    const struct {
        const char* name;
        btCollisionObject* a;
        btCollisionObject* b;
    } pairs[] = {
        {"platform resting in the ground", ground->rigidBody, platform->rigidBody},
        {"beam across the platform", platform->rigidBody, beam.rigidBody},
        {"beam through the ground", ground->rigidBody, beam.rigidBody},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        EXPECT_FALSE(pairedInBroadphase(pair.a, pair.b));
        EXPECT_FALSE(touching(pair.a, pair.b));
    }

    // A cube in the same spot meets all three, so the spot itself is not what keeps them apart.
    DynamicBox cube(btVector3(0.0f, 0.3f, 0.0f), 0.5f);
    world()->stepSimulation(fixedTimeStep, maxSubSteps, fixedTimeStep);
    for (btCollisionObject* other : {static_cast<btCollisionObject*>(ground->rigidBody),
                                     static_cast<btCollisionObject*>(platform->rigidBody),
                                     static_cast<btCollisionObject*>(beam.rigidBody)}) {
        EXPECT_TRUE(pairedInBroadphase(&cube.body, other));
        EXPECT_TRUE(touching(&cube.body, other));
    }
    world()->removeRigidBody(beam.rigidBody);
}

// A box dropped onto a ground piece placed 3 units down lands on its triangles and stays there.
TEST_F(PhysicsWorldTest, BoxComesToRestOnTheTriangleMeshGround)
{
    auto ground = makeStatic(makeBox("Ground", glm::vec3(-10.0f, -2.0f, -10.0f), glm::vec3(10.0f, 0.0f, 10.0f),
                                     glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -3.0f, 0.0f))));
    DynamicBox box(btVector3(1.0f, 0.0f, 2.0f), 0.5f);
    for (int frame = 0; frame < 180; ++frame)
        world()->stepSimulation(fixedTimeStep, maxSubSteps, fixedTimeStep);

    const btVector3 at = box.body.getWorldTransform().getOrigin();
    EXPECT_NEAR(at.y(), -2.5f, 0.05f);
    // The landing may nudge it a little sideways, never through the ground or off it.
    EXPECT_NEAR(at.x(), 1.0f, 0.3f);
    EXPECT_NEAR(at.z(), 2.0f, 0.3f);
    EXPECT_LT(box.body.getLinearVelocity().length(), 0.05f);
}

// The world runs fixed steps of 1/60 s, at most ten per frame: a slow frame slows the game
// down instead of making the physics jump.
TEST(PhysicsStep, FrameTimeBeyondTenSubStepsIsDropped)
{
    const struct {
        float frameTime;
        float simulated;  // seconds the world advances
    } cases[] = {
        {1.0f / 60.0f, 1.0f / 60.0f},
        {0.1f, 6.0f / 60.0f},
        {0.5f, 10.0f / 60.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameTime);
        DynamicBox falling(btVector3(1000.0f, 0.0f, 1000.0f), 0.5f);
        world()->stepSimulation(c.frameTime, maxSubSteps, fixedTimeStep);
        // Free fall at g = 10: the speed tells the simulated time.
        EXPECT_NEAR(falling.body.getLinearVelocity().y(), -10.0f * c.simulated, 1e-3f);
    }
}

// The 16 floats are the column-major layout Bullet reads and writes as an OpenGL matrix.
TEST(GameLogicPhysics, MatricesRoundTripThroughABulletTransform)
{
    GameLogic* logic = GameLogic::getInstance();
    const glm::mat4 placement = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, -2.0f, 3.0f)),
                                            glm::radians(40.0f), glm::normalize(glm::vec3(1.0f, 2.0f, -1.0f)));
    float* floats = logic->mat4ToFloat16(placement);
    btTransform transform;
    transform.setFromOpenGLMatrix(floats);
    delete[] floats;

    EXPECT_NEAR(transform.getOrigin().x(), 1.0f, 1e-6f);
    EXPECT_NEAR(transform.getOrigin().y(), -2.0f, 1e-6f);
    EXPECT_NEAR(transform.getOrigin().z(), 3.0f, 1e-6f);
    const glm::vec4 expected = placement * glm::vec4(0.5f, 0.25f, -2.0f, 1.0f);
    const btVector3 moved = transform * btVector3(0.5f, 0.25f, -2.0f);
    EXPECT_NEAR(moved.x(), expected.x, 1e-5f);
    EXPECT_NEAR(moved.y(), expected.y, 1e-5f);
    EXPECT_NEAR(moved.z(), expected.z, 1e-5f);

    float written[16];
    transform.getOpenGLMatrix(written);
    const glm::mat4 back = logic->float16ToMat4(written);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(back[c][r], placement[c][r], 1e-6f) << "column " << c << " row " << r;
}

// The triangles come from the index list: a vertex no index names is not part of the shape.
TEST(GameLogicPhysics, TriangleMeshShapeIsBuiltFromTheIndexedTriangles)
{
    const float positions[] = {0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2, 100, 100, 100};
    const unsigned int indices[] = {0, 2, 1, 0, 3, 2};
    btCollisionShape* shape = GameLogic::getInstance()->createTriangleMeshShape(6, positions, indices);
    ASSERT_EQ(shape->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
    auto* mesh = static_cast<btTriangleMesh*>(static_cast<btBvhTriangleMeshShape*>(shape)->getMeshInterface());
    EXPECT_EQ(mesh->getNumTriangles(), 2);

    btVector3 lo;
    btVector3 hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    EXPECT_NEAR(lo.x(), 0.0f, 1e-4f);
    EXPECT_NEAR(hi.x(), 2.0f, 1e-4f);
    EXPECT_NEAR(hi.y(), 0.0f, 1e-4f);
    EXPECT_NEAR(hi.z(), 2.0f, 1e-4f);
}

} // namespace
