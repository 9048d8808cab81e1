// The laser's beam: a trap shaped like its own mesh, harmful and visible only while on.
#include "Laserbeam.h"

#include "Cube.h"

#include <utility>

Laserbeam::Laserbeam(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh, GLuint texture,
                     GLuint texture1D, Laser* laser)
    : HarmfulCollider(camera, vertexShader, fragmentShader, std::move(mesh), texture, texture1D), laser(laser)
{
}

void Laserbeam::init()
{
    createProgram();
    uploadLight();
    model = mesh.modelMatrix;
    refreshMatrices();
    createBuffers();
    // The body stays in the world while the beam is off; hitCube ignores it then.
    createTrapBody(createMeshShape());
}

void Laserbeam::update(double /*frameTime*/)
{
    refreshMatrices();
}

void Laserbeam::render()
{
    if (active)
        drawScene();
}

void Laserbeam::renderDepth()
{
    // An off beam casts no shadow either.
    if (active)
        drawDepth();
}

int Laserbeam::getType()
{
    return typeTrap;
}

void Laserbeam::getBoundingSphere(glm::vec3& outCentre, float& outRadius)
{
    boundingSphereFromBody(outCentre, outRadius);
}

void Laserbeam::hitCube(Cube* cube, double contactTime)
{
    if (active)
        cube->takeDamage(damagePerSecond * static_cast<float>(contactTime));
}

void Laserbeam::setActive(bool on)
{
    active = on;
}
