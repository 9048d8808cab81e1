// The flame thrower trap: burns 3 seconds, rests 3 seconds, with a column of fire particles.
#pragma once

#include "HarmfulCollider.h"

class ParticleSystem;

// Kept outside the scene's lists and handled after every other object.
class FlameThrower : public HarmfulCollider {
public:
    // Also creates the fire particles (no GL work until init).
    FlameThrower(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh, GLuint texture, GLuint texture1D);

    void update(double frameTime) override;  // clock, matrices, particles
    void render() override;                  // mesh, then particles
    void reset() override;                   // off, first flame 8 s after now
    void init() override;
    void renderDepth() override;
    int getType() override;                  // typeTrap
    void getBoundingSphere(glm::vec3& outCentre, float& outRadius) override;
    void hitCube(Cube* cube, double contactTime) override;

    bool active = false;              // burning now
    double lastSwitchTime = 0.0;      // round time of the last change
    float damagePerSecond = 0.5f;     // health per second of contact
    ParticleSystem* particles = nullptr;  // created here, never released
};
