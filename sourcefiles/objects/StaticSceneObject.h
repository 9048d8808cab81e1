// A level piece that never moves: drawn, and a static body shaped like its own mesh.
#pragma once

#include "MeshObject.h"

class StaticSceneObject : public MeshObject {
public:
    using MeshObject::MeshObject;
    // Takes the body out of the world and frees it with its motion state and shape, so no
    // dangling user pointer is left behind: a level rebuilt for another arena drops its pieces.
    ~StaticSceneObject() override;

    void update(double frameTime) override;  // view, projection, mvp
    void render() override;
    void init() override;                    // program, light, matrices, buffers, body
    void renderDepth() override;
    int getType() override;                  // typeStatic
    void getBoundingSphere(glm::vec3& outCentre, float& outRadius) override;

    // The body's shape; by default the triangle mesh of the object's own mesh. Called by init.
    virtual btCollisionShape* createCollisionShape();
};
