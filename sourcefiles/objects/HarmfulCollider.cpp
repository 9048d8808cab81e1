// The body every trap shares: cubes pass through it, but its contacts are still reported.
#include "HarmfulCollider.h"

#include "GameState.h"

HarmfulCollider::~HarmfulCollider()
{
    destroyRigidBody();
}

void HarmfulCollider::createTrapBody(btCollisionShape* shape)
{
    GameState* state = GameState::getInstance();
    btRigidBody* body = createRigidBody(shape, 0.0f, typeTrap, state->harmfulCollisionMask);
    // Contacts are generated, but the solver never pushes a cube back from a trap.
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}
