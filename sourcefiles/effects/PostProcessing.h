// The glow: the scene drawn into a full-size and a quarter-size target, the small image blurred
// twice and both combined onto the window.
#pragma once

#include "Gl.h"

// Owns four framebuffers with their colour textures (the two scene targets with depth
// renderbuffers), the full-screen quad and the three programs. One file-level object of the
// start-up code; constructed without GL work, built by init at the window's size; resize gives
// the targets a new size.
class PostProcessing {
public:
    // Builds everything from the window size in GameState; needs the GL context. Program
    // failures are fatal; an incomplete framebuffer prints "FrameBuffer build failed".
    void init();

    // Gives every target the new window size (the small ones a quarter, at least 1 pixel);
    // called whenever the framebuffer changes size.
    void resize(int newWidth, int newHeight);

    // per frame, in this order (between the second and the first polygon mode is back to fill)
    void beginScenePass();       // bind and clear the full-size target
    void beginSmallScenePass();  // bind and clear the quarter-size target that feeds the glow
    // The three full-target passes replace every pixel of their target: none is cleared first.
    void blurPass();             // small image -> blurTexture (horizontal)
    void blur2Pass();            // blurTexture -> blur2Texture (vertical)
    void compositePass();        // scene + blurred glow onto the whole window

    // sizes in pixels
    int width = 0;
    int height = 0;
    int smallWidth = 0;   // width / 4, truncated, at least 1
    int smallHeight = 0;  // height / 4, truncated, at least 1

    GLuint sceneFramebuffer = 0, sceneTexture = 0, sceneDepth = 0;
    GLuint smallFramebuffer = 0, smallTexture = 0, smallDepth = 0;
    // The blurs draw with the depth test off: their targets have no depth buffer.
    GLuint blurFramebuffer = 0, blurTexture = 0;
    GLuint blur2Framebuffer = 0, blur2Texture = 0;

    GLuint finalProgram = 0;            // "renderToScreen"
    GLint finalGaussLocation = -1;      // "finalGauss": unit 1, blur2Texture
    GLint bloomTextureLocation = -1;    // "bloomTexture": unit 0, sceneTexture
    GLuint blurProgram = 0;             // "gaussian"
    GLint blurSamplerLocation = -1;     // "resampleTexture"
    GLuint blur2Program = 0;            // "gaussian2"
    GLint blur2SamplerLocation = -1;    // "resampleTexture"

    GLuint quadBuffer = 0;   // two triangles covering clip space
    GLuint quadArray = 0;    // the quad's own vertex array, so no pass depends on the scene's

private:
    // Binds the target with a viewport of its size, cleared (colour and depth) when asked.
    void bindTarget(GLuint framebuffer, int targetWidth, int targetHeight, bool clear);
    void drawQuad();
};
