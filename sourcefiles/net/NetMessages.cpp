// The messages host and clients exchange: encoding, and decoding that trusts nothing.
#include "NetMessages.h"

#include "NetProto.pb.h"

#include <algorithm>
#include <cmath>

namespace {

// Both the game version and the refusal detail are cut to this many characters.
constexpr std::size_t maxRefusalDetail = 64;

bool isSeat(std::uint32_t seat)
{
    // The type is unsigned, so a seat is valid exactly when it is 0..3.
    return seat < static_cast<std::uint32_t>(netSeatCount);
}

// Seats from the wire: each a seat, none twice, at most one per seat.
template <typename Seats>
bool readSeats(const Seats& wire, std::vector<int>& outSeats)
{
    // More than four entries must repeat a seat, so they are refused before any is read. Seats are
    // appended to outSeats, which is not cleared first.
    if (wire.size() > netSeatCount)
        return false;
    std::array<bool, netSeatCount> seen{};
    for (const std::uint32_t seat : wire) {
        // The check short-circuits, so seen is indexed only after the seat passed isSeat.
        if (!isSeat(seat) || seen[seat])
            return false;
        seen[seat] = true;
        outSeats.push_back(static_cast<int>(seat));
    }
    return true;
}

// A steering axis from the wire: a number that is not finite steers nothing, the rest is held
// within a full push.
float clampAxis(float value)
{
    // NaN and the infinities become 0. Finite values are clamped, so 2.5 gives 1 and -7 gives -1.
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

template <typename Floats, std::size_t count>
bool readFloats(const Floats& wire, std::array<float, count>& outValues)
{
    // The count must match exactly: seven for a cube's place and three for its velocity. Any
    // non-finite entry refuses the whole list.
    if (static_cast<std::size_t>(wire.size()) != count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(wire.Get(static_cast<int>(i))))
            return false;
        outValues[i] = wire.Get(static_cast<int>(i));
    }
    return true;
}

bool readHello(const proto::NetHello& wire, HelloMessage& out)
{
    // The protocol and level digest are copied as they are. Only the game version is shortened.
    out.protocol = wire.protocol();
    out.gameVersion = wire.gameversion().substr(0, maxRefusalDetail);
    out.levelDigest = wire.leveldigest();
    // A hello that names no people is refused.
    if (!readSeats(wire.people(), out.people) || out.people.empty())
        return false;
    // Without a word on who plays, a person does.
    out.computer.assign(out.people.size(), false);
    for (int i = 0; i < wire.computer_size() && i < static_cast<int>(out.people.size()); ++i)
        out.computer[static_cast<std::size_t>(i)] = wire.computer(i);
    return true;
}

bool readSteering(const proto::NetSteering& wire, SteeringMessage& out)
{
    out.frame = wire.frame();
    // As in readSeats: at most one entry per seat, with each seat checked before it indexes seen.
    if (wire.seats_size() > netSeatCount)
        return false;
    std::array<bool, netSeatCount> seen{};
    for (const proto::NetSeatSteering& entry : wire.seats()) {
        if (!isSeat(entry.seat()) || seen[entry.seat()])
            return false;
        seen[entry.seat()] = true;
        // Axes are clamped rather than refused, unlike a bad seat.
        out.seats.push_back(SeatSteering{static_cast<int>(entry.seat()), Steering{clampAxis(entry.x()), clampAxis(entry.z())}});
    }
    return true;
}

bool readWelcome(const proto::NetWelcome& wire, WelcomeMessage& out)
{
    // The kinds list must name exactly one kind per seat.
    if (!readSeats(wire.seats(), out.seats) || out.seats.empty() || wire.kinds_size() != netSeatCount)
        return false;
    for (int seat = 0; seat < netSeatCount; ++seat) {
        // Only kinds 0..2 are accepted; the value is unsigned, so nothing lies below 0.
        if (wire.kinds(seat) > 2)
            return false;
        out.kinds[static_cast<std::size_t>(seat)] = static_cast<int>(wire.kinds(seat));
    }
    // Capped so that the cast to int cannot overflow.
    out.matchPoints = static_cast<int>(std::min<std::uint32_t>(wire.matchpoints(), 1000000));
    return true;
}

bool readRefusal(const proto::NetRefusal& wire, RefusalMessage& out)
{
    // Only the four values of RefusalReason are accepted. A zero reason, the protobuf default for
    // an unset field, is refused.
    if (wire.reason() < 1 || wire.reason() > 4)
        return false;
    out.reason = static_cast<RefusalReason>(wire.reason());
    out.detail = wire.detail().substr(0, maxRefusalDetail);
    return true;
}

bool readCube(const proto::NetCube& wire, CubeState& out)
{
    // steeredBy must be one of SteeredBy's three values 0..2.
    if (!isSeat(wire.seat()) || wire.steeredby() > 2 || !std::isfinite(wire.health()))
        return false;
    // The seven place values are the position's three followed by the rotation quaternion's four,
    // the order encodeSnapshot writes them in.
    std::array<float, 7> place{};
    if (!readFloats(wire.place(), place) || !readFloats(wire.velocity(), out.velocity))
        return false;
    out.seat = static_cast<int>(wire.seat());
    std::copy(place.begin(), place.begin() + 3, out.position.begin());
    std::copy(place.begin() + 3, place.end(), out.rotation.begin());
    // Health is clamped only after the finite check above has passed.
    out.health = std::clamp(wire.health(), 0.0f, 1.0f);
    out.score = wire.score();
    out.inRound = wire.inround();
    out.steeredBy = static_cast<SteeredBy>(wire.steeredby());
    return true;
}

bool readSnapshot(const proto::NetSnapshot& wire, SnapshotMessage& out)
{
    // All doubles and counts are checked before anything is copied into out.
    if (!std::isfinite(wire.roundtime()) || !std::isfinite(wire.spin()) || !std::isfinite(wire.hosttime()) || wire.cubes_size() > netSeatCount ||
        wire.laserbeams_size() > static_cast<int>(maxNetLasers))
        return false;
    out.frame = wire.frame();
    out.echo = wire.echo();
    out.roundNumber = wire.roundnumber();
    out.roundTime = wire.roundtime();
    out.roundOver = wire.roundover();
    out.paused = wire.paused();
    out.partyMode = wire.partymode();
    out.matchOver = wire.matchover();
    // The round order may be empty, but it may repeat no seat.
    if (!readSeats(wire.roundorder(), out.roundOrder))
        return false;
    out.matchWinner = -1;
    // The winner is read only once the match is over; otherwise it stays -1 whatever the wire
    // says.
    if (out.matchOver) {
        if (!isSeat(wire.matchwinner()))
            return false;
        out.matchWinner = static_cast<int>(wire.matchwinner());
    }
    std::array<bool, netSeatCount> seen{};
    for (const proto::NetCube& cube : wire.cubes()) {
        CubeState state;
        // A second cube for the same seat refuses the snapshot.
        if (!readCube(cube, state) || seen[static_cast<std::size_t>(state.seat)])
            return false;
        seen[static_cast<std::size_t>(state.seat)] = true;
        out.cubes.push_back(state);
    }
    // The beam count was already held to maxNetLasers above.
    out.laserBeams.assign(wire.laserbeams().begin(), wire.laserbeams().end());
    out.fire = wire.fire();
    out.spin = std::clamp(wire.spin(), 0.0f, 100.0f);
    out.hostTime = wire.hosttime();
    return true;
}

bool readSounds(const proto::NetSounds& wire, SoundsMessage& out)
{
    if (static_cast<std::size_t>(wire.groups_size()) > maxNetSounds)
        return false;
    for (const std::string& group : wire.groups()) {
        if (group.empty() || group.size() > maxNetSoundName)
            return false;
        out.groups.push_back(group);
    }
    return true;
}

template <typename Message>
bool parseBounded(Message& outMessage, const void* data, std::size_t size)
{
    // Empty and oversized packets are refused before parsing. Because size is at most
    // maxNetPacket, the cast to int cannot overflow.
    return data && size > 0 && size <= maxNetPacket && outMessage.ParseFromArray(data, static_cast<int>(size));
}

} // namespace

std::string encodeHello(const HelloMessage& message)
{
    proto::ClientMessage wire;
    proto::NetHello* hello = wire.mutable_hello();
    hello->set_protocol(message.protocol);
    hello->set_gameversion(message.gameVersion);
    hello->set_leveldigest(message.levelDigest);
    for (const int seat : message.people)
        hello->add_people(static_cast<std::uint32_t>(seat));
    // One flag is written per entry of people; readHello pairs them back by position.
    for (const bool computer : message.computer)
        hello->add_computer(computer);
    return wire.SerializeAsString();
}

std::string encodeSteering(const SteeringMessage& message)
{
    proto::ClientMessage wire;
    proto::NetSteering* steering = wire.mutable_steering();
    steering->set_frame(message.frame);
    for (const SeatSteering& entry : message.seats) {
        proto::NetSeatSteering* seat = steering->add_seats();
        seat->set_seat(static_cast<std::uint32_t>(entry.seat));
        seat->set_x(entry.steering.x);
        seat->set_z(entry.steering.z);
    }
    return wire.SerializeAsString();
}

std::string encodeWelcome(const WelcomeMessage& message)
{
    proto::HostMessage wire;
    proto::NetWelcome* welcome = wire.mutable_welcome();
    for (const int seat : message.seats)
        welcome->add_seats(static_cast<std::uint32_t>(seat));
    for (const int kind : message.kinds)
        welcome->add_kinds(static_cast<std::uint32_t>(kind));
    // A negative match score is sent as 0.
    welcome->set_matchpoints(static_cast<std::uint32_t>(std::max(0, message.matchPoints)));
    return wire.SerializeAsString();
}

std::string encodeRefusal(const RefusalMessage& message)
{
    proto::HostMessage wire;
    proto::NetRefusal* refusal = wire.mutable_refusal();
    refusal->set_reason(static_cast<std::uint32_t>(message.reason));
    refusal->set_detail(message.detail);
    return wire.SerializeAsString();
}

std::string encodeSnapshot(const SnapshotMessage& message)
{
    proto::HostMessage wire;
    proto::NetSnapshot* snapshot = wire.mutable_snapshot();
    snapshot->set_frame(message.frame);
    snapshot->set_echo(message.echo);
    snapshot->set_roundnumber(message.roundNumber);
    snapshot->set_roundtime(message.roundTime);
    snapshot->set_roundover(message.roundOver);
    snapshot->set_paused(message.paused);
    snapshot->set_partymode(message.partyMode);
    snapshot->set_matchover(message.matchOver);
    for (const int seat : message.roundOrder)
        snapshot->add_roundorder(static_cast<std::uint32_t>(seat));
    // A winner is written only for a seat. readSnapshot reads it only when matchOver is set.
    if (message.matchWinner >= 0)
        snapshot->set_matchwinner(static_cast<std::uint32_t>(message.matchWinner));
    for (const CubeState& cube : message.cubes) {
        proto::NetCube* wireCube = snapshot->add_cubes();
        wireCube->set_seat(static_cast<std::uint32_t>(cube.seat));
        // Position then rotation go into one place list of seven floats, matching readCube's split
        // at 3.
        for (const float value : cube.position)
            wireCube->add_place(value);
        for (const float value : cube.rotation)
            wireCube->add_place(value);
        for (const float value : cube.velocity)
            wireCube->add_velocity(value);
        wireCube->set_health(cube.health);
        wireCube->set_score(cube.score);
        wireCube->set_inround(cube.inRound);
        wireCube->set_steeredby(static_cast<std::uint32_t>(cube.steeredBy));
    }
    for (const bool beam : message.laserBeams)
        snapshot->add_laserbeams(beam);
    snapshot->set_fire(message.fire);
    snapshot->set_spin(message.spin);
    snapshot->set_hosttime(message.hostTime);
    return wire.SerializeAsString();
}

std::string encodeSounds(const SoundsMessage& message)
{
    proto::HostMessage wire;
    for (const std::string& group : message.groups)
        wire.mutable_sounds()->add_groups(group);
    // An empty list still marks the sounds as present. Otherwise the packet would serialize to
    // nothing, and parseBounded refuses empty packets.
    if (message.groups.empty())
        wire.mutable_sounds();
    return wire.SerializeAsString();
}

std::optional<ClientMessage> decodeClientMessage(const void* data, std::size_t size)
{
    proto::ClientMessage wire;
    if (!parseBounded(wire, data, size))
        return std::nullopt;
    ClientMessage out;
    // The hello is checked before the steering, so only the first one present is read.
    if (wire.has_hello()) {
        HelloMessage hello;
        if (!readHello(wire.hello(), hello))
            return std::nullopt;
        out.hello = hello;
    } else if (wire.has_steering()) {
        SteeringMessage steering;
        if (!readSteering(wire.steering(), steering))
            return std::nullopt;
        out.steering = steering;
    } else {
        // A message with neither a hello nor steering gives nothing.
        return std::nullopt;
    }
    return out;
}

std::optional<HostMessage> decodeHostMessage(const void* data, std::size_t size)
{
    proto::HostMessage wire;
    if (!parseBounded(wire, data, size))
        return std::nullopt;
    HostMessage out;
    // The parts are tried in the order welcome, refusal, snapshot, sounds, and only the first one
    // present is decoded.
    if (wire.has_welcome()) {
        WelcomeMessage welcome;
        if (!readWelcome(wire.welcome(), welcome))
            return std::nullopt;
        out.welcome = welcome;
    } else if (wire.has_refusal()) {
        RefusalMessage refusal;
        if (!readRefusal(wire.refusal(), refusal))
            return std::nullopt;
        out.refusal = refusal;
    } else if (wire.has_snapshot()) {
        SnapshotMessage snapshot;
        if (!readSnapshot(wire.snapshot(), snapshot))
            return std::nullopt;
        out.snapshot = snapshot;
    } else if (wire.has_sounds()) {
        SoundsMessage sounds;
        if (!readSounds(wire.sounds(), sounds))
            return std::nullopt;
        out.sounds = sounds;
    } else {
        return std::nullopt;
    }
    return out;
}
