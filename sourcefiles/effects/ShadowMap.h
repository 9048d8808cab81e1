// The shadow pass: the depth of every scene object as the light sees it, once per frame.
#pragma once

#include "Gl.h"

// Owns the depth framebuffer, the depth texture (published as GameState's shadowTexture) and the
// depth program (published as GameState's depthProgram). One file-level object of the start-up
// code; constructed without GL work, built by init once the scene exists; the depth texture
// follows the window's size.
class ShadowMap {
public:
    // Builds the framebuffer, the window-sized 16-bit depth texture (sampled as a shadow
    // sampler) and the depth program. False when the framebuffer is incomplete; then no program
    // is built and the framebuffer stays bound.
    bool init();

    // Draws the scene's depth into the shadow texture. First step of every frame's render;
    // leaves the depth framebuffer and the window-sized viewport bound.
    void renderDepthPass();

    // Gives the depth texture the new window size; called whenever the framebuffer changes size.
    void resize(int width, int height);

    // "depthmap.vert" + "depthmap.frag"; fatal on failure.
    GLuint createDepthProgram();

    GLuint depthFramebuffer = 0;
    GLuint program = 0;

private:
    void allocateDepth(int width, int height);  // storage of the bound depth texture
};
