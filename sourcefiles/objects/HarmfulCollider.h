// The base of every trap: a body that cubes pass through while its contacts still count.
#pragma once

#include "MeshObject.h"

class Cube;

class HarmfulCollider : public MeshObject {
public:
    using MeshObject::MeshObject;
    // Takes the body out of the world and frees it: a level rebuilt for another arena drops its traps.
    ~HarmfulCollider() override;

    // Called once per frame for each contact between a cube (first body) and this trap; the
    // contact lasted contactTime seconds of simulated time (0 in a paused frame).
    virtual void hitCube(Cube* cube, double contactTime) = 0;

protected:
    // A trap's body: mass 0, no contact response, group typeTrap with the harmful mask.
    void createTrapBody(btCollisionShape* shape);
};
