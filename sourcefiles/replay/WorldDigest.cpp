// The level and world digests a replay is checked against.
#include "WorldDigest.h"

#include "Arena.h"
#include "Cube.h"
#include "GameLogic.h"
#include "GameState.h"
#include "MeshCache.h"
#include "MeshStorage.h"
#include "Seats.h"

#include <algorithm>
#include <vector>

// Sorting makes the result independent of the order levelMeshNames returns; a mesh missing from
// storage still adds its file name and an empty byte string of length 0.
std::uint64_t levelDigest(const MeshStorage& storage)
{
    std::vector<std::string> names = levelMeshNames();
    // Sorted by file name, not bare name, and the two orders can differ: "a" sorts before "a-b",
    // but "a-b.txt" sorts before "a.txt" because '-' comes before '.'.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return a + ".txt" < b + ".txt"; });
    Digest digest;
    for (const std::string& name : names) {
        digest.add(name + ".txt");
        const auto found = storage.meshes.find(name);
        // The game refuses a level without the mesh; a digest of it is still one of its own.
        const std::string bytes = found == storage.meshes.end() ? std::string() : meshInfoToProto(found->second).SerializeAsString();
        digest.add(bytes.data(), bytes.size());
        // The length after the bytes marks where one mesh's data ends and the next name begins.
        digest.add(static_cast<std::int64_t>(bytes.size()));
    }
    return digest.value;
}

// Covers the arena's name, the whole level digest of the given storage, then each piece's mesh,
// texture and serialized mesh in the arena's piece order.
std::uint64_t arenaDigest(const Arena& arena, const MeshStorage& storage)
{
    Digest digest;
    digest.add(arena.name);
    digest.add(static_cast<std::int64_t>(levelDigest(storage)));
    for (const ArenaPiece& piece : arena.pieces) {
        digest.add(piece.mesh);
        digest.add(piece.texture);
        const auto found = storage.meshes.find(piece.mesh);
        digest.add(found == storage.meshes.end() ? std::string() : meshInfoToProto(found->second).SerializeAsString());
    }
    return digest.value;
}

// Cubes are taken in allPlayers' map order, by name, so the digest does not depend on the order
// they were created.
std::uint64_t worldDigest()
{
    GameState* state = GameState::getInstance();
    Digest digest;
    // Positions, rotations and velocities are narrowed to float first, so a change smaller than
    // float precision leaves the digest unchanged.
    auto addVector = [&](const btVector3& v) {
        digest.add(static_cast<float>(v.x()));
        digest.add(static_cast<float>(v.y()));
        digest.add(static_cast<float>(v.z()));
    };
    for (const auto& player : state->allPlayers) {
        Cube* cube = player.second;
        btRigidBody* body = cube->getRigidBody();
        const btTransform& placement = body->getWorldTransform();
        digest.add(player.first);
        addVector(placement.getOrigin());
        const btQuaternion rotation = placement.getRotation();
        digest.add(static_cast<float>(rotation.x()));
        digest.add(static_cast<float>(rotation.y()));
        digest.add(static_cast<float>(rotation.z()));
        digest.add(static_cast<float>(rotation.w()));
        addVector(body->getLinearVelocity());
        addVector(body->getAngularVelocity());
        digest.add(cube->health);
        digest.add(static_cast<std::int64_t>(cube->score));
    }
    // The count comes before the names, so the list's boundary stays apart from the round fields
    // that follow.
    digest.add(static_cast<std::int64_t>(state->activePlayers.size()));
    for (const auto& player : state->activePlayers)
        digest.add(player.first);
    GameLogic* logic = GameLogic::getInstance();
    digest.add(static_cast<std::int64_t>(logic->roundNumber));
    digest.add(logic->getRoundTime());
    // Who sits where decides more than steering: without a person the next round starts by itself.
    for (const SeatKind kind : Seats::getInstance()->kinds)
        digest.add(static_cast<std::int64_t>(kind));
    digest.add(static_cast<std::int64_t>(state->roundOver));
    digest.add(static_cast<std::int64_t>(state->paused));
    digest.add(static_cast<std::int64_t>(state->partyMode));
    return digest.value;
}
