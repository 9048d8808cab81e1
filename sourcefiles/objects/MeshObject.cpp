// The drawing and physics protocol shared by every concrete scene object.
#include "MeshObject.h"

#include "AssetLoader.h"
#include "Camera.h"
#include "Fatal.h"
#include "GameLogic.h"
#include "GameState.h"

#include <glm/gtc/type_ptr.hpp>

#include <map>
#include <utility>

namespace {

// Uploads count floats into a new GL_ARRAY_BUFFER and returns its name.
GLuint createArrayBuffer(const float* data, std::size_t count)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(float)), data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return buffer;
}

// Points the named attribute of the program at a buffer of tightly packed floats. A name the
// program lacks is not checked: the calls then fail with an OpenGL error that the frame loop
// reports, and the object still draws.
void bindAttribute(GLuint program, const char* name, GLuint buffer, GLint components)
{
    const GLuint location = static_cast<GLuint>(glGetAttribLocation(program, name));
    glEnableVertexAttribArray(location);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void setMatrixUniform(GLuint program, const char* name, const glm::mat4& matrix)
{
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(matrix));
}

// One linked program for every object drawn with the same two shaders. A software renderer
// compiles each program's shaders to machine code on its first draw and keeps that code: one
// program for the whole level instead of one an object saves most of the first frame and
// megabytes of memory. The objects set every uniform that differs between them before each draw.
struct SharedProgram {
    GLuint program = 0;
    int users = 0;  // objects that hold it; the program is deleted with the last of them
};
std::map<std::pair<GLuint, GLuint>, SharedProgram>& sharedPrograms()
{
    static std::map<std::pair<GLuint, GLuint>, SharedProgram> programs;
    return programs;
}

} // namespace

MeshObject::MeshObject(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh, GLuint texture,
                       GLuint texture1D)
    : vertexShader(vertexShader),
      fragmentShader(fragmentShader),
      texture(texture),
      texture1D(texture1D),
      mesh(std::move(mesh)),
      camera(camera)
{
}

MeshObject::~MeshObject()
{
    // Nothing was made before init(); without it there may not even be a GL context.
    if (program == 0 && vertexArray == 0)
        return;
    const GLuint buffers[] = {positionBuffer, normalBuffer, interpolatedNormalBuffer, uvBuffer, indexBuffer};
    glDeleteBuffers(5, buffers);
    glDeleteVertexArrays(1, &vertexArray);
    releaseProgram();
}

std::string MeshObject::getName()
{
    return mesh.name;
}

glm::mat4* MeshObject::getModelMatrix()
{
    return &model;
}

void MeshObject::createProgram(bool isCube)
{
    SharedProgram& shared = sharedPrograms()[{vertexShader, fragmentShader}];
    // A program of another context (or none at all) is not one to draw with.
    if (shared.users > 0 && glIsProgram(shared.program) == GL_TRUE) {
        ++shared.users;
        program = shared.program;
        return;
    }
    const GLuint created = glCreateProgram();
    if (created == 0)
        fatalError(isCube ? "Failed to create gl program!" : "Failed to create program! :(");
    glAttachShader(created, vertexShader);
    glAttachShader(created, fragmentShader);
    // The cubes' output binding, for every user of the program: the cel-shading fragment shader
    // writes its only output, "fragColor", to location 0 either way.
    if (!linkShaders(created, vertexShader, fragmentShader, "fragColor"))
        failShaderLink(created, vertexShader, fragmentShader);
    shared.program = created;
    shared.users = 1;
    program = created;
}

void MeshObject::releaseProgram()
{
    if (program == 0)
        return;
    const auto found = sharedPrograms().find({vertexShader, fragmentShader});
    if (found != sharedPrograms().end() && found->second.program == program) {
        if (--found->second.users > 0) {
            program = 0;
            return;
        }
        sharedPrograms().erase(found);
    }
    glDeleteProgram(program);
    program = 0;
}

void MeshObject::uploadLight()
{
    glUseProgram(program);
    const GLint location = glGetUniformLocation(program, "lightPosition_worldSpace");
    lightPosition = GameState::getInstance()->lightPosition;
    glUniform3f(location, lightPosition.x, lightPosition.y, lightPosition.z);
    glUseProgram(0);
}

void MeshObject::refreshMatrices()
{
    view = camera->getView();
    projection = camera->getProjection();
    mvp = projection * view * model;
}

void MeshObject::createBuffers()
{
    const std::size_t n = mesh.vertexCount;
    positionBuffer = createArrayBuffer(mesh.positions, 3 * n);
    normalBuffer = createArrayBuffer(mesh.normals, 3 * n);
    interpolatedNormalBuffer = createArrayBuffer(mesh.interpolatedNormals, 3 * n);

    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indexCount * sizeof(std::uint32_t)),
                 mesh.indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // The vertex colours are not drawn: every object takes its colour from its texture.
    uvBuffer = createArrayBuffer(mesh.uvs, 2 * n);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    bindAttribute(program, "position", positionBuffer, 3);
    bindAttribute(program, "normal", normalBuffer, 3);
    bindAttribute(program, "interpolatedNormal", interpolatedNormalBuffer, 3);
    bindAttribute(program, "uv", uvBuffer, 2);
    // Bound while the vertex array is, so the array records it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    glBindVertexArray(0);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshObject::drawScene()
{
    const GameState* state = GameState::getInstance();
    glUseProgram(program);
    glBindVertexArray(vertexArray);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(glGetUniformLocation(program, "textureSampler"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, texture1D);
    glUniform1i(glGetUniformLocation(program, "texture1DSampler"), 1);
    // Unit 2 stays active afterwards.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, state->shadowTexture);
    glUniform1i(glGetUniformLocation(program, "shadowMap"), 2);

    // The program may be shared: this object's own copy of the light, taken in init.
    glUniform3f(glGetUniformLocation(program, "lightPosition_worldSpace"), lightPosition.x, lightPosition.y,
                lightPosition.z);
    setMatrixUniform(program, "MVP", mvp);
    setMatrixUniform(program, "V", view);
    setMatrixUniform(program, "M", model);
    setMatrixUniform(program, "depthBiasMVP", state->depthBiasVP * model);

    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_INT, nullptr);

    glBindVertexArray(0);
    glUseProgram(0);
}

void MeshObject::drawDepth()
{
    const GameState* state = GameState::getInstance();
    // The buffers are bound straight into the default vertex array; make sure no object's array
    // is still bound, or its recorded element buffer would be overwritten.
    glBindVertexArray(0);
    glUseProgram(state->depthProgram);
    setMatrixUniform(state->depthProgram, "depthMVP", state->depthVP * model);

    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_INT, nullptr);

    glDisableVertexAttribArray(0);
    glUseProgram(0);
}

void MeshObject::destroyRigidBody()
{
    if (!rigidBody)
        return;
    GameState::getInstance()->dynamicsWorld->removeRigidBody(rigidBody);
    btCollisionShape* shape = rigidBody->getCollisionShape();
    // The physics library keeps pointers to the mesh and the shape: both go after the body.
    auto* meshShape = dynamic_cast<btBvhTriangleMeshShape*>(shape);
    btStridingMeshInterface* triangles = meshShape ? meshShape->getMeshInterface() : nullptr;
    delete rigidBody->getMotionState();
    delete rigidBody;
    rigidBody = nullptr;
    delete shape;
    delete triangles;
}

btRigidBody* MeshObject::createRigidBody(btCollisionShape* shape, float mass, int group, int mask, float friction,
                                         float restitution)
{
    GameState* state = GameState::getInstance();
    float* startMatrix = GameLogic::getInstance()->mat4ToFloat16(model);
    btTransform start;
    start.setFromOpenGLMatrix(startMatrix);
    delete[] startMatrix;

    // Static pieces and traps have mass 0 and no inertia; a moving body takes its shape's.
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (mass != 0.0f)
        shape->calculateLocalInertia(mass, inertia);

    auto* motionState = new btDefaultMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, shape, inertia);
    info.m_friction = friction;
    info.m_restitution = restitution;
    rigidBody = new btRigidBody(info);
    // The contact handling finds the object of a touching body through this pointer.
    rigidBody->setUserPointer(static_cast<SceneObject*>(this));
    state->dynamicsWorld->addRigidBody(rigidBody, group, mask);
    return rigidBody;
}

void MeshObject::boundingSphereFromBody(glm::vec3& outCentre, float& outRadius)
{
    btVector3 centre;
    btScalar radius = 0.0f;
    rigidBody->getCollisionShape()->getBoundingSphere(centre, radius);
    outCentre = glm::vec3(centre.x(), centre.y(), centre.z()) + glm::vec3(model[3]);
    outRadius = radius;
}

btCollisionShape* MeshObject::createMeshShape() const
{
    if (mesh.indexCount < 3)
        fatalError("physics: mesh " + mesh.name + ": no triangles, expected at least one for its collision shape");
    return GameLogic::getInstance()->createTriangleMeshShape(static_cast<int>(mesh.indexCount), mesh.positions,
                                                             mesh.indices);
}
