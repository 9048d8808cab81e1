// A player's cube: steering, falling out, damage, respawn and the way back into a round.
#include "Cube.h"

#include "GameLogic.h"
#include "GameState.h"
#include "GlobalSoundManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float cubeHalfExtent = 0.605f;
constexpr float cubeMass = 50.0f;
constexpr float cubeFriction = 1.15f;
constexpr float cubeRestitution = 1.55f;
constexpr float jumpSpeed = 10.0f;          // added to the upward speed by a jump
constexpr float fallDamage = 0.5f;          // health lost by one fall below the death height
constexpr float hitSoundPause = 0.2f;       // seconds between two "Hit" sounds of one cube
constexpr float outOfPlayShift = -20.0f;    // along z, where a cube that is out is put
// Radians per second a tipped cube turns upright at the end of party mode: from its corner (the
// largest tilt, 0.96 radians) in a third of a second.
constexpr float standUpSpeed = 3.0f;
constexpr float uprightTolerance = 1e-4f;   // radians of tilt left that count as upright

bool isActivePlayer(const Cube* cube)
{
    const auto& active = GameState::getInstance()->activePlayers;
    const auto entry = active.find(cube->name);
    return entry != active.end() && entry->second == cube;
}

} // namespace

Cube::Cube(Controller* controller, Camera* camera, GLuint vertexShader, GLuint fragmentShader, MeshInfo mesh,
           GLuint texture, GLuint texture1D, std::string name)
    : MeshObject(camera, vertexShader, fragmentShader, std::move(mesh), texture, texture1D),
      name(std::move(name)), controller(controller)
{
    GameState* state = GameState::getInstance();
    state->allPlayers[this->name] = this;
    state->activePlayers[this->name] = this;
}

Cube::~Cube()
{
    // The player maps must not keep pointing at a cube that is gone.
    GameState* state = GameState::getInstance();
    for (auto* players : {&state->allPlayers, &state->activePlayers}) {
        const auto entry = players->find(name);
        if (entry != players->end() && entry->second == this)
            players->erase(entry);
    }
    if (rigidBody) {
        // The world keeps a pointer to the body until it is removed.
        state->dynamicsWorld->removeRigidBody(rigidBody);
        delete rigidBody->getMotionState();
        delete rigidBody->getCollisionShape();
        delete rigidBody;
        rigidBody = nullptr;
    }
    delete[] startMatrix;
    delete controller;
}

void Cube::init()
{
    createProgram(true);
    uploadLight();
    model = mesh.modelMatrix;
    refreshMatrices();
    createBuffers();

    startMatrix = GameLogic::getInstance()->mat4ToFloat16(model);
    createRigidBody(new btBoxShape(btVector3(cubeHalfExtent, cubeHalfExtent, cubeHalfExtent)), cubeMass, typeCube,
                    GameState::getInstance()->cubeCollisionMask, cubeFriction, cubeRestitution);
    // Upright unless party mode lets it tumble.
    rigidBody->setAngularFactor(btVector3(0.0f, 1.0f, 0.0f));
}

void Cube::place(const btTransform& placement, const btVector3& velocity)
{
    rigidBody->setWorldTransform(placement);
    if (rigidBody->getMotionState())
        rigidBody->getMotionState()->setWorldTransform(placement);
    rigidBody->setLinearVelocity(velocity);
    float bodyMatrix[16];
    placement.getOpenGLMatrix(bodyMatrix);
    model = GameLogic::getInstance()->float16ToMat4(bodyMatrix);
    refreshMatrices();
}

void Cube::update(double frameTime)
{
    GameState* state = GameState::getInstance();
    // Never let the body sleep: a resting cube must still answer its keys at once.
    rigidBody->setActivationState(ACTIVE_TAG);

    if (isActivePlayer(this)) {
        if (hitSoundBlocked) {
            hitSoundTimer -= static_cast<float>(frameTime);
            if (hitSoundTimer < 0.0f) {
                hitSoundTimer = hitSoundPause;
                hitSoundBlocked = false;
            }
        }
        const float height = rigidBody->getWorldTransform().getOrigin().y();
        if (!falling && height < state->fallingHeight) {
            GlobalSoundManager::getInstance()->playSound("Falling");
            falling = true;
        }
        if (height < state->deathHeight) {
            if (!GameLogic::getInstance()->checkRoundOver())
                takeDamage(fallDamage);
            if (health > 0.0f)
                respawn();
            falling = false;
        }
    }

    // Steering sets the velocity directly; the clamp also cuts back speed gained in collisions.
    controller->update(frameTime);
    const glm::vec3 direction = controller->direction;
    const btVector3 velocity = rigidBody->getLinearVelocity();
    const float step = acceleration * static_cast<float>(frameTime);
    const float x = std::clamp(direction.x * step + velocity.x(), -maxSpeed, maxSpeed);
    float y = direction.y * step + velocity.y();
    if (!jumped)
        y = std::min(y, maxSpeed);
    const float z = std::clamp(direction.z * step + velocity.z(), -maxSpeed, maxSpeed);
    rigidBody->setLinearVelocity(btVector3(x, y, z));
    if (standingUp && !state->partyMode)
        standUpStep(static_cast<float>(frameTime));

    float bodyMatrix[16];
    rigidBody->getWorldTransform().getOpenGLMatrix(bodyMatrix);
    model = GameLogic::getInstance()->float16ToMat4(bodyMatrix);
    refreshMatrices();
}

void Cube::render()
{
    if (isActivePlayer(this))
        drawScene();
}

void Cube::renderDepth()
{
    drawDepth();
}

void Cube::reset()
{
    respawn();
    health = 1.0f;
    // A fall cut short by the new round must not silence the next one.
    falling = false;
    GameState::getInstance()->activePlayers[name] = this;
    rigidBody->setActivationState(ACTIVE_TAG);
    applyAngularFactor();
}

int Cube::getType()
{
    return typeCube;
}

std::string Cube::getName()
{
    return name;
}

void Cube::getBoundingSphere(glm::vec3& outCentre, float& outRadius)
{
    boundingSphereFromBody(outCentre, outRadius);
}

void Cube::respawn()
{
    btTransform start;
    start.setFromOpenGLMatrix(startMatrix);
    rigidBody->setWorldTransform(start);
    rigidBody->setLinearVelocity(rigidBody->getLinearVelocity() * 0.0f);
    rigidBody->setAngularVelocity(rigidBody->getAngularVelocity() * 0.000001f);
    // The contacts of the old place must not count at the new one: the contact pass of this
    // frame would still see them (trap damage, "Hit", "Muh"), and so would a pause.
    GameState* state = GameState::getInstance();
    state->dynamicsWorld->updateSingleAabb(rigidBody);
    state->broadphase->getOverlappingPairCache()->cleanProxyFromPairs(rigidBody->getBroadphaseHandle(),
                                                                      state->dispatcher);
    // Drawn at the start at once, also while paused, when no update refreshes the matrices.
    model = GameLogic::getInstance()->float16ToMat4(startMatrix);
    refreshMatrices();
}

void Cube::setStart(const glm::mat4& placement)
{
    delete[] startMatrix;
    startMatrix = GameLogic::getInstance()->mat4ToFloat16(placement);
}

btRigidBody* Cube::getRigidBody()
{
    return rigidBody;
}

void Cube::applyAngularFactor()
{
    const bool partyMode = GameState::getInstance()->partyMode;
    if (partyMode)
        rigidBody->setAngularFactor(btVector3(1.0f, 1.0f, 1.0f));
    else
        rigidBody->setAngularFactor(btVector3(0.0f, 1.0f, 0.0f));
    // Turning about y only, a cube left on an edge or a corner by its tumbling would stay there.
    standingUp = !partyMode;
}

void Cube::standUpStep(float frameTime)
{
    const btTransform& transform = rigidBody->getWorldTransform();
    const btMatrix3x3& basis = transform.getBasis();
    // The cube's own axis nearest to the vertical, pointing up.
    btVector3 up(0.0f, 1.0f, 0.0f);
    float nearest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const btVector3 column = basis.getColumn(axis);
        if (std::fabs(column.y()) > std::fabs(nearest)) {
            nearest = column.y();
            up = column;
        }
    }
    if (nearest < 0.0f)
        up = -up;
    const btVector3 worldUp(0.0f, 1.0f, 0.0f);
    const btVector3 turnAxis = up.cross(worldUp);
    const float tilt = std::atan2(turnAxis.length(), up.dot(worldUp));
    if (tilt <= uprightTolerance || turnAxis.length() <= 0.0f) {
        standingUp = false;
        return;
    }
    const float turn = std::min(tilt, standUpSpeed * frameTime);
    btTransform turned = transform;
    turned.setRotation(btQuaternion(turnAxis.normalized(), turn) * transform.getRotation());
    rigidBody->setWorldTransform(turned);
    // Whatever tumble was left goes; the turn about y is the cube's own.
    const btVector3 spin = rigidBody->getAngularVelocity();
    rigidBody->setAngularVelocity(btVector3(0.0f, spin.y(), 0.0f));
    if (turn >= tilt)
        standingUp = false;
}

void Cube::jump()
{
    jumped = true;
    const btVector3 velocity = rigidBody->getLinearVelocity();
    rigidBody->setLinearVelocity(btVector3(velocity.x(), velocity.y() + jumpSpeed, velocity.z()));
}

void Cube::takeDamage(float amount)
{
    GameLogic* logic = GameLogic::getInstance();
    if (isActivePlayer(this) && !logic->checkRoundOver()) {
        health = std::max(health - amount, 0.0f);
        if (health <= 0.0f) {
            // Out of the way of the round; the body stays in the world and is still simulated.
            rigidBody->translate(btVector3(0.0f, 0.0f, outOfPlayShift));
            // A body that was resting may be asleep: woken, it falls on instead of hanging in
            // the air where every player sees it.
            rigidBody->activate(true);
            float bodyMatrix[16];
            rigidBody->getWorldTransform().getOpenGLMatrix(bodyMatrix);
            model = logic->float16ToMat4(bodyMatrix);
            refreshMatrices();
            logic->playerOut(this);
        }
    }
    if (!hitSoundBlocked) {
        GlobalSoundManager::getInstance()->playSound("Hit");
        hitSoundBlocked = true;
    }
}
