// The traps as the computer players see them.
#include "TrapWatch.h"

#include "FlameThrower.h"
#include "Laser.h"
#include "Laserbeam.h"
#include "SceneObject.h"

#include <btBulletDynamicsCommon.h>

namespace {

// Bodies whose broadphase group has this bit are taken as traps; the level's pieces and the cubes
// are skipped.
constexpr int trapGroup = 4;          // collision group of the harmful bodies
constexpr float cubeHalfExtent = 0.605f;
constexpr float touchAllowance = 0.35f;  // room kept: the cube may be turned or thrown, the beam is thin

} // namespace

// Exactly one of the two pointers is set: isArmed() and phaseStart() read the beam whenever no
// flame is set, so watch() keeps only flames and beams that have a laser.
struct TrapWatch::Source {
    FlameThrower* flame = nullptr;
    Laserbeam* beam = nullptr;

    bool isArmed() const { return flame ? flame->active : beam->active; }
    double phaseStart() const { return flame ? flame->lastSwitchTime : beam->laser->lastSwitchTime; }
};

// Negative once the expected switch is overdue. Example: an armed trap switched at 10 s with a 3 s
// armed phase gives 1 s at a round time of 12 s.
double TrapSighting::secondsToSwitch(double roundTime) const
{
    return phaseStart + (armed ? armedDuration : restDuration) - roundTime;
}

bool TrapSighting::covers(glm::vec2 point, float height) const
{
    // The bounds are strict, so a point exactly on a side is not covered.
    return point.x > low.x && point.x < high.x && point.y > low.y && point.y < high.y && height > bottom &&
           height < top;
}

void TrapWatch::watch(btCollisionWorld* world, double roundTime)
{
    // The traps are gathered only once, on the first call that has a world; later calls just
    // follow their state.
    if (!found && world) {
        found = true;
        const btCollisionObjectArray& objects = world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* object = objects[i];
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (!proxy || !(proxy->m_collisionFilterGroup & trapGroup))
                continue;
            auto* owner = static_cast<SceneObject*>(object->getUserPointer());
            Source source;
            source.flame = dynamic_cast<FlameThrower*>(owner);
            source.beam = source.flame ? nullptr : dynamic_cast<Laserbeam*>(owner);
            if (!source.flame && !(source.beam && source.beam->laser))
                continue;
            btVector3 low;
            btVector3 high;
            object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
            // The trap's bounds grow by 0.605 + 0.35 = 0.955 on every side, so a sighting covers
            // the places where a cube's centre would already touch it.
            const float reach = cubeHalfExtent + touchAllowance;
            TrapSighting sighting;
            sighting.low = glm::vec2(low.x() - reach, low.z() - reach);
            sighting.high = glm::vec2(high.x() + reach, high.z() + reach);
            sighting.bottom = low.y() - reach;
            sighting.top = high.y() + reach;
            sighting.armed = source.isArmed();
            sighting.phaseStart = source.phaseStart();
            if (source.beam) {
                // The laser's rhythm is there to see on its emitter from the first round on.
                sighting.armedDuration = source.beam->laser->onDuration;
                sighting.restDuration = source.beam->laser->offDuration;
            }
            traps.push_back(sighting);
            // Kept in step with traps: entry i of each describes the same trap.
            sources.push_back(new Source(source));
        }
    }
    // A second call in the same round time would measure nothing new.
    if (roundTime == lastWatched)
        return;
    lastWatched = roundTime;
    for (std::size_t i = 0; i < traps.size(); ++i) {
        TrapSighting& trap = traps[i];
        const bool armed = sources[i]->isArmed();
        const double start = sources[i]->phaseStart();
        if (armed != trap.armed) {
            // A phase ended: its length is the time between the two switches seen.
            const double length = start - trap.phaseStart;
            // Phases under half a second are not recorded as a duration.
            if (length > 0.5) {
                if (trap.armed)
                    trap.armedDuration = length;
                else
                    trap.restDuration = length;
            }
        }
        trap.armed = armed;
        trap.phaseStart = start;
    }
}
