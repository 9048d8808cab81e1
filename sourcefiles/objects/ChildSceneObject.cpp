// An ornament that hangs on another scene object and turns about the parent's z axis.
#include "ChildSceneObject.h"

#include "GameState.h"

#include <glm/gtc/matrix_transform.hpp>

#include <utility>

namespace {

constexpr float degreesPerSecond = 90.0f;  // times GameState::spinFactor
constexpr float boundingRadius = 1.0f;     // fixed, whatever the mesh's size

} // namespace

ChildSceneObject::ChildSceneObject(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh,
                                   GLuint texture, GLuint texture1D, SceneObject* parent)
    : MeshObject(camera, vertexShader, fragmentShader, std::move(mesh), texture, texture1D), parent(parent)
{
}

void ChildSceneObject::init()
{
    createProgram();
    uploadLight();
    localMatrix = mesh.modelMatrix;
    model = *parent->getModelMatrix() * localMatrix;
    refreshMatrices();
    createBuffers();
}

void ChildSceneObject::update(double frameTime)
{
    const float angle = static_cast<float>(frameTime) * degreesPerSecond * GameState::getInstance()->spinFactor;
    // The turn goes in front of the local placement: about the parent's z axis through the
    // parent's origin. On a child of a child the turns add up.
    localMatrix = glm::rotate(glm::mat4(1.0f), glm::radians(angle), glm::vec3(0.0f, 0.0f, 1.0f)) * localMatrix;
    model = *parent->getModelMatrix() * localMatrix;
    refreshMatrices();
}

void ChildSceneObject::reset()
{
    // A new round can start while paused, when no update runs: the ornament must not stay drawn
    // where its cube was. Its parent was reset before it (parents come first in the scene's list).
    model = *parent->getModelMatrix() * localMatrix;
    refreshMatrices();
}

void ChildSceneObject::render()
{
    drawScene();
}

void ChildSceneObject::renderDepth()
{
    drawDepth();
}

int ChildSceneObject::getType()
{
    return typeOrnament;
}

void ChildSceneObject::getBoundingSphere(glm::vec3& outCentre, float& outRadius)
{
    outCentre = glm::vec3(model[3]);
    outRadius = boundingRadius;
}
