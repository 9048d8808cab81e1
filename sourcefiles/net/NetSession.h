// A network match: the host that runs it, or a client that joins it, over ENet.
#pragma once

#include "NetMessages.h"
#include "Seats.h"
#include "WorldSnapshot.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Exit statuses of a client that could not join (and of a host that cannot listen).
constexpr int netFullStatus = 4;       // every seat of the match is taken by people
constexpr int netVersionStatus = 5;    // another game version or network protocol version
constexpr int netLevelStatus = 6;      // another level (the mesh cache differs)
constexpr int netNoAnswerStatus = 7;   // the host did not answer within netAnswerTime
constexpr int netAddressStatus = 8;    // the address cannot be used: no such host, IPv6, port taken

// Seconds of silence after which a peer counts as gone, and the longest a client waits for the
// host's answer.
constexpr int netAnswerTimeMs = 5000;
// Seconds between two snapshots the host sends, and how far behind the host's clock a client
// draws the other cubes: two snapshot intervals, so that one lost or late snapshot still leaves
// two to draw between.
constexpr double snapshotInterval = 0.05;
constexpr double drawDelay = 2 * snapshotInterval;
// The most a client may send in one second before the host drops it: a client sends steering at
// most 30 times a second, a few hundred bytes.
constexpr int maxPacketsPerSecond = 240;
constexpr int maxBytesPerSecond = 16384;

// An address to join: a host name or an IPv4 address, or an IPv6 address ("::1", "[::1]:26270"),
// and the port.
struct JoinAddress {
    std::string host;
    int port = defaultNetPort;
    bool ipv6 = false;
};
// Reads ADDRESS[:PORT]; false (and outError saying why) for an empty host, a port that is not a
// whole number from 1 to 65535, or an unclosed bracket.
bool parseJoinAddress(const std::string& text, JoinAddress& outAddress, std::string& outError);

// The seats the host gives a client's count people: for each, a free seat (unless freeSeats is
// off), else the first seat the computer plays for nobody (never a person's, never one remote
// people play, never one given twice). Nothing when there are not enough.
std::optional<std::vector<int>> assignSeats(const SeatKinds& kinds, const std::array<bool, seatCount>& remote, int count,
                                            bool freeSeats = true);

// What the command line asked of the network.
struct NetSettings {
    bool host = false;            // --host
    int port = defaultNetPort;    // --host's port
    std::optional<JoinAddress> join;  // --join
    // The host records the match: joins take only seats the computer plays, since a cube built
    // for a free seat in the middle of a match is nothing a replay can repeat.
    bool recording = false;
};

// Owned by the frame loop for one run; made after the seats and before the window. The host runs
// the rules and the physics and sends the world; a client sends its people's steering and draws
// what the host sends. Nothing below the frame loop knows which of them it runs in.
class NetSession {
public:
    explicit NetSession(NetSettings settings);
    ~NetSession();  // the network library's sockets closed

    // Before the window. The host listens; a client connects, says hello and takes the seats the
    // host gives. Returns 0, or an exit status after its one line.
    int start(std::uint64_t levelDigest);
    bool isClient() const { return settings.join.has_value(); }

    // frames
    // First in every frame: joins, steering and leaves on the host; snapshots and sounds on a client.
    void receive();
    // A client's whole update: its command keys, its people's steering, the host's world drawn
    // drawDelay behind (its own cubes at the newest snapshot), the scenery.
    void updateClient(double frameTime);
    // Last in every frame: the host's snapshot (every snapshotInterval) and sounds; a client's steering.
    void send();
    // A client whose host closed the match or stopped answering.
    bool isHostGone() const { return hostGone; }

    // At shut-down: says goodbye to every peer.
    void close();

    NetSettings settings;

private:
    struct Peer;
    int connectToHost(std::uint64_t levelDigest);
    void hostEvent(void* event);
    void clientEvent(void* event);
    void welcome(Peer& peer, const HelloMessage& hello);
    void leave(Peer& peer);     // its seats to the computer, each with its line
    void dropPeer(Peer* peer);  // without a goodbye: its seats to the computer, forgotten
    void takeSteering(Peer& peer, const SteeringMessage& message);
    bool countTraffic(Peer& peer, std::size_t bytes);
    void sendSnapshots();
    void sendSounds();
    void sendSteering();
    void seatClient(const WelcomeMessage& welcome, const std::vector<int>& people, const std::vector<bool>& computer);

    void* enetHost = nullptr;      // the network library's host: owned; null before start()
    void* hostPeer = nullptr;      // a client's connection to the host; owned by enetHost
    std::vector<Peer*> peers;      // the host's clients; owned
    std::uint32_t frame = 0;       // frames sent so far
    double lastSnapshot = -1.0;    // clock time of the last snapshot sent
    std::vector<std::string> heardSounds;  // sounds the host played since it last sent them
    bool soundsHeard = false;      // the host listens to the sound manager
    std::uint64_t hostDigest = 0;  // the host's level, which a client must have too

    // a client's side
    std::array<bool, netSeatCount> ownSeats{};      // seats this machine's people play
    std::array<int, netSeatCount> localSeatOf{};    // per own seat: the seat at this machine's keys
    std::array<bool, netSeatCount> ownComputer{};   // per own seat: this machine's computer plays it
    SnapshotBuffer buffer;
    std::optional<SnapshotMessage> told;            // the last snapshot whose story was printed
    std::vector<Steering> lastSent;
    double lastSteeringSent = -1.0;
    bool hostGone = false;
    double lastHostHeard = 0.0;                     // clock time of the host's last packet; 0 before the first frame
    std::string hostName;                           // as given to --join, for the lines
};
