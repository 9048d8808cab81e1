// The laser emitter: a small static box whose clock switches the beam on and off.
#include "Laser.h"

#include "GameLogic.h"
#include "GlobalSoundManager.h"
#include "Laserbeam.h"

#include <utility>

namespace {

constexpr float emitterHalfExtent = 0.1f;

} // namespace

Laser::Laser(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh, GLuint texture,
             GLuint texture1D)
    : StaticSceneObject(camera, vertexShader, fragmentShader, std::move(mesh), texture, texture1D),
      lastSwitchTime(GameLogic::getInstance()->getRoundTime())
{
}

void Laser::update(double frameTime)
{
    StaticSceneObject::update(frameTime);
    const double roundTime = GameLogic::getInstance()->getRoundTime();
    if (beamOn) {
        // Each switch restarts the clock from this frame's round time, so any overshoot is
        // dropped. For example, a beam switched on at 10.0 s goes off on the first frame past 13.0
        // s, then comes on again on the first frame past that time plus 5 s.
        if (roundTime > lastSwitchTime + onDuration) {
            lastSwitchTime = roundTime;
            beamOn = false;
        }
    } else if (roundTime > lastSwitchTime + offDuration) {
        lastSwitchTime = roundTime;
        // The sound plays only on the switch from off to on.
        GlobalSoundManager::getInstance()->playSound("Lazer");
        beamOn = true;
    }
    // Sent every frame, switch or not, so the beam always matches beamOn.
    beam->setActive(beamOn);
}

void Laser::reset()
{
    // The beam follows at the next update.
    beamOn = false;
    // The next beam comes offDuration (5 s) after the reset.
    lastSwitchTime = GameLogic::getInstance()->getRoundTime();
}

btCollisionShape* Laser::createCollisionShape()
{
    return new btBoxShape(btVector3(emitterHalfExtent, emitterHalfExtent, emitterHalfExtent));
}

void Laser::setBeam(Laserbeam* newBeam)
{
    beam = newBeam;
}
