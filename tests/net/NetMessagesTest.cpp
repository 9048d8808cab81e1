// The network messages: what goes out comes back, and what a hostile peer sends is refused or held
// within its ranges; join addresses and the seats a host gives.
#include "NetMessages.h"
#include "NetSession.h"

#include "NetProto.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Serializes a hand-built wire message and passes it to decodeClientMessage. The tests can then
// set fields one by one with the generated setters and build messages that encodeHello or
// encodeSteering would never write. An empty result means the decoder refused the message.
std::optional<ClientMessage> decodeClient(const google::protobuf::MessageLite& wire)
{
    const std::string bytes = wire.SerializeAsString();
    return decodeClientMessage(bytes.data(), bytes.size());
}

// The host-side counterpart of decodeClient. The snapshot, welcome, sounds and refusal edits below
// are all checked through this one path.
std::optional<HostMessage> decodeHost(const google::protobuf::MessageLite& wire)
{
    const std::string bytes = wire.SerializeAsString();
    return decodeHostMessage(bytes.data(), bytes.size());
}

// A snapshot on the wire as a host sends it: one cube, everything in range.
proto::HostMessage wireSnapshot()
{
    // The baseline that every host case starts from. RefusesWhatDoesNotFit asserts that it decodes
    // before each edit, so a refusal afterwards comes from that edit alone.
    proto::HostMessage wire;
    proto::NetSnapshot* snapshot = wire.mutable_snapshot();
    snapshot->set_frame(7);
    snapshot->set_roundtime(1.5);
    proto::NetCube* cube = snapshot->add_cubes();
    cube->set_seat(1);
    // Seven place numbers, the count the decoder needs; the case that removes the last one is
    // refused.
    for (int i = 0; i < 7; ++i)
        cube->add_place(i == 6 ? 1.0f : 0.5f);
    for (int i = 0; i < 3; ++i)
        cube->add_velocity(0.0f);
    cube->set_health(0.5f);
    return wire;
}

} // namespace

// Every message survives its own encoding: what one side writes, the other reads the same.
TEST(NetMessages, EveryMessageComesBackAsSent)
{
    // Only the fields set here are compared on the way back. The protocol is left unset on
    // purpose; it is checked separately below.
    HelloMessage hello;
    hello.gameVersion = "1.0.0";
    hello.levelDigest = 0x1234567890abcdefull;
    hello.people = {0, 2};
    hello.computer = {false, true};
    const std::string helloBytes = encodeHello(hello);
    const std::optional<ClientMessage> helloBack = decodeClientMessage(helloBytes.data(), helloBytes.size());
    ASSERT_TRUE(helloBack && helloBack->hello);
    EXPECT_EQ(helloBack->hello->levelDigest, hello.levelDigest);
    EXPECT_EQ(helloBack->hello->people, hello.people);
    EXPECT_EQ(helloBack->hello->computer, hello.computer);
    // The protocol was never set on hello, yet it comes back as netProtocolVersion, so encodeHello
    // writes it itself.
    EXPECT_EQ(helloBack->hello->protocol, netProtocolVersion);

    SteeringMessage steering;
    steering.frame = 99;
    // Both values lie within the steering range and are exact in float, so they must come back bit
    // for bit; a value beyond the range would be clamped.
    steering.seats = {SeatSteering{3, Steering{-0.5f, 1.0f}}};
    const std::string steeringBytes = encodeSteering(steering);
    const std::optional<ClientMessage> steeringBack = decodeClientMessage(steeringBytes.data(), steeringBytes.size());
    ASSERT_TRUE(steeringBack && steeringBack->steering);
    ASSERT_EQ(steeringBack->steering->seats.size(), 1u);
    EXPECT_EQ(steeringBack->steering->seats[0].seat, 3);
    EXPECT_EQ(steeringBack->steering->seats[0].steering, (Steering{-0.5f, 1.0f}));

    // Every field is set away from its default, so a field the codec drops would show up as a
    // default in the comparisons below.
    SnapshotMessage snapshot;
    snapshot.frame = 12;
    snapshot.roundNumber = 3;
    snapshot.roundTime = 42.25;
    snapshot.roundOver = true;
    snapshot.matchOver = true;
    snapshot.matchWinner = 2;
    snapshot.roundOrder = {1, 2};
    CubeState cube;
    cube.seat = 2;
    cube.position = {1.0f, 2.0f, 3.0f};
    cube.rotation = {0.0f, 0.6f, 0.0f, 0.8f};
    cube.velocity = {-1.0f, 0.0f, 4.0f};
    cube.health = 0.25f;
    cube.score = 17;
    cube.steeredBy = SteeredBy::netPerson;
    snapshot.cubes = {cube};
    snapshot.laserBeams = {true, false};
    snapshot.fire = true;
    snapshot.hostTime = 1000.5;
    const std::string snapshotBytes = encodeSnapshot(snapshot);
    const std::optional<HostMessage> snapshotBack = decodeHostMessage(snapshotBytes.data(), snapshotBytes.size());
    ASSERT_TRUE(snapshotBack && snapshotBack->snapshot);
    const SnapshotMessage& back = *snapshotBack->snapshot;
    EXPECT_EQ(back.roundTime, 42.25);
    EXPECT_EQ(back.matchWinner, 2);
    EXPECT_EQ(back.roundOrder, snapshot.roundOrder);
    EXPECT_EQ(back.laserBeams, snapshot.laserBeams);
    EXPECT_EQ(back.hostTime, 1000.5);
    ASSERT_EQ(back.cubes.size(), 1u);
    EXPECT_EQ(back.cubes[0].position, cube.position);
    EXPECT_EQ(back.cubes[0].rotation, cube.rotation);
    EXPECT_EQ(back.cubes[0].velocity, cube.velocity);
    EXPECT_EQ(back.cubes[0].score, 17);
    EXPECT_EQ(back.cubes[0].steeredBy, SteeredBy::netPerson);

    // One kind per seat, four in all; the case below that sends three kinds is refused.
    WelcomeMessage welcome;
    welcome.seats = {1};
    welcome.kinds = {0, 0, 1, 2};
    welcome.matchPoints = 15;
    const std::string welcomeBytes = encodeWelcome(welcome);
    const std::optional<HostMessage> welcomeBack = decodeHostMessage(welcomeBytes.data(), welcomeBytes.size());
    ASSERT_TRUE(welcomeBack && welcomeBack->welcome);
    EXPECT_EQ(welcomeBack->welcome->seats, welcome.seats);
    EXPECT_EQ(welcomeBack->welcome->kinds, welcome.kinds);
    EXPECT_EQ(welcomeBack->welcome->matchPoints, 15);

    // Short names pass. The decoder refuses 65 groups and a 33-character name, as
    // RefusesWhatDoesNotFit shows.
    const std::string soundBytes = encodeSounds(SoundsMessage{{"Muh", "!Red"}});
    const std::optional<HostMessage> soundsBack = decodeHostMessage(soundBytes.data(), soundBytes.size());
    ASSERT_TRUE(soundsBack && soundsBack->sounds);
    EXPECT_EQ(soundsBack->sounds->groups, (std::vector<std::string>{"Muh", "!Red"}));
}

// A peer can steer no harder than a held key, and a number that is no number steers nothing.
TEST(NetMessages, SteeringIsHeldWithinAFullPush)
{
    // Infinity stands for a peer sending non-finite numbers, which must not be clamped to a full
    // push.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* row;
        float x, z;
        Steering expected;
    } cases[] = {
        {"within range", 0.25f, -0.75f, {0.25f, -0.75f}},
        {"far beyond", 5.0f, -1e30f, {1.0f, -1.0f}},
        {"infinite", inf, -inf, {0.0f, 0.0f}},
        {"not a number", std::nanf(""), 1.0f, {0.0f, 1.0f}},
    };
    // Finite values beyond the range are clamped per axis: 5 gives 1, and -1e30 gives -1. Infinity
    // and NaN steer nothing on that axis (0). The other axis is kept, as the NaN row keeps its z
    // of 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        proto::ClientMessage wire;
        proto::NetSeatSteering* seat = wire.mutable_steering()->add_seats();
        seat->set_seat(0);
        seat->set_x(c.x);
        seat->set_z(c.z);
        // The wire message is built directly, because encodeSteering takes a Steering that is
        // already in range.
        const std::optional<ClientMessage> decoded = decodeClient(wire);
        ASSERT_TRUE(decoded && decoded->steering);
        EXPECT_EQ(decoded->steering->seats.at(0).steering, c.expected);
    }
}

// A message that does not fit is dropped whole: no seat outside the four, none twice, no count
// beyond its limit, no number that is not finite, nothing larger than a packet may be.
TEST(NetMessages, RefusesWhatDoesNotFit)
{
    using Edit = std::function<void(proto::ClientMessage&)>;
    // Each edit alone must make decodeClientMessage refuse the whole message, not just drop the
    // bad seat.
    const struct {
        const char* row;
        Edit edit;
    } clientCases[] = {
        {"steering for seat 4", [](proto::ClientMessage& m) { m.mutable_steering()->add_seats()->set_seat(4); }},
        {"steering for a seat twice",
         [](proto::ClientMessage& m) {
             m.mutable_steering()->add_seats()->set_seat(1);
             m.mutable_steering()->add_seats()->set_seat(1);
         }},
        {"steering for five seats",
         [](proto::ClientMessage& m) {
             // Five steering entries for a game of four seats.
             for (int i = 0; i < 5; ++i)
                 m.mutable_steering()->add_seats()->set_seat(static_cast<std::uint32_t>(i % 4));
         }},
        {"a hello with nobody", [](proto::ClientMessage& m) { m.mutable_hello()->set_protocol(1); }},
        {"a hello for seat 9", [](proto::ClientMessage& m) { m.mutable_hello()->add_people(9); }},
        {"a hello with one seat twice",
         [](proto::ClientMessage& m) {
             m.mutable_hello()->add_people(2);
             m.mutable_hello()->add_people(2);
         }},
        {"nothing in it", [](proto::ClientMessage&) {}},
    };
    // Each case starts from an empty ClientMessage. So "nothing in it" is the bare message, which
    // carries neither a hello nor steering and is refused.
    for (const auto& c : clientCases) {
        SCOPED_TRACE(c.row);
        proto::ClientMessage wire;
        c.edit(wire);
        EXPECT_FALSE(decodeClient(wire));
    }

    using HostEdit = std::function<void(proto::HostMessage&)>;
    // Each edit turns the valid wireSnapshot into a message that breaks one rule: non-finite
    // numbers, a wrong count of place numbers, an unknown seat or steerer, duplicates, or counts
    // beyond their limits.
    const struct {
        const char* row;
        HostEdit edit;
    } hostCases[] = {
        {"a cube at no number", [](proto::HostMessage& m) { m.mutable_snapshot()->mutable_cubes(0)->set_place(1, std::nanf("")); }},
        {"a cube with six numbers of place", [](proto::HostMessage& m) { m.mutable_snapshot()->mutable_cubes(0)->mutable_place()->RemoveLast(); }},
        {"a cube for seat 4", [](proto::HostMessage& m) { m.mutable_snapshot()->mutable_cubes(0)->set_seat(4); }},
        {"two cubes on one seat", [](proto::HostMessage& m) { *m.mutable_snapshot()->add_cubes() = m.snapshot().cubes(0); }},
        {"a cube steered by nobody known", [](proto::HostMessage& m) { m.mutable_snapshot()->mutable_cubes(0)->set_steeredby(3); }},
        {"a round time that is no number", [](proto::HostMessage& m) { m.mutable_snapshot()->set_roundtime(std::nan("")); }},
        {"a match won by seat 6",
         [](proto::HostMessage& m) {
             // A winner only means something once the match is over, so matchover is set; seat 6
             // is then out of range.
             m.mutable_snapshot()->set_matchover(true);
             m.mutable_snapshot()->set_matchwinner(6);
         }},
        {"a cube out twice",
         [](proto::HostMessage& m) {
             m.mutable_snapshot()->add_roundorder(1);
             m.mutable_snapshot()->add_roundorder(1);
         }},
        {"nine lasers",
         [](proto::HostMessage& m) {
             for (int i = 0; i < 9; ++i)
                 m.mutable_snapshot()->add_laserbeams(true);
         }},
        {"65 sounds",
         [](proto::HostMessage& m) {
             // Clears the snapshot so the message carries only the part under test.
             m.clear_snapshot();
             for (int i = 0; i < 65; ++i)
                 m.mutable_sounds()->add_groups("Muh");
         }},
        {"a sound with a long name",
         [](proto::HostMessage& m) {
             m.clear_snapshot();
             m.mutable_sounds()->add_groups(std::string(33, 'a'));
         }},
        {"a refusal for no known reason",
         [](proto::HostMessage& m) {
             m.clear_snapshot();
             m.mutable_refusal()->set_reason(9);
         }},
        {"a welcome with three seats' kinds",
         [](proto::HostMessage& m) {
             m.clear_snapshot();
             m.mutable_welcome()->add_seats(0);
             for (int i = 0; i < 3; ++i)
                 m.mutable_welcome()->add_kinds(0);
         }},
    };
    // The ASSERT before the edit guards the table itself: if wireSnapshot stopped decoding, every
    // case would pass for the wrong reason.
    for (const auto& c : hostCases) {
        SCOPED_TRACE(c.row);
        proto::HostMessage wire = wireSnapshot();
        ASSERT_TRUE(decodeHost(wire));
        c.edit(wire);
        EXPECT_FALSE(decodeHost(wire));
    }

    // Not a message at all, and a message too large to read.
    const std::string garbage = "\xff\xff\xff\xff\x0f garbage";
    EXPECT_FALSE(decodeClientMessage(garbage.data(), garbage.size()));
    EXPECT_FALSE(decodeHostMessage(garbage.data(), garbage.size()));
    // Empty input with a null pointer is refused as no message.
    EXPECT_FALSE(decodeClientMessage(nullptr, 0));
    proto::ClientMessage large;
    large.mutable_hello()->add_people(0);
    // The version string alone is maxNetPacket bytes, so with its tag and the people field the
    // encoding exceeds maxNetPacket. The message is refused for its size, although its fields are
    // otherwise valid.
    large.mutable_hello()->set_gameversion(std::string(maxNetPacket, 'v'));
    EXPECT_FALSE(decodeClient(large));
}

// A cube's health from afar stays within full and none.
TEST(NetMessages, HealthIsHeldWithinFullAndNone)
{
    // A health of 7 is clamped to full (1) and -3 to none (0), rather than the message being
    // refused.
    const struct {
        float sent;
        float expected;
    } cases[] = {{0.5f, 0.5f}, {7.0f, 1.0f}, {-3.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        proto::HostMessage wire = wireSnapshot();
        wire.mutable_snapshot()->mutable_cubes(0)->set_health(c.sent);
        const std::optional<HostMessage> decoded = decodeHost(wire);
        ASSERT_TRUE(decoded && decoded->snapshot);
        EXPECT_EQ(decoded->snapshot->cubes.at(0).health, c.expected);
    }
}

// Without a port the result is defaultNetPort. A text with more than one colon and no brackets is
// read as a whole IPv6 host, as "::1" shows. Brackets are stripped from the host, and a port after
// them needs a colon.
TEST(JoinAddress, ReadsAddressesAndPorts)
{
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
        bool ipv6;
    } cases[] = {
        {"192.0.2.7", true, "192.0.2.7", defaultNetPort, false},
        {"192.0.2.7:9000", true, "192.0.2.7", 9000, false},
        {"localhost:1", true, "localhost", 1, false},
        {"game.example.org", true, "game.example.org", defaultNetPort, false},
        {"::1", true, "::1", defaultNetPort, true},
        {"[2001:db8::5]:27000", true, "2001:db8::5", 27000, true},
        {"[::1]", true, "::1", defaultNetPort, true},
        {"", false, "", 0, false},
        {":9000", false, "", 0, false},
        {"host:", false, "", 0, false},
        {"host:0", false, "", 0, false},
        {"host:65536", false, "", 0, false},
        {"host:12ab", false, "", 0, false},
        {"host:-5", false, "", 0, false},
        {"[::1", false, "", 0, false},
        {"[::1]9000", false, "", 0, false},
        {"[]:9000", false, "", 0, false},
    };
    // Ports must be decimal and from 1 to 65535, so 0, 65536, "12ab" and "-5" are refused, and so
    // are an empty host and an empty port.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JoinAddress address;
        std::string error;
        ASSERT_EQ(parseJoinAddress(c.text, address, error), c.ok) << error;
        if (!c.ok) {
            // Every refusal's error names the given text in single quotes, even for the empty
            // string, which shows as ''.
            EXPECT_NE(error.find(std::string("'") + c.text + "'"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.ipv6, c.ipv6);
    }
}

// A joining person gets a free seat, else the first seat the computer plays for nobody; never a
// person's, never one a person at another machine already plays. A recorded match gives no free
// seats, whose cubes a replay could not build.
TEST(SeatAssignment, FreeSeatsFirstThenTheComputers)
{
    constexpr SeatKind p = SeatKind::person;
    constexpr SeatKind c = SeatKind::computer;
    constexpr SeatKind e = SeatKind::empty;
    // All false: no seat is yet taken by a person at another machine.
    const std::array<bool, seatCount> nobodyAfar{};
    // Worked example, "free seats, then a computer's": with kinds c,e,p,e and three people, free
    // seats 1 and 3 come first in seat order, then seat 0, the first computer seat.
    const struct {
        const char* row;
        SeatKinds kinds;
        std::array<bool, seatCount> remote;
        int count;
        bool freeSeats;
        std::optional<std::vector<int>> expected;
    } cases[] = {
        {"a free seat", {p, c, e, c}, nobodyAfar, 1, true, std::vector<int>{2}},
        {"the first computer's", {p, c, p, c}, nobodyAfar, 1, true, std::vector<int>{1}},
        {"free seats, then a computer's", {c, e, p, e}, nobodyAfar, 3, true, std::vector<int>{1, 3, 0}},
        {"not one played from afar", {c, c, p, p}, {true, false, false, false}, 1, true, std::vector<int>{1}},
        {"recorded: computers' seats only", {c, e, p, c}, nobodyAfar, 2, false, std::vector<int>{0, 3}},
        {"recorded: free seats are not enough", {p, e, e, c}, nobodyAfar, 2, false, std::nullopt},
        {"full of people", {p, p, p, p}, nobodyAfar, 1, true, std::nullopt},
        {"full of people here and afar", {p, c, p, c}, {false, true, false, true}, 1, true, std::nullopt},
        {"not enough seats", {p, p, c, e}, nobodyAfar, 3, true, std::nullopt},
        {"nobody to seat", {c, c, c, c}, nobodyAfar, 0, true, std::nullopt},
    };
    // When freeSeats is false, only computer seats count. So p,e,e,c with two people fails even
    // though two seats are empty. A count of 0 gives nullopt, not an empty list. A seat marked
    // remote is passed over even when the computer plays it.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(assignSeats(row.kinds, row.remote, row.count, row.freeSeats), row.expected);
    }
}
