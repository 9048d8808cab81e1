// The fire particles: how many are born per frame, from which random numbers, how long they
// live, what is uploaded for drawing, and what the instanced draw shows.
#include "ParticleSystem.h"

#include "GameState.h"
#include "PixelProbe.h"
#include "SceneObject.h"
#include "TestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 2.0f, 6.0f), glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 16.0f / 9.0f, 0.1f, 100.0f);

// A system on a plain scene object (identity placement); the pool is big, so it lives on the heap.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { particles = std::make_unique<ParticleSystem>(&owner); }

    int liveParticles() const
    {
        int live = 0;
        for (const Particle& p : particles->particlePool)
            if (p.life > 0.0f)
                ++live;
        return live;
    }

    SceneObject owner;
    std::unique_ptr<ParticleSystem> particles;
};

// delta x 1000 truncated, at most 16 per frame; nothing at all while the flame is off.
TEST_F(ParticleSystemTest, SpawnCountFollowsFrameTime)
{
    const struct {
        double delta;
        bool active;
        int spawned;
    } cases[] = {
        {0.0009, true, 0}, {0.0015, true, 1}, {0.0059, true, 5}, {0.016, true, 16},
        {0.017, true, 16}, {0.25, true, 16},  {0.017, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("delta " + std::to_string(c.delta) + (c.active ? " active" : " off"));
        particles = std::make_unique<ParticleSystem>(&owner);
        particles->active = c.active;
        particles->update(c.delta, view, projection);
        EXPECT_EQ(particles->particleCount, c.spawned);
        EXPECT_EQ(liveParticles(), c.spawned);
    }
}

// Five draws of rand() per particle, in the order z, y, x of the spread, alpha, size; a new
// particle is stepped once in the step that spawns it.
TEST_F(ParticleSystemTest, NewParticlesTakeTheirRandomNumbersInOrder)
{
    constexpr unsigned int seed = 1234;
    constexpr int count = 3;
    constexpr double delta = 0.0035;  // three new particles
    struct Expected {
        glm::vec3 speed;
        unsigned char alpha;
        float size;
    };
    std::vector<Expected> expected;
    std::srand(seed);
    for (int i = 0; i < count; ++i) {
        glm::vec3 spread;
        spread.z = static_cast<float>((std::rand() % 2000) - 1000) / 1000.0f;
        spread.y = static_cast<float>((std::rand() % 2000) - 1000) / 1000.0f;
        spread.x = static_cast<float>((std::rand() % 2000) - 1000) / 1000.0f;
        const unsigned char alpha = static_cast<unsigned char>(std::rand() % 235 + 20);
        const float size = static_cast<float>(std::rand() % 1000) / 2000.0f + 0.1f;
        expected.push_back({glm::vec3(0.0f, 8.0f, 0.0f) + spread * 2.5f, alpha, size});
    }

    std::srand(seed);
    particles->active = true;
    particles->update(delta, view, projection);
    ASSERT_EQ(particles->particleCount, count);

    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        const Expected& e = expected[i];
        const Particle* found = nullptr;
        for (const Particle& p : particles->particlePool)
            if (p.life > 0.0f && p.speed == e.speed)
                found = &p;
        ASSERT_NE(found, nullptr) << "no particle with the predicted speed";
        EXPECT_EQ(found->a, e.alpha);
        EXPECT_EQ(found->size, e.size);
        EXPECT_EQ(found->r, 255);
        EXPECT_EQ(found->g, 255);
        EXPECT_EQ(found->b, 255);
        EXPECT_FLOAT_EQ(found->life, 0.6f - static_cast<float>(delta));
        const glm::vec3 position = glm::vec3(0.0f, 1.0f, 0.0f) + e.speed * static_cast<float>(delta);
        EXPECT_FLOAT_EQ(found->position.x, position.x);
        EXPECT_FLOAT_EQ(found->position.y, position.y);
        EXPECT_FLOAT_EQ(found->position.z, position.z);
    }
}

// Once the flame goes out the fire lasts 0.6 s of frame time, then nothing is drawn.
TEST_F(ParticleSystemTest, FireDiesOutSixTenthsOfASecondAfterTheFlame)
{
    particles->active = true;
    for (int frame = 0; frame < 60; ++frame)
        particles->update(0.017, view, projection);
    ASSERT_GT(particles->particleCount, 500);

    particles->active = false;
    for (int frame = 0; frame < 5; ++frame)
        particles->update(0.1, view, projection);
    EXPECT_GT(particles->particleCount, 0) << "after 0.5 s";
    particles->update(0.1, view, projection);
    EXPECT_EQ(particles->particleCount, 0) << "after 0.6 s";
    EXPECT_EQ(liveParticles(), 0);
}

// Every uploaded slot is a particle alive after the step; one that died during the step takes
// no slot, so nothing stale or unwritten is ever drawn. The pool ends each step far to near.
TEST_F(ParticleSystemTest, UploadHoldsExactlyTheLiveParticles)
{
    const glm::vec3 camera(0.0f, 2.0f, 6.0f);
    for (int frame = 0; frame < 160; ++frame) {
        // Uneven frames, so deaths happen in many steps and mid-pool.
        const double delta = (frame % 3 == 0) ? 0.031 : 0.007;
        particles->active = frame < 80;  // then more than 0.6 s to burn out
        particles->update(delta, view, projection);
        SCOPED_TRACE("frame " + std::to_string(frame));

        ASSERT_EQ(particles->particleCount, liveParticles());
        std::vector<const Particle*> live;
        for (const Particle& p : particles->particlePool)
            if (p.life > 0.0f)
                live.push_back(&p);
        for (int slot = 0; slot < particles->particleCount; ++slot) {
            const glm::vec4 entry = particles->positionSizeData[slot];
            const unsigned char* colour = &particles->colorData[4 * slot];
            bool matched = false;
            for (const Particle* p : live)
                matched = matched || (glm::vec4(p->position, p->size) == entry && colour[3] == p->a);
            ASSERT_TRUE(matched) << "slot " << slot << " holds no live particle";
        }
        for (int i = 1; i < maxParticles; ++i)
            ASSERT_GE(particles->particlePool[i - 1].cameraDistance, particles->particlePool[i].cameraDistance);
        for (const Particle* p : live) {
            const glm::vec3 d = p->position - camera;
            ASSERT_NEAR(p->cameraDistance, glm::dot(d, d), 1e-3f);
        }
    }
    EXPECT_EQ(particles->particleCount, 0);
}

// An owner placed where the level puts the flame thrower.
class PlacedOwner : public SceneObject {
public:
    glm::mat4* getModelMatrix() override { return &placement; }
    glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(9.5f, -0.64f, -1.9f));
};

// The particles live in the owner's space, so their distance to the camera is measured there
// too: compared with the camera's world position, the far-to-near order of a flame thrower away
// from the origin came out wrong and nearer sprites were drawn before the ones behind them.
TEST(ParticleSystemPlacement, DistancesAreToTheCameraInTheOwnersSpace)
{
    PlacedOwner owner;
    auto particles = std::make_unique<ParticleSystem>(&owner);
    const glm::vec3 camera(4.0f, 8.0f, 34.0f);
    const glm::mat4 gameView = glm::lookAt(camera, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    particles->active = true;
    for (int frame = 0; frame < 30; ++frame)
        particles->update(1.0 / 60.0, gameView, projection);
    int live = 0;
    for (const Particle& p : particles->particlePool) {
        if (p.life <= 0.0f)
            continue;
        ++live;
        const glm::vec3 d = glm::vec3(owner.placement * glm::vec4(p.position, 1.0f)) - camera;
        ASSERT_NEAR(p.cameraDistance, glm::dot(d, d), 0.05f);
    }
    EXPECT_GT(live, 100);
}

// findUnusedParticle searches on from the last hit and wraps; with every particle alive it
// gives particle 0 without moving the search start.
TEST_F(ParticleSystemTest, FindUnusedParticleWrapsAndFallsBackToTheFirst)
{
    for (Particle& p : particles->particlePool)
        p.life = 1.0f;
    particles->particlePool[10].life = 0.0f;
    particles->particlePool[500].life = -0.2f;
    particles->lastUsedParticle = 600;
    EXPECT_EQ(particles->findUnusedParticle(), 10);
    EXPECT_EQ(particles->lastUsedParticle, 10);
    EXPECT_EQ(particles->findUnusedParticle(), 10);
    particles->particlePool[10].life = 1.0f;
    EXPECT_EQ(particles->findUnusedParticle(), 500);
    particles->particlePool[500].life = 1.0f;
    EXPECT_EQ(particles->findUnusedParticle(), 0);
    EXPECT_EQ(particles->lastUsedParticle, 500);
}

// The instanced draw puts tinted fire sprites on the screen above the nozzle, and nothing when
// no particle lives.
TEST_F(ParticleSystemTest, DrawsTheFireAboveTheNozzle)
{
    testsupport::ensureWindow();
    const int width = GameState::getInstance()->width;
    const int height = GameState::getInstance()->height;
    particles->init();
    const glm::mat4 wide = glm::perspective(glm::radians(45.0f), static_cast<float>(width) / height, 0.1f, 100.0f);

    effectstest::clearWindowTarget(width, height);
    particles->update(0.017, view, wide);
    particles->render();
    auto pixels = effectstest::readPixels(0, 0, width, height);
    EXPECT_EQ(effectstest::countBright(pixels, 0, 0, width, height, 1), 0) << "drawn while no particle lives";

    particles->active = true;
    for (int frame = 0; frame < 20; ++frame)
        particles->update(0.017, view, wide);
    effectstest::clearWindowTarget(width, height);
    particles->render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    pixels = effectstest::readPixels(0, 0, width, height);
    // The nozzle (0, 1, 0) is below the view centre (0, 2, 0); after 0.34 s the fire reaches up
    // past the centre. It is fire-coloured: more red than blue.
    int fire = 0;
    int lowerHalf = 0;
    int upperHalf = 0;
    int outsideColumn = 0;
    int bluish = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = pixels.at(x, y);
            if (p[0] < 40)
                continue;
            ++fire;
            if (p[2] > p[0])
                ++bluish;
            (y < height / 2 ? lowerHalf : upperHalf) += 1;
            if (x < width / 2 - width / 6 || x > width / 2 + width / 6)
                ++outsideColumn;
        }
    }
    EXPECT_GT(fire, 2000);
    EXPECT_EQ(bluish, 0);
    EXPECT_GT(lowerHalf, 0);
    EXPECT_GT(upperHalf, 0);
    EXPECT_LT(outsideColumn, fire / 20) << "the fire should rise as a narrow column";
}

} // namespace
