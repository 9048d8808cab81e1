// The fire of the flame thrower: spawning, stepping, sorting and the instanced draw.
#include "ParticleSystem.h"

#include "EffectProgram.h"
#include "SceneObject.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace {

// The four corners of the unit square as a triangle strip.
constexpr GLfloat billboardCorners[] = {
    -0.5f, -0.5f, 0.0f,
    0.5f, -0.5f, 0.0f,
    -0.5f, 0.5f, 0.0f,
    0.5f, 0.5f, 0.0f,
};

const glm::vec3 mainDirection(0.0f, 8.0f, 0.0f);  // straight up the owner's axis
constexpr float spread = 2.5f;

// -1 .. 0.999 in steps of 1/1000.
float randomUnit()
{
    return static_cast<float>((std::rand() % 2000) - 1000) / 1000.0f;
}

} // namespace

ParticleSystem::ParticleSystem(SceneObject* owner)
    : owner(owner)
{
    for (glm::vec4& entry : positionSizeData)
        entry = glm::vec4(0.0f);
}

void ParticleSystem::init()
{
    particleCount = 0;
    buildProgram();
    cameraRightLocation = glGetUniformLocation(program, "CameraRight_worldspace");
    cameraUpLocation = glGetUniformLocation(program, "CameraUp_worldspace");
    vpLocation = glGetUniformLocation(program, "VP");
    textureSamplerLocation = glGetUniformLocation(program, "myTextureSampler");

    loader = AssetLoader();
    glGenTextures(1, &texture);
    loader.loadTexture2D(texture, textureFile);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &billboardBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(billboardCorners), billboardCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &positionSizeBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, positionSizeBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(positionSizeData), nullptr, GL_STREAM_DRAW);
    glGenBuffers(1, &colorBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(colorData), nullptr, GL_STREAM_DRAW);
}

void ParticleSystem::buildProgram()
{
    program = buildEffectProgram("particle.vert", "particle.frag");
}

int ParticleSystem::findUnusedParticle()
{
    for (int i = lastUsedParticle; i < maxParticles; ++i) {
        if (particlePool[i].life <= 0.0f) {
            lastUsedParticle = i;
            return i;
        }
    }
    for (int i = 0; i < lastUsedParticle; ++i) {
        if (particlePool[i].life <= 0.0f) {
            lastUsedParticle = i;
            return i;
        }
    }
    // Cannot happen at 1000 spawns per second of 0.6 s lives; overwrite the first.
    return 0;
}

void ParticleSystem::spawnParticle()
{
    Particle& p = particlePool[findUnusedParticle()];
    p.life = particleLifetime;
    p.position = particleSpawnPosition;
    // Separate statements: the draws must come in the order z, y, x, then alpha, then size,
    // so that a run's flames repeat.
    glm::vec3 randomDirection;
    randomDirection.z = randomUnit();
    randomDirection.y = randomUnit();
    randomDirection.x = randomUnit();
    p.speed = mainDirection + randomDirection * spread;
    p.r = 255;
    p.g = 255;
    p.b = 255;
    p.a = static_cast<unsigned char>((std::rand() % 235) + 20);
    p.size = static_cast<float>(std::rand() % 1000) / 2000.0f + 0.1f;
}

void ParticleSystem::update(double delta, glm::mat4 view, glm::mat4 projection)
{
    assert(owner != nullptr);
    viewMatrix = view;
    projectionMatrix = projection;
    // The particles live in the owner's model space, so the camera is taken there too: the far
    // to near order must compare like with like.
    const glm::mat4 model = *owner->getModelMatrix();
    const glm::vec3 cameraPosition = glm::vec3(glm::inverse(viewMatrix * model)[3]);
    vpMatrix = projectionMatrix * viewMatrix * model;

    if (active) {
        // One per millisecond, truncated; clamped before the conversion, so that the first
        // frame, which carries the whole start-up time, cannot overflow it.
        const int newParticles = static_cast<int>(std::min(delta * 1000.0, static_cast<double>(maxSpawnPerStep)));
        for (int i = 0; i < newParticles; ++i)
            spawnParticle();
    }

    const float step = static_cast<float>(delta);
    particleCount = 0;
    for (Particle& p : particlePool) {
        if (p.life <= 0.0f)
            continue;
        p.life -= step;
        if (p.life > 0.0f) {
            p.position += p.speed * step;
            const glm::vec3 offset = p.position - cameraPosition;
            p.cameraDistance = glm::dot(offset, offset);
            positionSizeData[particleCount] = glm::vec4(p.position, p.size);
            unsigned char* color = &colorData[4 * particleCount];
            color[0] = p.r;
            color[1] = p.g;
            color[2] = p.b;
            color[3] = p.a;
            // Only written particles count: a particle that died in this step takes no slot.
            ++particleCount;
        } else {
            p.cameraDistance = -1.0f;
        }
    }
    sortParticles();
}

void ParticleSystem::sortParticles()
{
    std::sort(std::begin(particlePool), std::end(particlePool),
              [](const Particle& a, const Particle& b) { return a.cameraDistance > b.cameraDistance; });
}

void ParticleSystem::render()
{
    glUseProgram(program);
    glBindVertexArray(vertexArray);

    // Orphan the storage first so the driver need not wait for the previous draw.
    glBindBuffer(GL_ARRAY_BUFFER, positionSizeBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(positionSizeData), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, particleCount * sizeof(glm::vec4), positionSizeData);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(colorData), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, particleCount * 4, colorData);

    // Left enabled: the scene's later draws set their own state.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(textureSamplerLocation, 0);
    const glm::vec3 cameraRight(viewMatrix[0][0], viewMatrix[1][0], viewMatrix[2][0]);
    const glm::vec3 cameraUp(viewMatrix[0][1], viewMatrix[1][1], viewMatrix[2][1]);
    glUniform3f(cameraRightLocation, cameraRight.x, cameraRight.y, cameraRight.z);
    glUniform3f(cameraUpLocation, cameraUp.x, cameraUp.y, cameraUp.z);
    glUniformMatrix4fv(vpLocation, 1, GL_FALSE, glm::value_ptr(vpMatrix));

    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, positionSizeBuffer);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);

    glVertexAttribDivisor(0, 0);
    glVertexAttribDivisor(1, 1);
    glVertexAttribDivisor(2, 1);
    // The sprites are tested against the scene's depth but write none: a sprite's clear corners
    // and faint rim would otherwise cut holes out of every sprite drawn after it that lies behind
    // (the far-to-near order lags a frame, and distance order is not quite depth order).
    glDepthMask(GL_FALSE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, particleCount);
    glDepthMask(GL_TRUE);

    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glUseProgram(0);
}
