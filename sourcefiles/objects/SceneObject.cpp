// The root of the scene object tree: the behaviour of an object that overrides nothing.
#include "SceneObject.h"

SceneObject::~SceneObject() = default;

void SceneObject::update(double /*frameTime*/)
{
}

void SceneObject::render()
{
}

void SceneObject::reset()
{
}

void SceneObject::init()
{
}

void SceneObject::renderDepth()
{
}

int SceneObject::getType()
{
    return typeOrnament;
}

std::string SceneObject::getName()
{
    return "NoName";
}

void SceneObject::getBoundingSphere(glm::vec3& outCentre, float& outRadius)
{
    outCentre = glm::vec3(0.0f);
    outRadius = 1.0f;
}

glm::mat4* SceneObject::getModelMatrix()
{
    // Never used by a concrete object; one identity that lives as long as the program serves all.
    static glm::mat4 identity(1.0f);
    identity = glm::mat4(1.0f);
    return &identity;
}
