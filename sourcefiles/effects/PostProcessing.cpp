// The glow: offscreen targets, the two blur passes and the composition onto the window.
#include "PostProcessing.h"

#include "EffectProgram.h"
#include "GameState.h"

#include <algorithm>
#include <iostream>

namespace {

constexpr GLfloat quadCorners[] = {
    -1.0f, -1.0f, 0.0f,
    1.0f, -1.0f, 0.0f,
    -1.0f, 1.0f, 0.0f,
    -1.0f, 1.0f, 0.0f,
    1.0f, -1.0f, 0.0f,
    1.0f, 1.0f, 0.0f,
};

// A colour texture of the given size, linear and clamped, no mipmaps.
GLuint makeColourTexture(int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint makeDepthRenderbuffer(int width, int height)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    return renderbuffer;
}

// One render target: colour texture on attachment 0 and, when `outDepth` is given, a depth
// renderbuffer of the same size. Reports an incomplete framebuffer and goes on with it.
void buildFramebuffer(int width, int height, GLuint& outFramebuffer, GLuint& outTexture, GLuint* outDepth)
{
    glGenFramebuffers(1, &outFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, outFramebuffer);
    outTexture = makeColourTexture(width, height);
    if (outDepth) {
        *outDepth = makeDepthRenderbuffer(width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *outDepth);
    }
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, outTexture, 0);
    const GLenum DrawBuffers[1] = {GL_COLOR_ATTACHMENT0};
    glDrawBuffers(1, DrawBuffers);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::cout << "FrameBuffer build failed" << std::endl;
}

} // namespace

void PostProcessing::init()
{
    const GameState* state = GameState::getInstance();
    width = state->width;
    height = state->height;
    smallWidth = std::max(1, width / 4);
    smallHeight = std::max(1, height / 4);

    buildFramebuffer(width, height, sceneFramebuffer, sceneTexture, &sceneDepth);

    glGenVertexArrays(1, &quadArray);
    glBindVertexArray(quadArray);
    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadCorners), quadCorners, GL_STATIC_DRAW);
    finalProgram = buildEffectProgram("renderToScreen.vert", "renderToScreen.frag");
    bloomTextureLocation = glGetUniformLocation(finalProgram, "bloomTexture");
    finalGaussLocation = glGetUniformLocation(finalProgram, "finalGauss");

    buildFramebuffer(smallWidth, smallHeight, smallFramebuffer, smallTexture, &smallDepth);

    blurProgram = buildEffectProgram("gaussian.vert", "gaussian.frag");
    blurSamplerLocation = glGetUniformLocation(blurProgram, "resampleTexture");
    buildFramebuffer(smallWidth, smallHeight, blurFramebuffer, blurTexture, nullptr);

    blur2Program = buildEffectProgram("gaussian2.vert", "gaussian2.frag");
    blur2SamplerLocation = glGetUniformLocation(blur2Program, "resampleTexture");
    buildFramebuffer(smallWidth, smallHeight, blur2Framebuffer, blur2Texture, nullptr);
}

void PostProcessing::resize(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    smallWidth = std::max(1, width / 4);
    smallHeight = std::max(1, height / 4);
    // New storage for the same textures and renderbuffers: the framebuffers keep them attached.
    // The blur targets have no depth buffer (0).
    const struct {
        GLuint framebuffer, texture, depth;
        int w, h;
    } targets[] = {
        {sceneFramebuffer, sceneTexture, sceneDepth, width, height},
        {smallFramebuffer, smallTexture, smallDepth, smallWidth, smallHeight},
        {blurFramebuffer, blurTexture, 0, smallWidth, smallHeight},
        {blur2Framebuffer, blur2Texture, 0, smallWidth, smallHeight},
    };
    for (const auto& target : targets) {
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, target.w, target.h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        if (target.depth) {
            glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, target.w, target.h);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            std::cout << "FrameBuffer build failed" << std::endl;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PostProcessing::bindTarget(GLuint framebuffer, int targetWidth, int targetHeight, bool clear)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, targetWidth, targetHeight);
    if (clear)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void PostProcessing::beginScenePass()
{
    bindTarget(sceneFramebuffer, width, height, true);
}

void PostProcessing::beginSmallScenePass()
{
    bindTarget(smallFramebuffer, smallWidth, smallHeight, true);
}

void PostProcessing::blurPass()
{
    bindTarget(blurFramebuffer, smallWidth, smallHeight, false);
    glUseProgram(blurProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, smallTexture);
    glUniform1i(blurSamplerLocation, 0);
    drawQuad();
}

void PostProcessing::blur2Pass()
{
    bindTarget(blur2Framebuffer, smallWidth, smallHeight, false);
    glUseProgram(blur2Program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, blurTexture);
    glUniform1i(blur2SamplerLocation, 0);
    drawQuad();
}

void PostProcessing::compositePass()
{
    bindTarget(0, width, height, false);
    glUseProgram(finalProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    glUniform1i(bloomTextureLocation, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, blur2Texture);
    glUniform1i(finalGaussLocation, 1);
    drawQuad();
    glActiveTexture(GL_TEXTURE0);
}

void PostProcessing::drawQuad()
{
    glBindVertexArray(quadArray);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The quad covers the whole target once and replaces every pixel, so the target is not
    // cleared first (a clear of the window is a write of every pixel the quad writes again), and
    // the depth test, which would pass every pixel, is off: the software renderer saves a depth
    // read and write per pixel (a tenth of the composition), and the picture is the same. Nothing
    // reads the quad's depth afterwards.
    // Blending left on by the particles would read every pixel of the target to mix in nothing:
    // the shaders write alpha 1, so off it is the same picture without that read.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    if (blend)
        glEnable(GL_BLEND);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
}
