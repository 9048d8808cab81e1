// The world as a snapshot: taken from the host's world after a frame, and put into a client's
// world, cubes drawn between two snapshots.
#pragma once

#include "NetMessages.h"

#include <deque>
#include <string>
#include <vector>

class Cube;

// The host's world after this frame: cubes, round, traps, who steers. Frame, echo and host time
// are the sender's to fill.
SnapshotMessage captureWorld();

// The cube a fraction t (0..1) of the way from one snapshot's state to the next: position and
// velocity straight between them, rotation along the shorter arc. Health, score, whether it is in
// the round and who steers it are the later state's.
CubeState blendCube(const CubeState& from, const CubeState& to, float t);
// The cube moved on for seconds at its velocity (at most maxExtrapolation): a client's own cube
// is drawn at the newest snapshot, moved on to now.
CubeState extrapolateCube(const CubeState& state, double seconds);
constexpr double maxExtrapolation = 0.1;

// The snapshots a client received, oldest first, and the host's clock as the client sees it.
// Kept for the whole match: at most keptSnapshots snapshots; one older than the newest (by the
// host's frame) is dropped, since unreliable packets may arrive out of order.
class SnapshotBuffer {
public:
    static constexpr std::size_t keptSnapshots = 32;

    // A snapshot that arrived at the client's clock time arrival; false when it was older than the
    // newest and dropped.
    bool add(const SnapshotMessage& snapshot, double arrival);
    // The host's clock now, from the client's clock: the least delayed snapshot sets how far the
    // two clocks lie apart, so one late packet does not move the picture.
    double hostNow(double localNow) const;
    // Every cube at the host's time hostTime, between the two snapshots around it (the oldest or
    // newest state outside them). False while no snapshot has arrived.
    bool cubesAt(double hostTime, std::vector<CubeState>& outCubes) const;
    const SnapshotMessage* newest() const { return snapshots.empty() ? nullptr : &snapshots.back(); }

    std::deque<SnapshotMessage> snapshots;
    double clockOffset = 0.0;  // smallest arrival minus host time seen, seconds
    bool hasOffset = false;
};

// The lines a client prints when the host's round moved on from one snapshot to the next: "New
// Round", "Red is out", "Blue wins the round", "Blue wins the match", "Game is paused" and "Game
// continues", as the host printed them. Nothing for the first snapshot (previous null).
std::vector<std::string> roundStoryLines(const SnapshotMessage* previous, const SnapshotMessage& next);

// A client's world after a snapshot: the cube's body and picture at the state.
void placeCube(Cube* cube, const CubeState& state);
// The round as the snapshot has it: cubes in and out, health, scores, round clock, pause, party,
// the round's order and winner. Seats the snapshot names that this client has no cube
// for get one (and an empty one loses its own).
void applyRound(const SnapshotMessage& snapshot, const std::array<bool, netSeatCount>& ownSeats);
// The traps as the snapshot has them: each laser's beam, the fire. After the scenery's update,
// whose own clocks would otherwise switch them a little before or after the host's.
void applyTraps(const SnapshotMessage& snapshot);
