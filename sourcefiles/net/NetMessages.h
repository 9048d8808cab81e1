// The messages host and clients exchange, as plain values, and their checked encoding.
#pragma once

#include "Steering.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The network protocol's version: a host and a client of different versions refuse each other.
constexpr std::uint32_t netProtocolVersion = 1;
// The port a host listens on unless told another.
constexpr int defaultNetPort = 26270;
// Seats and cubes in a match, as at one keyboard.
constexpr int netSeatCount = 4;
// The most sounds one message of sounds carries, and the longest group name in it.
constexpr std::size_t maxNetSounds = 64;
constexpr std::size_t maxNetSoundName = 32;
// The most lasers a snapshot names.
constexpr std::size_t maxNetLasers = 8;
// The largest packet either side decodes; bigger ones are dropped unread.
constexpr std::size_t maxNetPacket = 4096;

// Why the host refused a client; the client's line and exit status follow from it.
enum class RefusalReason : std::uint32_t { full = 1, version = 2, level = 3, badHello = 4 };

// A client's first message.
struct HelloMessage {
    std::uint32_t protocol = netProtocolVersion;
    std::string gameVersion;
    std::uint64_t levelDigest = 0;
    std::vector<int> people;     // this machine's seats that join, 0..3, none twice, at least one
    std::vector<bool> computer;  // per entry of people: the computer plays it on that machine
};

// One of a client's seats steered for one frame; seat 0..3, each axis within [-1, 1].
struct SeatSteering {
    int seat = 0;
    Steering steering;
};

// A client's steering for its seats, once per frame.
struct SteeringMessage {
    std::uint32_t frame = 0;
    std::vector<SeatSteering> seats;  // at most netSeatCount, none twice
};

// Who steers a cube, as a snapshot tells it.
enum class SteeredBy : std::uint32_t { hostPerson = 0, computer = 1, netPerson = 2 };

// The host's welcome: where each of the client's people sits and who sits where.
struct WelcomeMessage {
    std::vector<int> seats;                 // per entry of the hello's people, 0..3
    std::array<int, netSeatCount> kinds{};  // per seat: 0 person, 1 computer, 2 empty
    int matchPoints = 0;
};

struct RefusalMessage {
    RefusalReason reason = RefusalReason::badHello;
    std::string detail;  // at most 64 characters
};

// One cube after one of the host's frames.
struct CubeState {
    int seat = 0;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
    std::array<float, 3> velocity{};
    float health = 1.0f;  // 0..1
    int score = 0;
    bool inRound = true;
    SteeredBy steeredBy = SteeredBy::computer;
};

// The world after one of the host's frames: enough to draw it and to tell the round's story.
struct SnapshotMessage {
    std::uint32_t frame = 0;
    std::uint32_t echo = 0;
    std::uint32_t roundNumber = 0;
    double roundTime = 0.0;
    bool roundOver = false;
    bool paused = false;
    bool partyMode = false;
    bool matchOver = false;
    std::vector<int> roundOrder;  // seats, none twice
    int matchWinner = -1;         // a seat once matchOver, else -1
    std::vector<CubeState> cubes; // at most one per seat
    std::vector<bool> laserBeams; // at most maxNetLasers
    bool fire = false;
    float spin = 1.0f;
    double hostTime = 0.0;  // the host's clock when it sent this, seconds
};

// Sounds the host played since its last message of sounds: catalogue group names, or "!" and a
// winner's name for the winner's announcement.
struct SoundsMessage {
    std::vector<std::string> groups;
};

// What a client may send, decoded; exactly one is set.
struct ClientMessage {
    std::optional<HelloMessage> hello;
    std::optional<SteeringMessage> steering;
};

// What the host may send, decoded; exactly one is set.
struct HostMessage {
    std::optional<WelcomeMessage> welcome;
    std::optional<RefusalMessage> refusal;
    std::optional<SnapshotMessage> snapshot;
    std::optional<SoundsMessage> sounds;
};

// encoding
std::string encodeHello(const HelloMessage& message);
std::string encodeSteering(const SteeringMessage& message);
std::string encodeWelcome(const WelcomeMessage& message);
std::string encodeRefusal(const RefusalMessage& message);
std::string encodeSnapshot(const SnapshotMessage& message);
std::string encodeSounds(const SoundsMessage& message);

// decoding: every count, index and range checked. A packet larger than maxNetPacket, one that
// does not parse, or one with a seat outside 0..3, a seat twice, a count beyond its limit or a
// number that is not finite gives nothing. Steering is clamped to [-1, 1], health to [0, 1].
std::optional<ClientMessage> decodeClientMessage(const void* data, std::size_t size);
std::optional<HostMessage> decodeHostMessage(const void* data, std::size_t size);
