// A level piece that never moves: drawn, and a static body shaped like its own mesh.
#include "StaticSceneObject.h"

#include "GameState.h"

StaticSceneObject::~StaticSceneObject()
{
    destroyRigidBody();
}

void StaticSceneObject::init()
{
    createProgram();
    uploadLight();
    model = mesh.modelMatrix;
    refreshMatrices();
    createBuffers();
    // Mass 0: the body never moves. Its mask lets it touch cubes only, never another piece or a trap.
    createRigidBody(createCollisionShape(), 0.0f, typeStatic, GameState::getInstance()->staticCollisionMask);
}

void StaticSceneObject::update(double /*frameTime*/)
{
    refreshMatrices();
}

void StaticSceneObject::render()
{
    drawScene();
}

void StaticSceneObject::renderDepth()
{
    drawDepth();
}

int StaticSceneObject::getType()
{
    return typeStatic;
}

void StaticSceneObject::getBoundingSphere(glm::vec3& outCentre, float& outRadius)
{
    boundingSphereFromBody(outCentre, outRadius);
}

btCollisionShape* StaticSceneObject::createCollisionShape()
{
    return createMeshShape();
}
