// The level and world digests a replay is checked against.
#include "WorldDigest.h"

#include "Cube.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Seats.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

void Digest::add(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        value ^= bytes[i];
        value *= 1099511628211ull;
    }
}

void Digest::add(const std::string& text)
{
    add(static_cast<std::int64_t>(text.size()));
    add(text.data(), text.size());
}

std::uint64_t levelDigest(const std::string& cacheFolder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(cacheFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".txt")
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    Digest digest;
    std::vector<char> buffer(64 * 1024);
    for (const fs::path& file : files) {
        digest.add(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        std::int64_t size = 0;
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const std::streamsize got = in.gcount();
            digest.add(buffer.data(), static_cast<std::size_t>(got));
            size += got;
        }
        digest.add(size);
    }
    return digest.value;
}

std::uint64_t worldDigest()
{
    GameState* state = GameState::getInstance();
    Digest digest;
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
