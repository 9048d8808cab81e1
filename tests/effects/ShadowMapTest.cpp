// The shadow pass: the depth texture it publishes and the depth the level leaves in it.
#include "ShadowMap.h"

#include "GameState.h"
#include "Scene.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The depth texture has the window's size (read from the game state when built), 16-bit depth,
// and compares against a reference, so the scene shader samples it as a shadow sampler. The
// texture and the depth program are published in the game state.
TEST(ShadowMap, BuildsAWindowSizedComparingDepthTexture)
{
    testsupport::ensureWindow();
    GameState* state = GameState::getInstance();
    const int windowWidth = state->width;
    const int windowHeight = state->height;
    const struct {
        int width, height;
    } cases[] = {{1280, 720}, {1024, 768}, {801, 599}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        state->width = c.width;
        state->height = c.height;
        state->shadowTexture = 0;
        state->depthProgram = 0;
        ShadowMap shadowMap;
        ASSERT_TRUE(shadowMap.init());

        ASSERT_NE(state->shadowTexture, 0u);
        EXPECT_NE(shadowMap.program, 0u);
        EXPECT_EQ(state->depthProgram, shadowMap.program);
        GLint linked = GL_FALSE;
        glGetProgramiv(shadowMap.program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);

        glBindTexture(GL_TEXTURE_2D, state->shadowTexture);
        GLint width = 0, height = 0, format = 0, compareMode = 0, compareFunc = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compareMode);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &compareFunc);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(format, GL_DEPTH_COMPONENT16);
        EXPECT_EQ(compareMode, GL_COMPARE_REF_TO_TEXTURE);
        EXPECT_EQ(compareFunc, GL_LEQUAL);

        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), shadowMap.depthFramebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    state->width = windowWidth;
    state->height = windowHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// With the real level built, the depth pass covers the whole window-sized texture: the level
// leaves a spread of nearer depths where it stands, the cleared depth 1 remains around it.
TEST(ShadowMap, DepthPassDrawsTheLevelAsTheLightSeesIt)
{
    testsupport::ensureWindow();
    GameState* state = GameState::getInstance();
    // Imported afresh from the level file; the import writes the mesh cache, so in a copy.
    testsupport::useScratchDataFolder();
    state->loadBinaries = false;
    Scene::getInstance()->init();
    // The level's pieces join the scene's list at its first update, as in the first frame.
    Scene::getInstance()->update(1.0 / 60.0);
    ShadowMap shadowMap;
    ASSERT_TRUE(shadowMap.init());

    // Whatever the previous frame left: another viewport, face culling on.
    glViewport(0, 0, 16, 16);
    glEnable(GL_CULL_FACE);
    shadowMap.renderDepthPass();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], state->width);
    EXPECT_EQ(viewport[3], state->height);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    std::vector<float> depth(static_cast<std::size_t>(state->width) * state->height, -1.0f);
    glBindTexture(GL_TEXTURE_2D, state->shadowTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    const auto covered = std::count_if(depth.begin(), depth.end(), [](float d) { return d < 0.999f; });
    const float nearest = *std::min_element(depth.begin(), depth.end());
    float farthestCovered = 0.0f;
    for (float d : depth)
        if (d < 0.999f)
            farthestCovered = std::max(farthestCovered, d);
    EXPECT_GT(covered, static_cast<long>(depth.size() / 20)) << "the level is missing from the shadow map";
    EXPECT_LT(covered, static_cast<long>(depth.size())) << "nothing of the clear depth is left";
    EXPECT_GE(nearest, 0.0f);
    // Real depths: the floor slopes away from the light, so its depths spread.
    EXPECT_GT(farthestCovered - nearest, 0.1f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace
