// The fire of the flame thrower: a fixed pool of camera-facing sprites, simulated on the CPU,
// sorted far to near and drawn with one instanced draw.
#pragma once

#include "AssetLoader.h"
#include "Gl.h"

#include <glm/glm.hpp>

class SceneObject;

// One sprite of the pool. A particle with life <= 0 is free.
struct Particle {
    glm::vec3 position = glm::vec3(0.0f);  // in the owner's model space
    glm::vec3 speed = glm::vec3(0.0f);     // units per second
    unsigned char r = 0, g = 0, b = 0, a = 0;
    float size = 0.0f;                     // edge of the square
    float life = 0.0f;                     // seconds left
    float cameraDistance = 0.0f;           // squared distance to the camera; -1 once dead
};

constexpr int maxParticles = 1000;
constexpr float particleLifetime = 0.6f;     // seconds from spawn to death
constexpr int maxSpawnPerStep = 16;          // new particles per update at most
// Where every particle starts, in the owner's model space: the level puts the flame thrower's
// nozzle mouth there.
inline const glm::vec3 particleSpawnPosition(0.0f, 1.0f, 0.0f);

class ParticleSystem {
public:
    static constexpr const char* textureFile = "fire1.png";  // one flame particle

    // Stores the owner; no GL work.
    explicit ParticleSystem(SceneObject* owner);

    void init();  // program, texture, buffers; needs the GL context
    // Spawns while active, steps every particle, prepares the upload and sorts far to near.
    void update(double delta, glm::mat4 view, glm::mat4 projection);
    void render();  // uploads and draws particleCount instances; changes no particle

    bool active = false;           // spawning on; written by the owner
    SceneObject* owner = nullptr;  // not owned; gives the model matrix
    int particleCount = 0;         // instances prepared by the last update
    GLuint billboardBuffer = 0;
    GLuint positionSizeBuffer = 0;
    GLuint colorBuffer = 0;
    GLuint program = 0;
    GLint textureSamplerLocation = -1;
    GLint cameraRightLocation = -1;
    GLint cameraUpLocation = -1;
    GLint vpLocation = -1;
    GLuint texture = 0;
    GLuint vertexArray = 0;
    AssetLoader loader;
    glm::mat4 viewMatrix = glm::mat4(1.0f);
    glm::mat4 projectionMatrix = glm::mat4(1.0f);
    glm::mat4 vpMatrix = glm::mat4(1.0f);

    // the pool; one per system (the game has one system)
    Particle particlePool[maxParticles];      // all free at construction
    int lastUsedParticle = 0;                 // where the search for a free particle starts
    // Upload arrays: entries 0 .. particleCount-1 hold exactly the particles alive after the
    // last update, so no draw ever shows a stale or unwritten slot.
    glm::vec4 positionSizeData[maxParticles]; // x, y, z, size
    unsigned char colorData[4 * maxParticles] = {}; // r, g, b, a

    // First free particle from lastUsedParticle on, wrapping; 0 when every particle is alive.
    int findUnusedParticle();
    // Orders the whole pool far to near (largest cameraDistance first).
    void sortParticles();

private:
    void buildProgram();
    void spawnParticle();
};
