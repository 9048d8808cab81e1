// The shadow pass: depth framebuffer, depth texture and the per-frame depth drawing.
#include "ShadowMap.h"

#include "EffectProgram.h"
#include "GameState.h"
#include "Scene.h"

bool ShadowMap::init()
{
    GameState* state = GameState::getInstance();
    glGenFramebuffers(1, &depthFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, depthFramebuffer);

    GLuint depthTexture = 0;
    glGenTextures(1, &depthTexture);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    allocateDepth(state->width, state->height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The scene samples it as a shadow sampler: the lookup returns the comparison, not the depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    state->shadowTexture = depthTexture;

    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depthTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;

    program = createDepthProgram();
    state->depthProgram = program;
    return true;
}

void ShadowMap::allocateDepth(int width, int height)
{
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
}

void ShadowMap::resize(int width, int height)
{
    const GameState* state = GameState::getInstance();
    if (state->shadowTexture == 0)
        return;
    // The same texture gets new storage: the framebuffer keeps it attached and the scene's
    // objects keep sampling it under the same name.
    glBindTexture(GL_TEXTURE_2D, state->shadowTexture);
    allocateDepth(width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GLuint ShadowMap::createDepthProgram()
{
    return buildEffectProgram("depthmap.vert", "depthmap.frag");
}

void ShadowMap::renderDepthPass()
{
    const GameState* state = GameState::getInstance();
    glBindFramebuffer(GL_FRAMEBUFFER, depthFramebuffer);
    glViewport(0, 0, state->width, state->height);
    glDisable(GL_CULL_FACE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene::getInstance()->renderDepth();
}
