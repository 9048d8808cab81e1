// An ornament that hangs on another scene object and turns about the parent's z axis.
#pragma once

#include "MeshObject.h"

// No rigid body. model is always the parent's model * localMatrix, so the scene updates a
// parent before its children.
class ChildSceneObject : public MeshObject {
public:
    ChildSceneObject(Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh, GLuint texture,
                     GLuint texture1D, SceneObject* parent);

    void update(double frameTime) override;  // turn, then follow the parent
    void reset() override;                   // follow the parent to its new place, no turn
    void render() override;
    void init() override;                    // program, light, matrices, buffers
    void renderDepth() override;
    int getType() override;                  // typeOrnament
    void getBoundingSphere(glm::vec3& outCentre, float& outRadius) override;  // radius 1 around model's origin

    SceneObject* parent = nullptr;          // not owned; outlives the child
    glm::mat4 localMatrix = glm::mat4(1.0f);  // placement relative to the parent; turns every frame
};
