// The drawing and physics protocol every scene object shares, seen through real static objects:
// program, light, buffers, the cel-shaded draw and the static body.
#include "Camera.h"
#include "GameState.h"
#include "Laser.h"
#include "StaticSceneObject.h"
#include "TestMeshes.h"
#include "TestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using testmeshes::celShaders;
using testmeshes::makeBox;

class MeshObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureWindow();
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // A static box with the given colour, drawn by the real cel-shading program.
    std::unique_ptr<StaticSceneObject> makeStatic(const MeshInfo& mesh, GLuint texture)
    {
        const testmeshes::CelShaders shaders = celShaders();
        return std::make_unique<StaticSceneObject>(&camera, shaders.vertex, shaders.fragment, mesh, texture,
                                                   testmeshes::rampTexture());
    }

    Camera camera;
};

GLint bufferSize(GLenum target, GLuint buffer)
{
    GLint size = -1;
    glBindBuffer(target, buffer);
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    glBindBuffer(target, 0);
    return size;
}

TEST(SceneObject, BaseAnswersForAnObjectThatOverridesNothing)
{
    SceneObject object;
    glm::vec3 centre(5.0f);
    float radius = 0.0f;
    object.getBoundingSphere(centre, radius);
    EXPECT_EQ(object.getName(), "NoName");
    EXPECT_EQ(object.getType(), typeOrnament);
    EXPECT_EQ(centre, glm::vec3(0.0f));
    EXPECT_EQ(radius, 1.0f);
    EXPECT_EQ(*object.getModelMatrix(), glm::mat4(1.0f));
}

// Wrong byte counts or an attribute left unrecorded in the vertex array draw garbage or nothing.
TEST_F(MeshObjectTest, BuffersHoldTheMeshAndTheVertexArrayRecordsThem)
{
    const MeshInfo mesh = makeBox("Box", glm::vec3(-1.0f), glm::vec3(1.0f));
    auto object = makeStatic(mesh, testmeshes::solidTexture(255, 255, 255));
    object->init();

    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, object->positionBuffer), 12 * 24);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, object->normalBuffer), 12 * 24);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, object->interpolatedNormalBuffer), 12 * 24);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, object->uvBuffer), 8 * 24);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, object->indexBuffer), 4 * 36);

    glBindVertexArray(object->vertexArray);
    GLint elementBuffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(static_cast<GLuint>(elementBuffer), object->indexBuffer);
    const struct {
        const char* name;
        GLuint buffer;
        GLint components;
    } attributes[] = {
        {"position", object->positionBuffer, 3},
        {"normal", object->normalBuffer, 3},
        {"interpolatedNormal", object->interpolatedNormalBuffer, 3},
        {"uv", object->uvBuffer, 2},
    };
    for (const auto& attribute : attributes) {
        SCOPED_TRACE(attribute.name);
        const GLint location = glGetAttribLocation(object->program, attribute.name);
        ASSERT_GE(location, 0) << "the cel-shading vertex shader must take this input";
        GLint enabled = 0;
        GLint size = 0;
        GLint buffer = 0;
        glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(size, attribute.components);
        EXPECT_EQ(static_cast<GLuint>(buffer), attribute.buffer);
    }
    glBindVertexArray(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The light is sent once at init; moving the game's light later changes no object.
TEST_F(MeshObjectTest, LightIsSentOnceAtInit)
{
    auto object = makeStatic(makeBox("Box", glm::vec3(-1.0f), glm::vec3(1.0f)), testmeshes::solidTexture(255, 255, 255));
    object->init();
    GameState::getInstance()->lightPosition = glm::vec3(7.0f, 8.0f, 9.0f);
    object->update(0.1);
    object->render();

    std::array<float, 3> light{};
    glGetUniformfv(object->program, glGetUniformLocation(object->program, "lightPosition_worldSpace"), light.data());
    EXPECT_EQ(light, (std::array<float, 3>{0.0f, 4.0f, 0.0f}));
    EXPECT_EQ(object->lightPosition, glm::vec3(0.0f, 4.0f, 0.0f));
    GameState::getInstance()->lightPosition = glm::vec3(0.0f, 4.0f, 0.0f);
}

// Every object drawn with the same two shaders shares one linked program (the software renderer
// compiles each program on its first draw). The program must outlive the first of its objects to
// go, as a cube does when its seat is given up, go with the last, and each object must still draw
// with the light it took at its own init.
TEST_F(MeshObjectTest, ObjectsOfTheSameShadersShareOneProgramUntilTheLastGoes)
{
    const MeshInfo box = makeBox("Box", glm::vec3(-1.0f), glm::vec3(1.0f));
    const GLuint white = testmeshes::solidTexture(255, 255, 255);
    auto first = makeStatic(box, white);
    first->init();
    GameState::getInstance()->lightPosition = glm::vec3(7.0f, 8.0f, 9.0f);
    auto second = makeStatic(box, white);
    second->init();
    GameState::getInstance()->lightPosition = glm::vec3(0.0f, 4.0f, 0.0f);
    ASSERT_NE(first->program, 0u);
    EXPECT_EQ(second->program, first->program);

    const struct {
        StaticSceneObject* object;
        std::array<float, 3> light;
    } draws[] = {{first.get(), {0.0f, 4.0f, 0.0f}}, {second.get(), {7.0f, 8.0f, 9.0f}}, {first.get(), {0.0f, 4.0f, 0.0f}}};
    for (const auto& draw : draws) {
        SCOPED_TRACE(draw.light[0]);
        draw.object->update(0.1);
        draw.object->render();
        std::array<float, 3> light{};
        glGetUniformfv(draw.object->program, glGetUniformLocation(draw.object->program, "lightPosition_worldSpace"),
                       light.data());
        EXPECT_EQ(light, draw.light);
    }

    const GLuint program = first->program;
    first.reset();
    EXPECT_TRUE(glIsProgram(program));
    second->render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    second.reset();
    EXPECT_FALSE(glIsProgram(program));

    // A later object links the program anew.
    auto third = makeStatic(box, white);
    third->init();
    EXPECT_TRUE(glIsProgram(third->program));
}

// A program that cannot link must stop the game with the linker's reason, not draw nothing.
TEST_F(MeshObjectTest, LinkFailureIsFatalWithTheLog)
{
    // Compiles, but the function it calls is defined nowhere.
    const char* source = "#version 330\n"
                         "out vec4 fragColor;\n"
                         "vec4 shadeWithoutBody();\n"
                         "void main() { fragColor = shadeWithoutBody(); }\n";
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fragment, 1, &source, nullptr);
    glCompileShader(fragment);
    StaticSceneObject object(&camera, celShaders().vertex, fragment, makeBox("Box", glm::vec3(-1.0f), glm::vec3(1.0f)),
                             0, 0);
    EXPECT_FATAL(object.init(), "Failed to link shader program\n.*shadeWithoutBody");
}

// Without a current context OpenGL hands out no program.
TEST_F(MeshObjectTest, ProgramCreationFailureIsFatal)
{
    StaticSceneObject object(&camera, celShaders().vertex, celShaders().fragment,
                             makeBox("Box", glm::vec3(-1.0f), glm::vec3(1.0f)), 0, 0);
    EXPECT_FATAL(
        {
            glfwMakeContextCurrent(nullptr);
            object.init();
        },
        "Failed to create program! :\\(");
}

// The body sits where the mesh is placed, static, in the static group and findable from its
// contacts; the culling sphere is the shape's, moved with the piece.
TEST_F(MeshObjectTest, StaticBodyAndBoundingSphereFollowTheMeshPlacement)
{
    const glm::mat4 placement = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, -2.0f, 3.0f)),
                                            glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    auto object = makeStatic(makeBox("Slab", glm::vec3(0.0f), glm::vec3(4.0f, 2.0f, 2.0f), placement), 0);
    object->init();
    btRigidBody* body = object->rigidBody;
    ASSERT_NE(body, nullptr);

    EXPECT_TRUE(body->isStaticObject());
    EXPECT_EQ(body->getUserPointer(), static_cast<SceneObject*>(object.get()));
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, typeStatic);
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, 1);
    EXPECT_FLOAT_EQ(body->getFriction(), 0.5f);
    EXPECT_FLOAT_EQ(body->getRestitution(), 0.0f);
    EXPECT_EQ(body->getCollisionShape()->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);

    // Mesh point (4, 0, 0) lands at the translation plus the y-rotated x axis: (10, -2, -1).
    const btVector3 corner = body->getWorldTransform() * btVector3(4.0f, 0.0f, 0.0f);
    EXPECT_NEAR(corner.x(), 10.0f, 1e-5f);
    EXPECT_NEAR(corner.y(), -2.0f, 1e-5f);
    EXPECT_NEAR(corner.z(), -1.0f, 1e-5f);

    glm::vec3 centre(0.0f);
    float radius = 0.0f;
    object->getBoundingSphere(centre, radius);
    // The shape's own sphere: centre (2, 1, 1) of its box, half its diagonal sqrt(24) / 2.
    EXPECT_NEAR(centre.x, 12.0f, 0.1f);
    EXPECT_NEAR(centre.y, -1.0f, 0.1f);
    EXPECT_NEAR(centre.z, 4.0f, 0.1f);
    EXPECT_NEAR(radius, std::sqrt(24.0f) / 2.0f, 0.1f);
}

// init asks the class for its shape through the virtual slot: the laser emitter is a small box.
TEST_F(MeshObjectTest, SubclassGivesItsOwnCollisionShape)
{
    const testmeshes::CelShaders shaders = celShaders();
    Laser laser(&camera, shaders.vertex, shaders.fragment,
                makeBox("Laser1", glm::vec3(-0.3f), glm::vec3(0.3f), glm::translate(glm::mat4(1.0f), glm::vec3(1.0f))),
                0, testmeshes::rampTexture());
    laser.init();
    ASSERT_NE(laser.rigidBody, nullptr);
    const btCollisionShape* shape = laser.rigidBody->getCollisionShape();
    ASSERT_EQ(shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    EXPECT_NEAR(half.x(), 0.1f, 1e-5f);
    EXPECT_EQ(laser.rigidBody->getBroadphaseHandle()->m_collisionFilterGroup, typeStatic);
}

// What the cel shader makes of a lit face: the texture through the ramp's brightest band in the
// middle of the face, a dark line along the creases to its neighbours, and a shadow that takes
// away part of the light but never all of it. Without a shadow map everything is lit.
TEST_F(MeshObjectTest, DrawsTextureThroughTheRampWithContoursAndShadow)
{
    GameState* state = GameState::getInstance();
    const int width = state->width;
    const int height = state->height;
    // Light and eye both straight in front of the box's +z face.
    state->lightPosition = glm::vec3(0.0f, 0.0f, 10.0f);
    camera.view = glm::lookAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.projection = glm::perspective(glm::radians(45.0f), float(width) / float(height), 0.1f, 100.0f);
    auto box = makeStatic(makeBox("Box", glm::vec3(-1.0f), glm::vec3(1.0f)), testmeshes::solidTexture(200, 100, 40));
    box->init();
    box->update(0.0);
    state->lightPosition = glm::vec3(0.0f, 4.0f, 0.0f);

    // The face is 2 units wide at 4 units from the eye: 1 / (4 tan 22.5 deg) of the half height.
    const float faceHalf = 0.5f * height / (4.0f * std::tan(glm::radians(22.5f)));
    const auto pixelAt = [&](float facePart) {
        std::array<unsigned char, 3> pixel{};
        glReadPixels(static_cast<int>(width / 2 + facePart * faceHalf), height / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE,
                     pixel.data());
        return pixel;
    };

    // Depth textures that put every point of the box in the light, or all of it in shadow.
    const auto makeShadowMap = [](float depth) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const std::array<float, 16> depths = {depth, depth, depth, depth, depth, depth, depth, depth,
                                              depth, depth, depth, depth, depth, depth, depth, depth};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 4, 4, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    };
    const struct {
        const char* name;
        GLuint shadowTexture;
        float band;  // the ramp's band expected in the middle of the face
    } cases[] = {
        {"no shadow map yet", 0, 1.0f},
        {"shadow map with nothing in front", makeShadowMap(1.0f), 1.0f},
        {"shadow map with everything in front", makeShadowMap(0.0f), 0.6f},
    };
    const testsupport::SceneTarget target(width, height);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->shadowTexture = c.shadowTexture;
        glClearColor(0.2f, 0.3f, 0.8f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        box->render();
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        const auto middle = pixelAt(0.0f);
        EXPECT_NEAR(middle[0], 200 * c.band, 4);
        EXPECT_NEAR(middle[1], 100 * c.band, 4);
        EXPECT_NEAR(middle[2], 40 * c.band, 4);
        // Most of the way to the edge the face is still plain; right at the edge it is outlined.
        EXPECT_EQ(pixelAt(0.5f), middle);
        EXPECT_EQ(pixelAt(0.8f), middle);
        const auto crease = pixelAt(0.97f);
        EXPECT_LT(crease[0], 200 * c.band * 0.3f);
        const auto outside = pixelAt(1.3f);
        EXPECT_NEAR(outside[0], 51, 1);
        EXPECT_NEAR(outside[1], 77, 1);
        EXPECT_NEAR(outside[2], 204, 1);
    }
    state->shadowTexture = 0;
}

} // namespace
