// The global record: its values after construction, the physics world and the shadow matrices.
#include "GameState.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>

namespace {

TEST(GameState, FreshInstanceDefaults)
{
    // The same instance serves every test in this process, so these defaults hold only while no
    // earlier test has changed these fields.
    const GameState* state = GameState::getInstance();
    EXPECT_TRUE(state->loadBinaries);
    EXPECT_FALSE(state->partyMode);
    EXPECT_FALSE(state->paused);
    EXPECT_FALSE(state->roundOver);
    EXPECT_FALSE(state->frustumCulling);
    EXPECT_FALSE(state->wireframe);
    EXPECT_FLOAT_EQ(state->spinFactor, 1.0f);
    EXPECT_FLOAT_EQ(state->deathHeight, -24.0f);
    EXPECT_FLOAT_EQ(state->fallingHeight, -7.0f);
    EXPECT_EQ(state->lightPosition, glm::vec3(0.0f, 4.0f, 0.0f));
    // Seven covers bits 1, 2 and 4, so the cube mask includes the single bit that the static and
    // harmful masks both use.
    EXPECT_EQ(state->cubeCollisionMask, 7);
    EXPECT_EQ(state->staticCollisionMask, 1);
    EXPECT_EQ(state->harmfulCollisionMask, 1);
    EXPECT_TRUE(state->allPlayers.empty());
    EXPECT_TRUE(state->activePlayers.empty());
}

TEST(GameState, OneInstanceAndOneWorld)
{
    GameState* first = GameState::getInstance();
    // The world pointer is kept from the first call, so the later comparisons show that a second
    // lookup neither rebuilds nor replaces the world.
    btDiscreteDynamicsWorld* world = first->dynamicsWorld;
    EXPECT_EQ(GameState::getInstance(), first);
    EXPECT_EQ(GameState::getInstance()->dynamicsWorld, world);
    ASSERT_NE(world, nullptr);
    const btVector3 gravity = world->getGravity();
    EXPECT_FLOAT_EQ(gravity.x(), 0.0f);
    EXPECT_FLOAT_EQ(gravity.y(), -10.0f);
    EXPECT_FLOAT_EQ(gravity.z(), 0.0f);
    EXPECT_EQ(world->getDispatcher(), first->dispatcher);
    EXPECT_EQ(world->getBroadphase(), first->broadphase);
}

// The origin must land in the middle of the shadow map, at the depth of its distance along the
// light's view from (3, 4, 3): 0.5 + 0.5 * sqrt(34) / 20.
TEST(GameState, DepthBiasMapsOriginToShadowMapCentre)
{
    const glm::vec4 origin = GameState::getInstance()->depthBiasVP * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(origin.x, 0.5f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.5f, 1e-6f);
    EXPECT_NEAR(origin.z, 0.5f + 0.5f * std::sqrt(34.0f) / 20.0f, 1e-6f);
    // A w of 1 means the shadow-map coordinates need no division before use.
    EXPECT_NEAR(origin.w, 1.0f, 1e-6f);
}

TEST(GameState, BiasMatrixHalvesAndShifts)
{
    const glm::mat4& bias = GameState::getInstance()->biasMatrix;
    // Each coordinate becomes 0.5 * c + 0.5: x = 0.5 * -1 + 0.5 = 0, y = 0.5 * 1 + 0.5 = 1, z = 0,
    // and w stays 1.
    const glm::vec4 corner = bias * glm::vec4(-1.0f, 1.0f, -1.0f, 1.0f);
    EXPECT_EQ(corner, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
}

} // namespace
