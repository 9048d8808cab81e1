// The glow: target sizes, what the two blurs and the composition make of a bright patch, and
// that the full-screen passes leave the scene's vertex arrays alone.
#include "PostProcessing.h"

#include "GameState.h"
#include "PixelProbe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using effectstest::readPixels;

struct TextureSize {
    GLint width = 0;
    GLint height = 0;
};

TextureSize sizeOf(GLuint texture)
{
    TextureSize out;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &out.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &out.height);
    return out;
}

GLint renderbufferWidth(GLuint renderbuffer)
{
    GLint width = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    return width;
}

// The small targets are a quarter of the window in each direction, truncated, whether built at
// the size or resized to it; every target is complete, and each scene target's depth buffer
// matches its colour texture (the blur targets have none: the blurs draw without the depth test).
TEST(PostProcessing, TargetSizes)
{
    testsupport::ensureWindow();
    GameState* state = GameState::getInstance();
    const int windowWidth = state->width;
    const int windowHeight = state->height;
    const struct {
        int width, height, smallWidth, smallHeight;
    } cases[] = {
        {1024, 768, 256, 192},
        {1023, 768, 255, 192},
        {1280, 720, 320, 180},
        {803, 601, 200, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        state->width = c.width;
        state->height = c.height;
        PostProcessing built;
        built.init();
        state->width = 640;
        state->height = 480;
        PostProcessing resized;
        resized.init();
        resized.resize(c.width, c.height);
        for (const PostProcessing* post : {&built, &resized}) {
            SCOPED_TRACE(post == &built ? "built" : "resized");
            EXPECT_EQ(post->smallWidth, c.smallWidth);
            EXPECT_EQ(post->smallHeight, c.smallHeight);

            const struct {
                const char* name;
                GLuint framebuffer, texture, depth;  // depth 0: none
                int width, height;
            } targets[] = {
                {"scene", post->sceneFramebuffer, post->sceneTexture, post->sceneDepth, c.width, c.height},
                {"small", post->smallFramebuffer, post->smallTexture, post->smallDepth, c.smallWidth, c.smallHeight},
                {"blur", post->blurFramebuffer, post->blurTexture, 0, c.smallWidth, c.smallHeight},
                {"blur2", post->blur2Framebuffer, post->blur2Texture, 0, c.smallWidth, c.smallHeight},
            };
            for (const auto& t : targets) {
                SCOPED_TRACE(t.name);
                const TextureSize size = sizeOf(t.texture);
                EXPECT_EQ(size.width, t.width);
                EXPECT_EQ(size.height, t.height);
                if (t.depth) {
                    EXPECT_EQ(renderbufferWidth(t.depth), t.width);
                }
                glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
                EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
                GLint depthType = -1;
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
                EXPECT_EQ(depthType, t.depth ? GL_RENDERBUFFER : GL_NONE);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
    state->width = windowWidth;
    state->height = windowHeight;
}

// Fills the bound target with a background and a bright square (x, y, side in pixels).
void paintSquare(float background, int x, int y, int side)
{
    glClearColor(background, background, background, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (side > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, side, side);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// One frame of the post-processing with the scene replaced by a painted picture: a square of
// `side` pixels centred in the window on a grey background.
class PostProcessingFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        post.init();
        cx = post.width / 2;
        cy = post.height / 2;
    }

    effectstest::Pixels frame(float background, int side)
    {
        post.beginScenePass();
        paintSquare(background, cx - side / 2, cy - side / 2, side);
        post.beginSmallScenePass();
        paintSquare(background, (cx - side / 2) / 4, (cy - side / 2) / 4, side / 4);
        post.blurPass();
        post.blur2Pass();
        post.compositePass();
        return readPixels(0, 0, post.width, post.height);
    }

    PostProcessing post;
    int cx = 0;
    int cy = 0;
};

// Light spreads out of a bright patch into its dark surroundings and fades with distance;
// far away, and on a picture without bright parts, the composition shows the scene unchanged.
TEST_F(PostProcessingFrame, BrightPartsGlowWithoutWashingOutTheRest)
{
    constexpr float background = 0.2f;     // 51 of 255
    constexpr int side = 80;
    const auto pixels = frame(background, side);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_GE(pixels.brightness(cx, cy), 250);
    const int edge = cx + side / 2;
    const int near = pixels.brightness(edge + 4, cy);
    const int middle = pixels.brightness(edge + 16, cy);
    const int farAway = pixels.brightness(edge + 300, cy);
    EXPECT_GT(near, 51 + 40) << "no glow next to the patch";
    EXPECT_GT(near, middle) << "the glow does not fade";
    EXPECT_GT(middle, 51 + 3) << "the glow does not reach 16 pixels";
    EXPECT_NEAR(farAway, 51, 2) << "the glow leaks across the picture";

    const auto plain = frame(0.45f, 0);
    for (int y : {10, cy, post.height - 10})
        for (int x : {10, cx, post.width - 10})
            EXPECT_NEAR(plain.brightness(x, y), 115, 2) << "a mid-grey picture changed at " << x << ", " << y;
}

// The passes bring their own quad: the vertex array a scene object left bound keeps its
// attribute 0, and stray textures on units 0 and 1 do not reach the picture.
TEST_F(PostProcessingFrame, PassesLeaveTheSceneVertexArraysAlone)
{
    GLuint objectArray = 0;
    GLuint objectBuffer = 0;
    glGenVertexArrays(1, &objectArray);
    glGenBuffers(1, &objectBuffer);
    glBindVertexArray(objectArray);
    glBindBuffer(GL_ARRAY_BUFFER, objectBuffer);
    const float positions[9] = {};
    glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    GLuint stray = 0;
    glGenTextures(1, &stray);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, stray);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, stray);

    const auto pixels = frame(0.2f, 80);
    EXPECT_GE(pixels.brightness(cx, cy), 250);
    EXPECT_NEAR(pixels.brightness(cx + 300, cy), 51, 2);

    glBindVertexArray(objectArray);
    GLint binding = 0;
    GLint enabled = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &binding);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(static_cast<GLuint>(binding), objectBuffer);
    EXPECT_EQ(enabled, GL_TRUE);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
