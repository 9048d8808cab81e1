// The global record of settings, switches, players, light matrices and the physics world.
#include "GameState.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// The physics library fills a pool of 4096 contact manifolds and 4096 collision algorithms by
// default, each entry written once at start-up: about 4 MB of resident memory for a level of
// eleven bodies (four pieces, four cubes, the laser, its beam and the flame thrower). Pools for
// sixteen bodies all touching each other at once are plenty; should more ever be needed, the
// library takes them from the heap, and the simulation is the same either way.
constexpr int levelBodiesAtMost = 16;
constexpr int bodyPairsAtMost = levelBodiesAtMost * (levelBodiesAtMost - 1) / 2;

btDefaultCollisionConstructionInfo levelSizedPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = bodyPairsAtMost;
    // One algorithm a touching pair, and for a cube over a level mesh one more for the triangle
    // being tested.
    info.m_defaultMaxCollisionAlgorithmPoolSize = 2 * bodyPairsAtMost;
    return info;
}

} // namespace

GameState* GameState::getInstance()
{
    static GameState* instance = new GameState();
    return instance;
}

GameState::GameState()
{
    broadphase = new btDbvtBroadphase();
    collisionConfiguration = new btDefaultCollisionConfiguration(levelSizedPools());
    dispatcher = new btCollisionDispatcher(collisionConfiguration);
    solver = new btSequentialImpulseConstraintSolver();
    dynamicsWorld = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, collisionConfiguration);
    dynamicsWorld->setGravity(btVector3(0.0f, -10.0f, 0.0f));

    biasMatrix = glm::mat4(0.5f, 0.0f, 0.0f, 0.0f,
                           0.0f, 0.5f, 0.0f, 0.0f,
                           0.0f, 0.0f, 0.5f, 0.0f,
                           0.5f, 0.5f, 0.5f, 1.0f);
    // The shadow light looks from (3, 4, 3) at the origin through a box of +-20 on every axis;
    // it is independent of lightPosition, which only shades.
    const glm::mat4 lightProjection = glm::ortho(-20.0f, 20.0f, -20.0f, 20.0f, -20.0f, 20.0f);
    const glm::mat4 lightView = glm::lookAt(glm::vec3(3.0f, 4.0f, 3.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    depthVP = lightProjection * lightView;
    depthBiasVP = biasMatrix * depthVP;
}
