// The laser's beam: harmful and drawn only while the laser has it on.
#pragma once

#include "HarmfulCollider.h"

class Laser;

class Laserbeam : public HarmfulCollider {
public:
    Laserbeam(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh, GLuint texture, GLuint texture1D,
              Laser* laser);

    void update(double frameTime) override;
    void render() override;        // only while active
    void init() override;
    void renderDepth() override;   // only while active
    int getType() override;        // typeTrap
    void getBoundingSphere(glm::vec3& outCentre, float& outRadius) override;
    void hitCube(Cube* cube, double contactTime) override;
    virtual void setActive(bool on);

    bool active = false;           // on and harmful
    float damagePerSecond = 0.5f;
    Laser* laser = nullptr;        // the emitter; stored only
};
