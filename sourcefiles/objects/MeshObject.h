// The drawing and physics protocol shared by every concrete scene object: one mesh drawn with
// its own cel-shading program, two textures and the shadow map, and optionally one rigid body.
#pragma once

#include "Gl.h"
#include "MeshInfo.h"
#include "SceneObject.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include <string>

class Camera;

// Owns its four vertex buffers, its index buffer and its vertex array (deleted by the destructor)
// and a share of the program linked from its two shaders, which every object made from the same
// two shaders draws with (deleted with the last of them). The shaders, textures and camera belong
// to the scene.
class MeshObject : public SceneObject {
public:
    // Does no OpenGL and no physics work; init() does.
    MeshObject(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh, GLuint texture, GLuint texture1D);
    ~MeshObject() override;

    std::string getName() override;          // the mesh's name
    glm::mat4* getModelMatrix() override;    // &model

    // render state
    GLuint program = 0;                 // linked in init from the two shaders, or shared with an
                                        // object that linked the same two; uniforms set per draw
    GLuint vertexShader = 0;            // not owned
    GLuint fragmentShader = 0;          // not owned
    GLuint texture = 0;                 // 2D texture on unit 0; not owned
    GLuint texture1D = 0;               // cel-shading ramp on unit 1; not owned
    GLuint positionBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint interpolatedNormalBuffer = 0;
    GLuint uvBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint vertexArray = 0;
    MeshInfo mesh;                      // own copy; arrays shared with the mesh storage, read only
    btRigidBody* rigidBody = nullptr;   // null for objects without a body (ornaments)
    Camera* camera = nullptr;           // not owned; source of view and projection
    glm::mat4 mvp = glm::mat4(1.0f);    // projection * view * model
    glm::vec3 lightPosition = glm::vec3(0.0f);  // copy of the game's light, taken in init
    glm::mat4 model = glm::mat4(1.0f);  // world placement
    glm::mat4 view = glm::mat4(1.0f);   // copy of the camera's view
    glm::mat4 projection = glm::mat4(1.0f);  // copy of the camera's projection

protected:
    // init, step 1: take the program of the two shaders, creating, attaching and linking it (with
    // fragment output 0 bound to "fragColor") when no living object holds it yet; fatal on
    // failure. A cube prints "Failed to create gl program!" instead of "Failed to create
    // program! :(".
    void createProgram(bool isCube = false);
    // init, step 2: send the light position once.
    void uploadLight();
    // view and projection from the camera, then mvp = projection * view * model.
    void refreshMatrices();
    // init, step 4: upload the mesh once and record the vertex array.
    void createBuffers();
    // The scene draw and the depth draw of the mesh.
    void drawScene();
    void drawDepth();
    // Gives up this object's share of the program; the last one deletes it.
    void releaseProgram();
    // The last step of init for objects with a body: start transform from model, default motion
    // state, user pointer = this, added to the world with the given group and mask.
    // Returns the body (also stored in rigidBody).
    btRigidBody* createRigidBody(btCollisionShape* shape, float mass, int group, int mask,
                                 float friction = 0.5f, float restitution = 0.0f);
    // Takes the body out of the world and frees it with its motion state and its shape (a
    // triangle-mesh shape with its triangles); a no-op without a body. For the objects a level
    // rebuilt between rounds drops: nothing of theirs stays in the world.
    void destroyRigidBody();
    // A triangle-mesh collision shape of the object's own mesh. A mesh without a single triangle
    // cannot give one (the physics library would crash building its tree): that ends the game.
    btCollisionShape* createMeshShape() const;
    // The bounding sphere of the body's shape, moved by model's translation.
    void boundingSphereFromBody(glm::vec3& outCentre, float& outRadius);
};
