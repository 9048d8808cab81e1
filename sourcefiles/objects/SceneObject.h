// The root of everything drawn in the level: the contract through which the scene creates,
// steps, draws and resets its objects, the shadow pass draws their depth, and the contact
// handling tells cubes from traps.
#pragma once

#include <glm/glm.hpp>

#include <string>

// Type codes; each is also the collision group under which the object's body joins the world.
constexpr int typeOrnament = 0;  // no role in the contact handling, no body
constexpr int typeCube = 1;      // player cube
constexpr int typeStatic = 2;    // static level piece
constexpr int typeTrap = 4;      // harmful trap

// Holds no data. Every rigid body's user pointer is its SceneObject.
class SceneObject {
public:
    virtual ~SceneObject();

    // Called once per frame while the game is not paused, after the camera's update; an object
    // refreshes its matrices here and moves if it moves. frameTime in seconds.
    virtual void update(double frameTime);

    // Draws the object into the bound framebuffer; called twice per frame (full-size and
    // quarter-size scene pass). Must not change the object's own state.
    virtual void render();

    // Called when a new round starts; puts the object back where init() left it for a round.
    virtual void reset();

    // Called once after construction with the GL context current and the physics world created:
    // program, light, matrices, buffers and (where the class has one) the rigid body.
    virtual void init();

    // Draws the object's depth into the shadow map's framebuffer with the depth program.
    virtual void renderDepth();

    // One of the type codes above. Base: typeOrnament.
    virtual int getType();

    // Base: "NoName".
    virtual std::string getName();

    // World-space bounding sphere for the frustum culling. Base: centre (0, 0, 0), radius 1.
    virtual void getBoundingSphere(glm::vec3& outCentre, float& outRadius);

    // The object's world placement. Base: an identity matrix that outlives the call.
    virtual glm::mat4* getModelMatrix();
};
