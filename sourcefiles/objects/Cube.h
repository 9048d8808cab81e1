// A player's cube, steered by its controller's steering value.
#pragma once

#include "Controller.h"
#include "MeshObject.h"

#include <string>

// Steering, shared by every cube.
constexpr float acceleration = 20.0f;  // units per second squared per unit of direction
constexpr float maxSpeed = 10.0f;      // units per second along x and z (and upward until the first jump)

// A dynamic box of mass 50 that the player steers by setting its velocity; bounces, falls, takes
// damage from traps and drops out of the round at health 0. Registers itself in both player maps
// when constructed. Owns its controller and its rigid body.
class Cube : public MeshObject {
public:
    Cube(Controller* controller, Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh,
         GLuint texture, GLuint texture1D, std::string name);
    ~Cube() override;

    void update(double frameTime) override;
    void render() override;        // only while in the round
    void reset() override;         // back into the round at the start, full health, no fall under way
    void init() override;
    void renderDepth() override;   // always, in or out
    int getType() override;        // typeCube
    std::string getName() override;
    void getBoundingSphere(glm::vec3& outCentre, float& outRadius) override;

    // Back to the start placement, motion stopped, the contacts of the old place forgotten and
    // the matrices refreshed at once.
    virtual void respawn();
    virtual btRigidBody* getRigidBody();
    // Tumble freely in party mode, else turn about y only; a cube that party mode tipped over then
    // stands up again over the next frames (standingUp).
    virtual void applyAngularFactor();
    virtual void jump();                    // +10 upward speed; from then on no upward speed limit
    virtual void takeDamage(float amount);  // lose health; out of the round at 0
    // A new start placement (another arena's), taken at the next reset or respawn.
    void setStart(const glm::mat4& placement);
    // Puts the cube where another machine's world has it (a network client draws the host's):
    // body, velocity and picture at once, without any rule, sound or steering.
    void place(const btTransform& placement, const btVector3& velocity);

    std::string name;                 // player name, key in the player maps
    Controller* controller = nullptr; // owned
    float health = 1.0f;              // 1 full, 0 out
    int score = 0;                    // points over the whole run; changed only by the round rules
    bool hitSoundBlocked = false;     // the "Hit" sound may not play again yet
    float hitSoundTimer = 0.2f;       // seconds left of that block
    bool falling = false;             // "Falling" already played for this fall
    bool jumped = false;              // set by the first jump, never cleared
    float* startMatrix = nullptr;     // 16 floats, column-major: start and respawn placement
    bool standingUp = false;          // party mode ended: turning upright in place, frame by frame

private:
    // One frame of standing up: turns the body about its centre, by at most standUpSpeed, towards
    // the nearest upright placement (the face nearest below, turned to face down); the origin and
    // the turn about y stay. Ends standingUp once upright.
    void standUpStep(float frameTime);
};
