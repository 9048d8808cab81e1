// The flame thrower trap: its burn cycle on the round clock, its body and its fire.
#include "FlameThrower.h"

#include "Cube.h"
#include "GameLogic.h"
#include "GlobalSoundManager.h"
#include "ParticleSystem.h"

#include <utility>

namespace {

constexpr double firstFlameDelay = 5.0;  // added to the round time at init and reset
constexpr double phaseDuration = 3.0;    // seconds on, then seconds off
// Half extents of the burning column that hurts.
constexpr float columnHalfWidth = 0.8f;
constexpr float columnHalfHeight = 7.0f;
constexpr float columnHalfDepth = 1.0f;

} // namespace

FlameThrower::FlameThrower(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh,
                           GLuint texture, GLuint texture1D)
    : HarmfulCollider(camera, vertexShader, fragmentShader, std::move(mesh), texture, texture1D),
      particles(new ParticleSystem(this))
{
}

void FlameThrower::init()
{
    createProgram();
    uploadLight();
    model = mesh.modelMatrix;
    refreshMatrices();
    createBuffers();
    createTrapBody(new btBoxShape(btVector3(columnHalfWidth, columnHalfHeight, columnHalfDepth)));
    particles->init();
    // The first flame comes firstFlameDelay + phaseDuration (8 s) into the round.
    lastSwitchTime = GameLogic::getInstance()->getRoundTime() + firstFlameDelay;
}

void FlameThrower::update(double frameTime)
{
    const double roundTime = GameLogic::getInstance()->getRoundTime();
    // The clock restarts from this frame's time, so frame lengths are not carried over.
    if (roundTime > lastSwitchTime + phaseDuration) {
        lastSwitchTime = roundTime;
        active = !active;
        particles->active = active;
        if (active)
            GlobalSoundManager::getInstance()->playSound("Fire");
    }
    refreshMatrices();
    particles->update(frameTime, view, projection);
}

void FlameThrower::render()
{
    // The burner is drawn whether or not it burns.
    drawScene();
    particles->render();
}

void FlameThrower::renderDepth()
{
    drawDepth();
}

void FlameThrower::reset()
{
    lastSwitchTime = GameLogic::getInstance()->getRoundTime() + firstFlameDelay;
    active = false;
    // Living particles burn out on their own.
    particles->active = false;
}

int FlameThrower::getType()
{
    return typeTrap;
}

void FlameThrower::getBoundingSphere(glm::vec3& outCentre, float& outRadius)
{
    boundingSphereFromBody(outCentre, outRadius);
}

void FlameThrower::hitCube(Cube* cube, double contactTime)
{
    if (active)
        cube->takeDamage(damagePerSecond * static_cast<float>(contactTime));
}
