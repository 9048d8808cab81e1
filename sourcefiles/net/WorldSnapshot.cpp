// The world as a snapshot: taken on the host, drawn on a client.
#include "WorldSnapshot.h"

#include "Cube.h"
#include "FlameThrower.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Laser.h"
#include "Laserbeam.h"
#include "ParticleSystem.h"
#include "Platform.h"
#include "Scene.h"
#include "Seats.h"

#include <algorithm>
#include <cmath>

namespace {

// Collects every Laser among the scene's objects, in scene order. Beams are sent and applied by
// index into this list, so that order decides which laser each beam flag belongs to.
std::vector<Laser*> levelLasers()
{
    std::vector<Laser*> lasers;
    for (SceneObject* object : Scene::getInstance()->objects) {
        if (auto* laser = dynamic_cast<Laser*>(object))
            lasers.push_back(laser);
    }
    return lasers;
}

// A remote seat counts as netPerson whatever its kind. Otherwise a computer seat gives computer,
// and any other kind gives hostPerson.
SteeredBy steererOf(int seat)
{
    const Seats* seats = Seats::getInstance();
    if (seats->remote[static_cast<std::size_t>(seat)])
        return SteeredBy::netPerson;
    return seats->kinds[static_cast<std::size_t>(seat)] == SeatKind::computer ? SteeredBy::computer : SteeredBy::hostPerson;
}

// Quaternions arrive as x, y, z, w, the order captureWorld writes them. For example, a = (0,0,0,1)
// and b = (0,0,0,-1) give dot -1. b is flipped to (0,0,0,1), so the blend stays at identity
// instead of passing through zero length.
std::array<float, 4> blendRotation(const std::array<float, 4>& a, std::array<float, 4> b, float t)
{
    float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same turn: go the shorter way.
    if (dot < 0.0f) {
        for (float& value : b)
            value = -value;
        dot = -dot;
    }
    std::array<float, 4> out{};
    float length = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = a[i] + (b[i] - a[i]) * t;
        length += out[i] * out[i];
    }
    // Normalised straight blending: within a twentieth of a second a cube turns little, and the
    // difference from the exact arc is far below a pixel.
    if (length <= 0.0f)
        return b;
    length = std::sqrt(length);
    for (float& value : out)
        value /= length;
    return out;
}

} // namespace

SnapshotMessage captureWorld()
{
    const GameState* state = GameState::getInstance();
    GameLogic* logic = GameLogic::getInstance();
    SnapshotMessage snapshot;
    // A negative round number is sent as 0 rather than wrapping in the unsigned cast.
    snapshot.roundNumber = static_cast<std::uint32_t>(std::max(0, logic->roundNumber));
    snapshot.roundTime = logic->getRoundTime();
    snapshot.roundOver = state->roundOver;
    snapshot.paused = state->paused;
    snapshot.partyMode = state->partyMode;
    snapshot.matchOver = state->matchOver;
    snapshot.spin = state->spinFactor;
    // Names with no seat are dropped, and a seat already listed keeps its first place, so each
    // seat appears at most once.
    for (const std::string& name : logic->roundOrder) {
        const int seat = seatIndex(name);
        if (seat >= 0 && std::find(snapshot.roundOrder.begin(), snapshot.roundOrder.end(), seat) == snapshot.roundOrder.end())
            snapshot.roundOrder.push_back(seat);
    }
    snapshot.matchWinner = state->matchOver ? seatIndex(logic->matchWinner) : -1;
    // A match over whose winner has no seat is sent as not over, so a client never shows a
    // finished match without a winner.
    if (snapshot.matchWinner < 0)
        snapshot.matchOver = false;
    for (const auto& [name, cube] : state->allPlayers) {
        const int seat = seatIndex(name);
        if (seat < 0)
            continue;
        CubeState cubeState;
        cubeState.seat = seat;
        const btTransform& placement = cube->getRigidBody()->getWorldTransform();
        const btVector3& origin = placement.getOrigin();
        const btQuaternion rotation = placement.getRotation();
        const btVector3& velocity = cube->getRigidBody()->getLinearVelocity();
        cubeState.position = {static_cast<float>(origin.x()), static_cast<float>(origin.y()), static_cast<float>(origin.z())};
        cubeState.rotation = {static_cast<float>(rotation.x()), static_cast<float>(rotation.y()),
                              static_cast<float>(rotation.z()), static_cast<float>(rotation.w())};
        cubeState.velocity = {static_cast<float>(velocity.x()), static_cast<float>(velocity.y()), static_cast<float>(velocity.z())};
        cubeState.health = std::clamp(cube->health, 0.0f, 1.0f);
        cubeState.score = cube->score;
        const auto active = state->activePlayers.find(name);
        // In the round only when the active entry under this name is this very cube, not just any
        // cube with the name.
        cubeState.inRound = active != state->activePlayers.end() && active->second == cube;
        cubeState.steeredBy = steererOf(seat);
        snapshot.cubes.push_back(cubeState);
    }
    // Lasers past maxNetLasers are not sent, and applyTraps leaves them as they are.
    for (const Laser* laser : levelLasers()) {
        if (snapshot.laserBeams.size() < maxNetLasers)
            snapshot.laserBeams.push_back(laser->beamOn);
    }
    const FlameThrower* flame = Scene::getInstance()->flameThrower;
    snapshot.fire = flame && flame->active;
    return snapshot;
}

CubeState blendCube(const CubeState& from, const CubeState& to, float t)
{
    // Clamping keeps blending from extrapolating past either state. For example, x of 2 and 4 at t
    // = 0.25 gives 2.5.
    t = std::clamp(t, 0.0f, 1.0f);
    CubeState out = to;
    for (std::size_t i = 0; i < 3; ++i) {
        out.position[i] = from.position[i] + (to.position[i] - from.position[i]) * t;
        out.velocity[i] = from.velocity[i] + (to.velocity[i] - from.velocity[i]) * t;
    }
    out.rotation = blendRotation(from.rotation, to.rotation, t);
    return out;
}

CubeState extrapolateCube(const CubeState& state, double seconds)
{
    // Negative time leaves the position alone. For example, velocity 5 for 0.3 s is cut to 0.1 s,
    // which moves the cube 0.5. The velocity itself is not changed.
    const float ahead = static_cast<float>(std::clamp(seconds, 0.0, maxExtrapolation));
    CubeState out = state;
    for (std::size_t i = 0; i < 3; ++i)
        out.position[i] += state.velocity[i] * ahead;
    return out;
}

bool SnapshotBuffer::add(const SnapshotMessage& snapshot, double arrival)
{
    // The frame must be strictly newer than the newest kept one, so duplicates are refused as well
    // as late packets. A refused snapshot does not touch the clock offset.
    if (!snapshots.empty() && snapshot.frame <= snapshots.back().frame)
        return false;
    const double offset = arrival - snapshot.hostTime;
    // Keeps the smallest delay seen. For example, host 10.0 arriving at 10.05 gives 0.05. Then
    // host 10.1 arriving at 10.20 gives 0.10, and 0.05 is kept.
    if (!hasOffset || offset < clockOffset)
        clockOffset = offset;
    hasOffset = true;
    snapshots.push_back(snapshot);
    while (snapshots.size() > keptSnapshots)
        snapshots.pop_front();
    return true;
}

double SnapshotBuffer::hostNow(double localNow) const
{
    // For example, local 12.05 with offset 0.05 gives host time 12.0.
    return localNow - clockOffset;
}

bool SnapshotBuffer::cubesAt(double hostTime, std::vector<CubeState>& outCubes) const
{
    outCubes.clear();
    if (snapshots.empty())
        return false;
    const SnapshotMessage* before = &snapshots.front();
    const SnapshotMessage* after = &snapshots.front();
    // after becomes the first snapshot at or past hostTime, and before the last one ahead of it.
    // When hostTime is older than all of them, both are the oldest; when it is newer than all,
    // both end as the newest. In either case span is 0 and t is 1.
    for (const SnapshotMessage& snapshot : snapshots) {
        after = &snapshot;
        if (snapshot.hostTime >= hostTime)
            break;
        before = &snapshot;
    }
    const double span = after->hostTime - before->hostTime;
    // For example, snapshots at 1.0 and 1.1 with hostTime 1.025 give t = 0.25.
    const float t = span > 0.0 ? static_cast<float>((hostTime - before->hostTime) / span) : 1.0f;
    // A cube only in the later snapshot is used as it stands. A cube only in the earlier one is
    // left out.
    for (const CubeState& late : after->cubes) {
        const auto early = std::find_if(before->cubes.begin(), before->cubes.end(),
                                        [&late](const CubeState& cube) { return cube.seat == late.seat; });
        outCubes.push_back(early == before->cubes.end() ? late : blendCube(*early, late, t));
    }
    return true;
}

std::vector<std::string> roundStoryLines(const SnapshotMessage* previous, const SnapshotMessage& next)
{
    std::vector<std::string> lines;
    if (!previous)
        return lines;
    if (next.roundNumber != previous->roundNumber)
        lines.push_back("New Round");
    const bool sameRound = next.roundNumber == previous->roundNumber;
    // A new round reports its whole order. Within a round, only entries beyond the previous list's
    // length are new. For example, [2] followed by [2,0] reports seat 0 as out.
    const std::size_t known = sameRound ? std::min(previous->roundOrder.size(), next.roundOrder.size()) : 0;
    for (std::size_t i = known; i < next.roundOrder.size(); ++i) {
        const std::string name = seatNames[next.roundOrder[i]];
        // Once the round is over, its last listed seat is the winner.
        const bool winner = next.roundOver && i + 1 == next.roundOrder.size();
        lines.push_back(name + (winner ? " wins the round" : " is out"));
    }
    // The match line is printed once: it is skipped when the previous snapshot of the same round
    // already had the match over.
    if (next.matchOver && !(sameRound && previous->matchOver) && next.matchWinner >= 0)
        lines.push_back(std::string(seatNames[next.matchWinner]) + " wins the match");
    if (next.paused != previous->paused)
        lines.push_back(next.paused ? "Game is paused" : "Game continues");
    return lines;
}

void placeCube(Cube* cube, const CubeState& state)
{
    btTransform placement;
    placement.setOrigin(btVector3(state.position[0], state.position[1], state.position[2]));
    // Same x, y, z, w order as captureWorld.
    placement.setRotation(btQuaternion(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]));
    cube->place(placement, btVector3(state.velocity[0], state.velocity[1], state.velocity[2]));
}

void applyRound(const SnapshotMessage& snapshot, const std::array<bool, netSeatCount>& ownSeats)
{
    GameState* state = GameState::getInstance();
    GameLogic* logic = GameLogic::getInstance();
    Seats* seats = Seats::getInstance();

    // Who sits where, as the host has it; this machine's own seats stay its own.
    SeatKinds kinds = seats->kinds;
    // Every seat that is not this machine's is emptied first and then refilled from the snapshot's
    // cubes, so a seat the host no longer sends becomes empty.
    for (int seat = 0; seat < seatCount; ++seat) {
        if (!ownSeats[static_cast<std::size_t>(seat)])
            kinds[static_cast<std::size_t>(seat)] = SeatKind::empty;
    }
    for (const CubeState& cube : snapshot.cubes) {
        const auto seat = static_cast<std::size_t>(cube.seat);
        if (ownSeats[seat])
            continue;
        kinds[seat] = cube.steeredBy == SteeredBy::computer ? SeatKind::computer : SeatKind::person;
        // Any person, host or net, steers from another machine as seen from this client.
        seats->remote[seat] = cube.steeredBy != SteeredBy::computer;
    }
    const bool seatsChanged = kinds != seats->kinds;
    seats->kinds = kinds;
    // Cubes are reseated only on a change, not on every snapshot.
    if (seatsChanged)
        Scene::getInstance()->seatCubes();

    state->roundOver = snapshot.roundOver;
    state->matchOver = snapshot.matchOver;
    state->paused = snapshot.paused;
    state->partyMode = snapshot.partyMode;
    state->spinFactor = snapshot.spin;
    // Capped at 2^30 so the unsigned number fits in an int.
    logic->roundNumber = static_cast<int>(std::min<std::uint32_t>(snapshot.roundNumber, 1u << 30));
    // The traps' clocks and the head-up display read the host's round time.
    logic->roundStartTime = readClock() - snapshot.roundTime;
    logic->roundOrder.clear();
    for (const int seat : snapshot.roundOrder)
        logic->roundOrder.push_back(seatNames[seat]);
    logic->matchWinner = snapshot.matchWinner >= 0 ? seatNames[snapshot.matchWinner] : "";

    for (const CubeState& cubeState : snapshot.cubes) {
        // Snapshot cubes with no local cube of that name are skipped.
        const auto found = state->allPlayers.find(seatNames[cubeState.seat]);
        if (found == state->allPlayers.end())
            continue;
        Cube* cube = found->second;
        cube->health = cubeState.health;
        cube->score = cubeState.score;
        if (cubeState.inRound)
            state->activePlayers[cube->name] = cube;
        else
            state->activePlayers.erase(cube->name);
    }
}

void applyTraps(const SnapshotMessage& snapshot)
{
    const std::vector<Laser*> lasers = levelLasers();
    // Beams pair with lasers by index. Surplus lasers or flags on either side are left alone. The
    // beam and particle pictures are switched only where they exist.
    for (std::size_t i = 0; i < lasers.size() && i < snapshot.laserBeams.size(); ++i) {
        lasers[i]->beamOn = snapshot.laserBeams[i];
        if (lasers[i]->beam)
            lasers[i]->beam->setActive(snapshot.laserBeams[i]);
    }
    if (FlameThrower* flame = Scene::getInstance()->flameThrower) {
        flame->active = snapshot.fire;
        if (flame->particles)
            flame->particles->active = snapshot.fire;
    }
}
