// The world between snapshots on a client: cubes drawn between two of the host's states, late
// and repeated snapshots, and the round's story told from one snapshot to the next.
#include "WorldSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CubeState cubeAt(int seat, float x, float yTurn = 0.0f)
{
    CubeState cube;
    cube.seat = seat;
    cube.position = {x, 0.0f, 0.0f};
    // A turn of yTurn radians about y.
    cube.rotation = {0.0f, std::sin(yTurn / 2), 0.0f, std::cos(yTurn / 2)};
    cube.velocity = {10.0f, 0.0f, 0.0f};
    return cube;
}

SnapshotMessage snapshotAt(std::uint32_t frame, double hostTime, std::vector<CubeState> cubes)
{
    SnapshotMessage snapshot;
    snapshot.frame = frame;
    snapshot.hostTime = hostTime;
    snapshot.cubes = std::move(cubes);
    return snapshot;
}

} // namespace

TEST(WorldSnapshot, BlendsACubeBetweenTwoStates)
{
    const struct {
        const char* row;
        float t;
        float x;
        float turn;  // expected turn about y, radians
    } cases[] = {
        {"at the first", 0.0f, 0.0f, 0.0f},
        {"half way", 0.5f, 1.0f, 0.5f},
        {"at the second", 1.0f, 2.0f, 1.0f},
        {"beyond is held at the second", 3.0f, 2.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        CubeState later = cubeAt(0, 2.0f, 1.0f);
        later.health = 0.5f;
        const CubeState blended = blendCube(cubeAt(0, 0.0f, 0.0f), later, c.t);
        EXPECT_NEAR(blended.position[0], c.x, 1e-5f);
        EXPECT_NEAR(2.0f * std::atan2(blended.rotation[1], blended.rotation[3]), c.turn, 1e-2f);
        EXPECT_EQ(blended.health, 0.5f);
    }
}

// q and -q are one rotation: blending must not swing the cube the long way round.
TEST(WorldSnapshot, BlendsTheShorterWayRound)
{
    CubeState negated = cubeAt(0, 0.0f, 0.2f);
    for (float& value : negated.rotation)
        value = -value;
    const CubeState blended = blendCube(cubeAt(0, 0.0f, 0.0f), negated, 0.5f);
    const float sign = blended.rotation[3] < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(2.0f * std::atan2(sign * blended.rotation[1], sign * blended.rotation[3]), 0.1f, 1e-3f);
}

TEST(WorldSnapshot, OwnCubeMovesOnAtItsVelocityForAShortWhile)
{
    EXPECT_NEAR(extrapolateCube(cubeAt(0, 1.0f), 0.05).position[0], 1.5f, 1e-5f);
    EXPECT_NEAR(extrapolateCube(cubeAt(0, 1.0f), 5.0).position[0], 1.0f + 10.0f * maxExtrapolation, 1e-5f);
    EXPECT_NEAR(extrapolateCube(cubeAt(0, 1.0f), -1.0).position[0], 1.0f, 1e-5f);
}

// Unreliable packets come late, twice or out of order: an older snapshot never replaces a newer.
TEST(SnapshotBuffer, DropsSnapshotsOlderThanTheNewest)
{
    SnapshotBuffer buffer;
    EXPECT_TRUE(buffer.add(snapshotAt(5, 10.0, {cubeAt(0, 0.0f)}), 110.0));
    EXPECT_FALSE(buffer.add(snapshotAt(4, 9.95, {cubeAt(0, -1.0f)}), 110.1));
    EXPECT_FALSE(buffer.add(snapshotAt(5, 10.0, {cubeAt(0, -1.0f)}), 110.1));
    EXPECT_TRUE(buffer.add(snapshotAt(6, 10.05, {cubeAt(0, 1.0f)}), 110.2));
    ASSERT_NE(buffer.newest(), nullptr);
    EXPECT_EQ(buffer.newest()->frame, 6u);
    EXPECT_EQ(buffer.snapshots.size(), 2u);
    for (std::uint32_t frame = 7; frame < 100; ++frame)
        buffer.add(snapshotAt(frame, 10.0 + frame * 0.05, {}), 111.0 + frame);
    EXPECT_EQ(buffer.snapshots.size(), SnapshotBuffer::keptSnapshots);
}

// The least delayed snapshot sets the clocks apart; a late one does not move the picture.
TEST(SnapshotBuffer, DrawsBetweenTheTwoSnapshotsAroundATime)
{
    SnapshotBuffer buffer;
    std::vector<CubeState> cubes;
    EXPECT_FALSE(buffer.cubesAt(10.0, cubes));
    buffer.add(snapshotAt(1, 10.0, {cubeAt(0, 0.0f), cubeAt(1, 5.0f)}), 100.02);
    buffer.add(snapshotAt(2, 10.05, {cubeAt(0, 1.0f), cubeAt(1, 5.0f)}), 100.07);
    buffer.add(snapshotAt(3, 10.10, {cubeAt(0, 2.0f)}), 100.30);  // late by a quarter second
    EXPECT_NEAR(buffer.hostNow(100.12), 10.10, 1e-9);

    const struct {
        const char* row;
        double hostTime;
        float blueX;
        std::size_t count;
    } cases[] = {
        {"before the oldest", 9.0, 0.0f, 2},
        {"between the first two", 10.025, 0.5f, 2},
        {"between the last two", 10.075, 1.5f, 1},
        {"after the newest", 11.0, 2.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(buffer.cubesAt(c.hostTime, cubes));
        ASSERT_EQ(cubes.size(), c.count);
        EXPECT_NEAR(cubes[0].position[0], c.blueX, 1e-4f);
    }
}

// The client tells the round as the host did, once, from whatever snapshots reach it.
TEST(RoundStory, TellsTheRoundFromOneSnapshotToTheNext)
{
    SnapshotMessage playing;
    playing.roundNumber = 2;
    SnapshotMessage oneOut = playing;
    oneOut.roundOrder = {1};
    SnapshotMessage won = playing;
    won.roundOrder = {1, 3, 0};
    won.roundOver = true;
    SnapshotMessage matchWon = won;
    matchWon.matchOver = true;
    matchWon.matchWinner = 0;
    SnapshotMessage next;
    next.roundNumber = 3;
    SnapshotMessage paused = playing;
    paused.paused = true;

    const struct {
        const char* row;
        const SnapshotMessage* previous;
        const SnapshotMessage& next;
        std::vector<std::string> lines;
    } cases[] = {
        {"the first snapshot tells nothing", nullptr, won, {}},
        {"nothing new", &playing, playing, {}},
        {"one out", &playing, oneOut, {"Red is out"}},
        {"the rest and the winner in one", &oneOut, won, {"Yellow is out", "Blue wins the round"}},
        {"the winner of the match", &oneOut, matchWon, {"Yellow is out", "Blue wins the round", "Blue wins the match"}},
        {"the match told once", &matchWon, matchWon, {}},
        {"a new round", &won, next, {"New Round"}},
        {"a new round with an out already", &won, [&] { SnapshotMessage s = next; s.roundOrder = {2}; return s; }(),
         {"New Round", "Green is out"}},
        {"paused", &playing, paused, {"Game is paused"}},
        {"continued", &paused, playing, {"Game continues"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(roundStoryLines(c.previous, c.next), c.lines);
    }
}
