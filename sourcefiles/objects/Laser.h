// The laser emitter: a small static box that switches its beam on for 3 of every 8 seconds.
#pragma once

#include "StaticSceneObject.h"

class Laserbeam;

class Laser : public StaticSceneObject {
public:
    Laser(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh, GLuint texture, GLuint texture1D);

    void update(double frameTime) override;  // matrices, then the beam clock
    void reset() override;                   // beam off, clock restarted now
    btCollisionShape* createCollisionShape() override;  // a 0.2-unit box

    // Must be called before the first update.
    void setBeam(Laserbeam* beam);

    double offDuration = 5.0;     // seconds the beam stays off
    double onDuration = 3.0;      // seconds the beam stays on
    double lastSwitchTime = 0.0;  // round time of the last switch; the round time at construction
    bool beamOn = false;
    Laserbeam* beam = nullptr;    // not owned
};
