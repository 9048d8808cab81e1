// The global record of settings, switches, players, light matrices and the physics world.
#include "GameState.h"

#include <glm/gtc/matrix_transform.hpp>

GameState* GameState::getInstance()
{
    static GameState* instance = new GameState();
    return instance;
}

GameState::GameState()
{
    broadphase = new btDbvtBroadphase();
    collisionConfiguration = new btDefaultCollisionConfiguration(btDefaultCollisionConstructionInfo());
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
