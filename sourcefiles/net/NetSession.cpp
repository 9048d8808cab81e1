// A network match over ENet: the host's joins, steering, leaves and snapshots, a client's join,
// steering and drawing.
#include "NetSession.h"

#include "ComputerPlayers.h"
#include "Controller.h"
#include "Cube.h"
#include "GamepadSteering.h"
#include "Gamepads.h"
#include "GameLogic.h"
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "Hud.h"
#include "InputHandler.h"
#include "KeyboardSteering.h"
#include "Platform.h"
#include "Scene.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <iostream>

#ifndef QUORVEL_VERSION
// A build without a defined version calls itself "unknown"; welcome compares these strings
// exactly, so such a build is refused by any host whose version text differs.
#define QUORVEL_VERSION "unknown"
#endif

namespace {

// Channel 0 carries what only its newest copy matters of (snapshots, steering), unreliable and in
// order; channel 1 what must arrive (hello, welcome, refusal, sounds).
constexpr enet_uint8 latestChannel = 0;
constexpr enet_uint8 reliableChannel = 1;
// Host and client both create their ENet hosts and connections with this count, so the two channel
// numbers above are valid on either side.
constexpr std::size_t channelCount = 2;
// The most connections the host accepts at once, welcomed or not; a peer that never says hello
// holds a slot until receive drops it after silenceLimit.
constexpr std::size_t maxPeers = 8;
// What a peer that leaves on purpose puts in its goodbye; a timeout gives 0.
constexpr enet_uint32 byeOnPurpose = 1;
// A client sends its steering when it changed, at most this often, and at least this often.
constexpr double steeringInterval = 1.0 / 30.0;
// Traced through sendSteering: unchanged steering goes out every 0.25 s; changed steering goes out
// once at least 1/30 s (about 33 ms) has passed since the last send.
constexpr double steeringRefresh = 0.25;
// A change of a seat's steering this large (a key pressed or let go, not a stick's or the
// computer's drift) earns its machine a snapshot in the same frame.
constexpr float sharpTurn = 0.5f;
// The most events one frame handles, so a flood cannot hold a frame up.
constexpr int maxEventsPerFrame = 512;
// ENet's own timeouts only end a connection that stays silent through a start-up on a slow
// machine (a client builds its level after the welcome, without a word); the game's own rule, 5 s
// without a packet once the match runs, is the one that counts. ENet checks its timeout only when
// a resend falls due, 6 to 8 s after the last answer for a 5 s limit.
constexpr enet_uint32 enetTimeoutMinimumMs = 10000;
constexpr enet_uint32 enetTimeoutMaximumMs = 15000;
// 5000 / 1000 gives 5.0 s; receive compares both the client's and the host's silences against it.
constexpr double silenceLimit = netAnswerTimeMs / 1000.0;
// ENet's own cap on what one peer may have waiting, and on one packet.
constexpr std::size_t maxWaitingData = 65536;

// Sent in the hello and compared byte for byte with the host's in welcome.
const std::string gameVersion = QUORVEL_VERSION;

// The machine's own steady clock in seconds: the network's waits and pacing are real time,
// whatever clock the game's frames read (a fixed step, a recording's).
double wallClock()
{
    // The steady clock's epoch is arbitrary, so only differences between two readings mean
    // anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ENetHost* asHost(void* host)
{
    // The header keeps the host as void* so that it need not include ENet; every use casts back
    // here.
    return static_cast<ENetHost*>(host);
}

std::string peerAddress(const ENetPeer* peer)
{
    char text[64] = {};
    // On failure the buffer's text is not used; the fixed phrase fills the log line instead.
    if (enet_address_get_host_ip(&peer->address, text, sizeof text) != 0)
        return "an unknown address";
    return text;
}

bool sendPacket(ENetPeer* peer, const std::string& bytes, enet_uint8 channel)
{
    // Only the reliable channel gets the reliable flag; packets on the latest channel go
    // unreliable and may be lost.
    const enet_uint32 flags = channel == reliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet)
        return false;
    // ENet owns a packet only once it is queued; when sending fails it is still ours, so it is
    // destroyed here.
    if (enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void initialiseOnce()
{
    // The static is initialised on the first call only, so ENet is set up once per process and its
    // shutdown is registered only when setup succeeded.
    static const bool initialised = [] {
        if (enet_initialize() != 0)
            return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    (void)initialised;
}

std::string versionDetail()
{
    // The text a version refusal carries, so a refused client can print the host's versions beside
    // its own.
    return gameVersion + ", network protocol " + std::to_string(netProtocolVersion);
}

} // namespace

// One client connected to the host.
struct NetSession::Peer {
    ENetPeer* peer = nullptr;            // owned by the ENet host
    std::string address;                 // its IP address, for the lines
    bool welcomed = false;               // it said hello and got its seats
    std::vector<int> seats;              // the host's seats it plays
    // Parallel to seats: localSeats[i] is the client's own seat whose keys play host seat
    // seats[i].
    std::vector<int> localSeats;         // per seat: the seat at its own keys
    // Echoed back in every snapshot this peer receives.
    std::uint32_t lastFrame = 0;         // its newest steering frame taken
    double connectedAt = 0.0;            // clock time of its connection
    double lastHeard = 0.0;              // clock time of its last packet
    // Until set, a welcomed peer is not dropped for silence, since it may still be building its
    // level.
    bool steered = false;                // it has sent steering: it is past its start-up
    bool keyTurned = false;              // its steering turned sharply (a key went down or up) since its last snapshot
    // Indexed by the host's seat number and compared in takeSteering to detect sharp turns.
    std::array<Steering, netSeatCount> steering{};  // the last steering it sent, per seat
    // countTraffic restarts this window once a second has passed since its start.
    double windowStart = 0.0;            // the second its traffic is counted in
    int windowPackets = 0;
    std::size_t windowBytes = 0;
};

// Traced examples: "[::1]:26270" gives host "::1", IPv6, port 26270; "::1" has two colons, so it
// is IPv6 with the default port; "localhost:26270" gives host "localhost" and port 26270;
// "localhost:" and "[::1" fail.
bool parseJoinAddress(const std::string& text, JoinAddress& outAddress, std::string& outError)
{
    JoinAddress address;
    std::string portText;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            outError = "--join '" + text + "': the IPv6 address has no closing ]";
            return false;
        }
        // For "[::1]" the bracket closes at index 4, so three characters from index 1 give "::1";
        // "[]" gives an empty host, which the check below refuses.
        address.host = text.substr(1, close - 1);
        address.ipv6 = true;
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                outError = "--join '" + text + "': expected :PORT after the ]";
                return false;
            }
            portText = rest.substr(1);
            if (portText.empty()) {
                outError = "--join '" + text + "': the port is missing after the :";
                return false;
            }
        }
    } else if (std::count(text.begin(), text.end(), ':') > 1) {
        // Two colons or more: an IPv6 address without a port.
        address.host = text;
        address.ipv6 = true;
    } else {
        // With no colon, find returns npos and substr takes the whole text as the host.
        const std::size_t colon = text.find(':');
        address.host = text.substr(0, colon);
        if (colon != std::string::npos) {
            portText = text.substr(colon + 1);
            if (portText.empty()) {
                outError = "--join '" + text + "': the port is missing after the :";
                return false;
            }
        }
    }
    if (address.host.empty()) {
        outError = "--join '" + text + "': the address is empty";
        return false;
    }
    if (!portText.empty()) {
        char* end = nullptr;
        errno = 0;
        // strtol skips leading blanks and accepts a sign, so those first characters are refused by
        // hand ("+80" and " 80" would otherwise read as 80); end catches trailing text such as
        // "80x", and errno catches overflow.
        const long port = std::strtol(portText.c_str(), &end, 10);
        if (*end != '\0' || errno != 0 || port < 1 || port > 65535 || portText[0] == '+' || portText[0] == '-' ||
            portText[0] == ' ') {
            outError = "--join '" + text + "': the port must be a whole number from 1 to 65535";
            return false;
        }
        // Without a port in the text, the default from JoinAddress stays.
        address.port = static_cast<int>(port);
    }
    // outAddress is written only on success; on failure it keeps what the caller had.
    outAddress = address;
    return true;
}

// Two passes: free seats first (skipped when freeSeats is off), then computer seats nobody remote
// plays, stopping once count seats are found. If seat 0 is a person's, seat 1 is empty and seats 2
// and 3 are the computer's, count 2 gives {1, 2}, or {2, 3} without free seats; count 4 gives
// nothing.
std::optional<std::vector<int>> assignSeats(const SeatKinds& kinds, const std::array<bool, seatCount>& remote, int count,
                                            bool freeSeats)
{
    std::vector<int> given;
    for (const SeatKind wanted : {SeatKind::empty, SeatKind::computer}) {
        if (wanted == SeatKind::empty && !freeSeats)
            continue;
        // A seat is either empty or the computer's, never both, so no seat can be chosen in both
        // passes.
        for (int seat = 0; seat < seatCount && static_cast<int>(given.size()) < count; ++seat) {
            const auto index = static_cast<std::size_t>(seat);
            if (kinds[index] == wanted && !remote[index])
                given.push_back(seat);
        }
    }
    // A count of zero or less is refused, even though no seat would be needed.
    if (count <= 0 || static_cast<int>(given.size()) < count)
        return std::nullopt;
    return given;
}

NetSession::NetSession(NetSettings newSettings) : settings(std::move(newSettings))
{
    // -1 marks no local seat; an entry is read only where ownSeats is true, and seatClient sets
    // both together.
    localSeatOf.fill(-1);
}

NetSession::~NetSession()
{
    // Peer records are ours; their ENet peers, and hostPeer, go with the ENet host destroyed
    // below.
    for (Peer* peer : peers)
        delete peer;
    if (enetHost)
        enet_host_destroy(asHost(enetHost));
}

// A client connects and waits for its seats in connectToHost; a host only binds its port here and
// answers joins later from receive.
int NetSession::start(std::uint64_t levelDigest)
{
    initialiseOnce();
    if (isClient())
        return connectToHost(levelDigest);
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(settings.port);
    // Binds every local address; the two zeros leave ENet's incoming and outgoing bandwidth
    // unlimited.
    ENetHost* host = enet_host_create(&address, maxPeers, channelCount, 0, 0);
    if (!host) {
        std::cout << "Cannot host a match on port " << settings.port << ": the port is taken or not allowed" << std::endl;
        return netAddressStatus;
    }
    // Caps what one packet may be and what one peer may have waiting.
    host->maximumPacketSize = maxNetPacket;
    host->maximumWaitingData = maxWaitingData;
    enetHost = host;
    // A client whose hello carries another digest is refused with the level reason.
    hostDigest = levelDigest;
    std::cout << "Hosting a match on port " << settings.port << std::endl;
    return 0;
}

int NetSession::connectToHost(std::uint64_t levelDigest)
{
    // Reached only when isClient holds, that is when settings.join has a value.
    const JoinAddress& join = *settings.join;
    // For the log lines: "[::1]:26270" for IPv6, "localhost:26270" otherwise.
    hostName = join.ipv6 ? "[" + join.host + "]:" + std::to_string(join.port) : join.host + ":" + std::to_string(join.port);
    // Refused before any resolution is tried.
    if (join.ipv6) {
        std::cout << "Cannot join " << hostName << ": this game's network library speaks IPv4 only; give an IPv4 address or a host name" << std::endl;
        return netAddressStatus;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, join.host.c_str()) != 0) {
        std::cout << "Cannot join " << hostName << ": no such host" << std::endl;
        return netAddressStatus;
    }
    address.port = static_cast<enet_uint16>(join.port);
    // A single outgoing connection: the host's.
    ENetHost* host = enet_host_create(nullptr, 1, channelCount, 0, 0);
    if (!host) {
        std::cout << "Cannot join " << hostName << ": no network socket" << std::endl;
        return netAddressStatus;
    }
    host->maximumPacketSize = maxNetPacket;
    host->maximumWaitingData = maxWaitingData;
    enetHost = host;
    // The protocol version travels as the connection's own data besides the hello.
    ENetPeer* peer = enet_host_connect(host, &address, channelCount, netProtocolVersion);
    if (!peer) {
        std::cout << "Cannot join " << hostName << ": no network socket" << std::endl;
        return netAddressStatus;
    }
    // Raises ENet's timeouts above the game's 5 s rule so a slow start-up is not cut off by ENet.
    enet_peer_timeout(peer, 0, enetTimeoutMinimumMs, enetTimeoutMaximumMs);
    hostPeer = peer;

    // This machine's people, in seat order: who joins.
    HelloMessage hello;
    hello.gameVersion = gameVersion;
    hello.levelDigest = levelDigest;
    const Seats* seats = Seats::getInstance();
    for (int seat = 0; seat < seatCount; ++seat) {
        const SeatKind kind = seats->kinds[static_cast<std::size_t>(seat)];
        if (kind == SeatKind::empty)
            continue;
        hello.people.push_back(seat);
        hello.computer.push_back(kind == SeatKind::computer);
    }

    // The whole join (connection, hello, answer) must finish within 5 s of real time.
    const double deadline = wallClock() + netAnswerTimeMs / 1000.0;
    bool connected = false;
    while (wallClock() < deadline) {
        ENetEvent event;
        // Waits at most 50 ms, so the deadline is checked at least that often.
        const int got = enet_host_service(host, &event, 50);
        if (got < 0)
            break;
        if (got == 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            // The hello is sent only once the connection exists; the flush sends it now instead of
            // at the next service call.
            connected = true;
            sendPacket(peer, encodeHello(hello), reliableChannel);
            enet_host_flush(host);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            break;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            const std::optional<HostMessage> message = decodeHostMessage(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            // Packets that do not decode are ignored and the wait goes on.
            if (!message)
                continue;
            if (message->refusal) {
                // Dropped at once with the on-purpose code; hostPeer is cleared so the later reset
                // is skipped.
                enet_peer_disconnect_now(peer, byeOnPurpose);
                hostPeer = nullptr;
                switch (message->refusal->reason) {
                case RefusalReason::full:
                    std::cout << "The match at " << hostName << " is full: every seat is played by people" << std::endl;
                    return netFullStatus;
                case RefusalReason::version:
                    std::cout << "The match at " << hostName << " plays another version (" << message->refusal->detail
                              << "; this is " << versionDetail() << ")" << std::endl;
                    return netVersionStatus;
                case RefusalReason::level:
                    std::cout << "The match at " << hostName << " plays another level (the mesh cache differs)" << std::endl;
                    return netLevelStatus;
                // A refused hello falls through to the generic line below and exits with the
                // version status.
                case RefusalReason::badHello:
                    break;
                }
                std::cout << "The match at " << hostName << " refused this machine's hello" << std::endl;
                return netVersionStatus;
            }
            if (message->welcome) {
                // A welcome whose seat count differs from the hello's people is ignored; the loop
                // waits on until the deadline.
                if (message->welcome->seats.size() != hello.people.size())
                    continue;
                seatClient(*message->welcome, hello.people, hello.computer);
                return 0;
            }
        }
    }
    // Integer division: 5000 / 1000 prints 5.
    std::cout << "No answer from " << hostName << " within " << netAnswerTimeMs / 1000 << " s"
              << (connected ? "" : ": is a match hosted there?") << std::endl;
    // A reset drops the connection locally without telling the host.
    if (hostPeer)
        enet_peer_reset(peer);
    hostPeer = nullptr;
    return netNoAnswerStatus;
}

void NetSession::seatClient(const WelcomeMessage& welcome, const std::vector<int>& people, const std::vector<bool>& computer)
{
    Seats* seats = Seats::getInstance();
    // Copied first because own seats get their keys from local seats: if local seat 0 plays host
    // seat 1 and local seat 1 plays host seat 0, writing seat 0 in place would leave seat 1
    // reading keys already overwritten.
    const std::array<SeatKeys, seatCount> localKeys = seats->keys;
    SeatKinds kinds{};
    for (int seat = 0; seat < seatCount; ++seat) {
        const int kind = welcome.kinds[static_cast<std::size_t>(seat)];
        // Codes follow welcome: 0 for people anywhere, 1 for the computer, anything else empty.
        kinds[static_cast<std::size_t>(seat)] = kind == 0 ? SeatKind::person : kind == 1 ? SeatKind::computer : SeatKind::empty;
    }
    for (std::size_t i = 0; i < people.size(); ++i) {
        const auto seat = static_cast<std::size_t>(welcome.seats[i]);
        ownSeats[seat] = true;
        ownComputer[seat] = computer[i];
        localSeatOf[seat] = people[i];
        // The host marks joined seats as the computer's; here each own seat becomes a person or
        // the computer as this machine plays it.
        kinds[seat] = computer[i] ? SeatKind::computer : SeatKind::person;
    }
    seats->seat(kinds);
    for (int seat = 0; seat < seatCount; ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        // The keys of the seat this machine's person sits at play the seat the host gave.
        if (ownSeats[index])
            seats->keys[index] = localKeys[static_cast<std::size_t>(localSeatOf[index])];
        // Remote here means people on another machine: person seats not played by this one.
        seats->remote[index] = !ownSeats[index] && kinds[index] == SeatKind::person;
    }
    // The match's points are the host's, not the ones this machine started with.
    GameState::getInstance()->matchPoints = welcome.matchPoints;
    // Match commands stay with the host; the help note set in updateClient says so.
    InputHandler::getInstance()->matchCommands = false;
    for (std::size_t i = 0; i < people.size(); ++i)
        std::cout << seatNames[people[i]] << " joined " << hostName << ": plays " << seatNames[welcome.seats[i]] << std::endl;
}

void NetSession::receive()
{
    if (!enetHost)
        return;
    ENetEvent event;
    // Service with no wait: it returns 0 when nothing is queued and a negative value on error, and
    // either ends the loop.
    for (int handled = 0; handled < maxEventsPerFrame; ++handled) {
        if (enet_host_service(asHost(enetHost), &event, 0) <= 0)
            break;
        if (isClient())
            clientEvent(&event);
        else
            hostEvent(&event);
    }
    if (isClient()) {
        // The host sends a snapshot every snapshotInterval, paused or not: silence means it is gone.
        const double now = wallClock();
        // The silence is counted from the first frame, not from the join, so building the level
        // after the welcome is not counted.
        if (lastHostHeard <= 0.0)
            lastHostHeard = now;
        // Checked only while connected and not yet gone, so the line prints once.
        if (hostPeer && !hostGone && now - lastHostHeard > silenceLimit) {
            std::cout << "Lost the host: no answer for 5 s" << std::endl;
            hostGone = true;
            enet_peer_reset(static_cast<ENetPeer*>(hostPeer));
            hostPeer = nullptr;
        }
        return;
    }
    // A peer that connects and never says hello holds a connection for nothing; one that stops
    // sending once it played is gone.
    const double now = wallClock();
    // Iterates over a copy because dropPeer erases from peers.
    for (Peer* peer : std::vector<Peer*>(peers)) {
        const bool neverSaidHello = !peer->welcomed && now - peer->connectedAt > silenceLimit;
        // A welcomed peer that has not steered yet may still be building its level, so only
        // silence after its first steering counts. A refused peer is never welcomed and falls
        // under the first rule.
        const bool fellSilent = peer->welcomed && peer->steered && now - peer->lastHeard > silenceLimit;
        if (neverSaidHello || fellSilent)
            dropPeer(peer);
    }
}

void NetSession::hostEvent(void* rawEvent)
{
    auto* event = static_cast<ENetEvent*>(rawEvent);
    // Each connection gets a Peer record reached later through ENet's data pointer.
    if (event->type == ENET_EVENT_TYPE_CONNECT) {
        auto* peer = new Peer;
        peer->peer = event->peer;
        peer->address = peerAddress(event->peer);
        peer->connectedAt = wallClock();
        peer->windowStart = peer->connectedAt;
        event->peer->data = peer;
        enet_peer_timeout(event->peer, 0, enetTimeoutMinimumMs, enetTimeoutMaximumMs);
        peers.push_back(peer);
        return;
    }
    auto* peer = static_cast<Peer*>(event->peer->data);
    // The data pointer may be null (dropPeer clears it) or stale; only records still listed are
    // used.
    const auto known = std::find(peers.begin(), peers.end(), peer);
    if (event->type == ENET_EVENT_TYPE_DISCONNECT) {
        if (known != peers.end()) {
            if (peer->welcomed)
                leave(*peer);
            // A record is removed and freed here or in dropPeer, never in both, since dropPeer
            // clears the data pointer first.
            peers.erase(known);
            delete peer;
        }
        event->peer->data = nullptr;
        return;
    }
    if (event->type != ENET_EVENT_TYPE_RECEIVE)
        return;
    const std::size_t size = event->packet->dataLength;
    const std::optional<ClientMessage> message = decodeClientMessage(event->packet->data, size);
    // Destroyed before any early return, even for an unknown peer.
    enet_packet_destroy(event->packet);
    if (known == peers.end())
        return;
    // Any packet, even one that fails to decode, counts as heard and as traffic.
    peer->lastHeard = wallClock();
    if (!countTraffic(*peer, size)) {
        std::cout << "net: " << peer->address << " sends too much: dropped" << std::endl;
        dropPeer(peer);
        return;
    }
    if (!message)
        return;
    // Hello is taken once; a second hello, and steering before the welcome, are ignored.
    if (message->hello && !peer->welcomed)
        welcome(*peer, *message->hello);
    else if (message->steering && peer->welcomed)
        takeSteering(*peer, *message->steering);
}

void NetSession::dropPeer(Peer* peer)
{
    // Cleared first so no later event for this ENet peer reaches the freed record.
    peer->peer->data = nullptr;
    // Code 0 is not byeOnPurpose, so the dropped client prints "Lost the host". ENet reports no
    // disconnect event for an immediate disconnect, so the record is freed here.
    enet_peer_disconnect_now(peer->peer, 0);
    if (peer->welcomed)
        leave(*peer);
    peers.erase(std::find(peers.begin(), peers.end(), peer));
    delete peer;
}

bool NetSession::countTraffic(Peer& peer, std::size_t bytes)
{
    const double now = wallClock();
    // Fixed one-second windows, each starting at the first packet after the previous one ended.
    if (now - peer.windowStart >= 1.0) {
        peer.windowStart = now;
        peer.windowPackets = 0;
        peer.windowBytes = 0;
    }
    ++peer.windowPackets;
    peer.windowBytes += bytes;
    // With 240 packets a second allowed, the 241st packet within one window returns false, as does
    // any packet that takes the window past 16384 bytes.
    return peer.windowPackets <= maxPacketsPerSecond && peer.windowBytes <= static_cast<std::size_t>(maxBytesPerSecond);
}

void NetSession::welcome(Peer& peer, const HelloMessage& hello)
{
    RefusalMessage refusal;
    bool refused = true;
    Seats* seats = Seats::getInstance();
    // Seats are worked out before the checks; free seats are offered only when not recording.
    // Refusal reasons are tried in order: version, level, full.
    const std::optional<std::vector<int>> given = assignSeats(seats->kinds, seats->remote, static_cast<int>(hello.people.size()), !settings.recording);
    if (hello.protocol != netProtocolVersion || hello.gameVersion != gameVersion) {
        refusal.reason = RefusalReason::version;
        refusal.detail = versionDetail();
    } else if (hello.levelDigest != hostDigest) {
        refusal.reason = RefusalReason::level;
    } else if (!given) {
        refusal.reason = RefusalReason::full;
    } else {
        refused = false;
    }
    if (refused) {
        std::cout << "net: " << peer.address << " refused: "
                  << (refusal.reason == RefusalReason::full      ? "the match is full"
                      : refusal.reason == RefusalReason::version ? "another version"
                                                                 : "another level")
                  << std::endl;
        sendPacket(peer.peer, encodeRefusal(refusal), reliableChannel);
        // Disconnecting later lets the queued refusal go out before the goodbye. The record stays
        // until the disconnect event, or until receive drops it after 5 s.
        enet_peer_disconnect_later(peer.peer, byeOnPurpose);
        return;
    }
    bool newCube = false;
    WelcomeMessage message;
    for (std::size_t i = 0; i < given->size(); ++i) {
        const int seat = (*given)[i];
        const auto index = static_cast<std::size_t>(seat);
        // A seat given from empty has no cube yet, so the scene seats its cubes once all seats are
        // given.
        newCube = newCube || seats->kinds[index] == SeatKind::empty;
        // The host marks each given seat as the computer's and remote; when the peer leaves,
        // clearing remote lets the computer play on, even in a seat that was empty before.
        seats->kinds[index] = SeatKind::computer;
        seats->remote[index] = true;
        seats->remoteSteering[index] = Steering{};
        peer.seats.push_back(seat);
        peer.localSeats.push_back(hello.people[i]);
        message.seats.push_back(seat);
        std::cout << seatNames[hello.people[i]] << " joined from " << peer.address << ": plays " << seatNames[seat] << std::endl;
    }
    if (newCube)
        Scene::getInstance()->seatCubes();
    for (int seat = 0; seat < seatCount; ++seat) {
        const SeatKind kind = seats->kinds[static_cast<std::size_t>(seat)];
        const bool person = kind == SeatKind::person || seats->remote[static_cast<std::size_t>(seat)];
        // People here and remote people elsewhere both get 0, including the joining peer's own
        // seats, which seatClient sets again on its side.
        message.kinds[static_cast<std::size_t>(seat)] = person ? 0 : kind == SeatKind::computer ? 1 : 2;
    }
    message.matchPoints = GameState::getInstance()->matchPoints;
    peer.welcomed = true;
    sendPacket(peer.peer, encodeWelcome(message), reliableChannel);
    // The new player sees the world at once.
    lastSnapshot = -1.0;
}

void NetSession::leave(Peer& peer)
{
    Seats* seats = Seats::getInstance();
    for (const int seat : peer.seats) {
        const auto index = static_cast<std::size_t>(seat);
        // Seats no longer marked remote are skipped, so each leave line prints once.
        if (!seats->remote[index])
            continue;
        seats->remote[index] = false;
        // The kind stays computer from the welcome, so the computer takes the seat from here on.
        seats->remoteSteering[index] = Steering{};
        std::cout << seatNames[seat] << " left: the computer plays " << seatNames[seat] << std::endl;
    }
    peer.seats.clear();
    peer.welcomed = false;
}

void NetSession::takeSteering(Peer& peer, const SteeringMessage& message)
{
    // Sequenced delivery already drops older packets; a restarted counter is taken as it comes.
    peer.lastFrame = message.frame;
    peer.steered = true;
    Seats* seats = Seats::getInstance();
    for (const SeatSteering& entry : message.seats) {
        // Only the peer's own seats: nothing it sends steers another.
        if (std::find(peer.seats.begin(), peer.seats.end(), entry.seat) == peer.seats.end())
            continue;
        // entry.seat is a host seat in peer.seats, so it indexes both arrays within range.
        seats->remoteSteering[static_cast<std::size_t>(entry.seat)] = entry.steering;
        Steering& last = peer.steering[static_cast<std::size_t>(entry.seat)];
        // A key going from 0 to 1 changes x by 1 and marks the peer for an early snapshot; a stick
        // moving by 0.2 does not.
        if (std::fabs(entry.steering.x - last.x) >= sharpTurn || std::fabs(entry.steering.z - last.z) >= sharpTurn)
            peer.keyTurned = true;
        last = entry.steering;
    }
}

void NetSession::clientEvent(void* rawEvent)
{
    auto* event = static_cast<ENetEvent*>(rawEvent);
    if (event->type == ENET_EVENT_TYPE_DISCONNECT) {
        // hostGone guards the line so a timeout already reported by receive is not printed twice.
        if (!hostGone)
            std::cout << (event->data == byeOnPurpose ? "The host closed the match" : "Lost the host: no answer for 5 s")
                      << std::endl;
        hostGone = true;
        hostPeer = nullptr;
        return;
    }
    if (event->type != ENET_EVENT_TYPE_RECEIVE)
        return;
    // Any packet, even one that fails to decode, keeps the host counted as alive.
    lastHostHeard = wallClock();
    const std::optional<HostMessage> message = decodeHostMessage(event->packet->data, event->packet->dataLength);
    enet_packet_destroy(event->packet);
    if (!message || hostGone)
        return;
    if (message->snapshot) {
        // When the buffer does not take the snapshot, its story lines are neither printed nor
        // remembered.
        if (!buffer.add(*message->snapshot, wallClock()))
            return;
        // Null on the first snapshot, otherwise the last one told, so each line is printed once.
        for (const std::string& line : roundStoryLines(told ? &*told : nullptr, *message->snapshot))
            std::cout << line << std::endl;
        told = *message->snapshot;
    } else if (message->sounds) {
        GlobalSoundManager* sound = GlobalSoundManager::getInstance();
        for (const std::string& group : message->sounds->groups) {
            const std::string mark = announcementMark;
            // A group starting with the mark names a winner; the rest after the mark is the cube's
            // name.
            if (group.compare(0, mark.size(), mark) == 0) {
                const std::string winner = group.substr(mark.size());
                // Only the four cubes are ever announced.
                if (seatIndex(winner) >= 0)
                    sound->playGameOverSound(winner);
            } else {
                sound->playSound(group);
            }
        }
    }
}

void NetSession::updateClient(double frameTime)
{
    Gamepads::getInstance()->poll();
    InputHandler::getInstance()->handleKeys();
    Hud* hud = Hud::getInstance();
    // Set only while empty, so it is written once.
    if (hud->helpNote.empty())
        hud->helpNote = {"", "Over the network only the host", "pauses, resets or changes the match;", "here P and the others print a line"};

    GameState* state = GameState::getInstance();
    const SnapshotMessage* newest = buffer.newest();
    if (newest) {
        const int before = GameLogic::getInstance()->roundNumber;
        applyRound(*newest, ownSeats);
        // On a new round, the computer players forget every cube.
        if (GameLogic::getInstance()->roundNumber != before) {
            for (const auto& player : state->allPlayers)
                ComputerPlayers::getInstance()->forget(player.second);
        }
        const double hostNow = buffer.hostNow(wallClock());
        std::vector<CubeState> cubes;
        // Other cubes are drawn drawDelay (0.1 s) behind the host's clock: at an estimated host
        // time of 10.0 s, their state at 9.9 s.
        buffer.cubesAt(hostNow - drawDelay, cubes);
        for (CubeState cubeState : cubes) {
            const auto found = state->allPlayers.find(seatNames[cubeState.seat]);
            if (found == state->allPlayers.end())
                continue;
            if (ownSeats[static_cast<std::size_t>(cubeState.seat)]) {
                // The own cube as fresh as the host sent it: the key's effect shows one round trip later.
                for (const CubeState& latest : newest->cubes) {
                    if (latest.seat == cubeState.seat)
                        cubeState = extrapolateCube(latest, hostNow - newest->hostTime);
                }
            }
            placeCube(found->second, cubeState);
        }
    }

    // This machine's people steer their cubes; the host moves them.
    const Gamepads* gamepads = Gamepads::getInstance();
    for (int seat = 0; seat < seatCount; ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        if (!ownSeats[index])
            continue;
        const auto found = state->allPlayers.find(seatNames[seat]);
        if (found == state->allPlayers.end())
            continue;
        Cube* cube = found->second;
        Steering steering;
        if (ownComputer[index]) {
            // The computer steers an own seat only during a running round; otherwise the cube gets
            // zero steering.
            const bool inRound = state->activePlayers.count(cube->name) > 0 && newest && !newest->paused && !newest->roundOver;
            steering = inRound ? ComputerPlayers::getInstance()->steer(cube, frameTime) : Steering{};
        } else if (!state->helpShown) {
            // Gamepads are looked up by the local seat's name, since that is where this machine's
            // person sits.
            steering = combineSteering(steeringFromKeys(*cube->controller), gamepads->steeringFor(seatNames[localSeatOf[index]]));
        }
        // Written every frame for each own cube found; sendSteering reads it back from here.
        cube->controller->steering = steering;
    }

    // The level's own clocks and sounds would only echo the host's.
    GlobalSoundManager* sound = GlobalSoundManager::getInstance();
    // Scenery runs muted so its sounds do not double the host's, which arrive as sound messages.
    sound->silenced = true;
    Scene::getInstance()->updateScenery(frameTime);
    sound->silenced = false;
    // Trap state comes from the newest snapshot, only once one has arrived.
    if (newest)
        applyTraps(*newest);
}

void NetSession::send()
{
    if (!enetHost)
        return;
    if (isClient()) {
        sendSteering();
    } else {
        sendSounds();
        sendSnapshots();
    }
    // Pushes this frame's packets out now instead of at the next service call.
    enet_host_flush(asHost(enetHost));
}

void NetSession::sendSnapshots()
{
    const double now = wallClock();
    // Due on the first call, after an interval, or when the clock reads earlier than the last
    // send.
    const bool due = lastSnapshot < 0.0 || now - lastSnapshot >= snapshotInterval || now < lastSnapshot;
    const bool urgent = std::any_of(peers.begin(), peers.end(), [](const Peer* peer) { return peer->welcomed && peer->keyTurned; });
    if (!due && !urgent)
        return;
    // Only a due send moves the schedule, so an urgent send does not push back the regular one.
    if (due)
        lastSnapshot = now;
    // Nobody to send it to: the world is not even looked at.
    if (std::none_of(peers.begin(), peers.end(), [](const Peer* peer) { return peer->welcomed; }))
        return;
    // Captured once per send and shared; only echo differs between peers, so each is encoded on
    // its own.
    SnapshotMessage snapshot = captureWorld();
    snapshot.frame = ++frame;
    snapshot.hostTime = wallClock();
    for (Peer* peer : peers) {
        // A peer whose person just pressed or let go of a key sees the effect at once, not up to
        // a snapshot interval later.
        if (!peer->welcomed || !(due || peer->keyTurned))
            continue;
        peer->keyTurned = false;
        // The peer's newest steering frame, so it can tell which of its inputs this world already
        // reflects.
        snapshot.echo = peer->lastFrame;
        sendPacket(peer->peer, encodeSnapshot(snapshot), latestChannel);
    }
}

void NetSession::sendSounds()
{
    // The hook is installed on the first send, after start-up, so start-up sounds are not
    // forwarded.
    if (!soundsHeard) {
        // Set once the sound manager exists: the start-up's own sound is nobody else's.
        soundsHeard = true;
        GlobalSoundManager::getInstance()->onPlayed = [this](const std::string& group) {
            // Sounds beyond maxNetSounds, or with names longer than maxNetSoundName, are not
            // forwarded.
            if (heardSounds.size() < maxNetSounds && group.size() <= maxNetSoundName)
                heardSounds.push_back(group);
        };
    }
    if (heardSounds.empty())
        return;
    SoundsMessage message;
    // The swap empties heardSounds, so each sound is sent once; the bytes are encoded once for all
    // peers.
    message.groups.swap(heardSounds);
    const std::string bytes = encodeSounds(message);
    for (Peer* peer : peers) {
        if (peer->welcomed)
            sendPacket(peer->peer, bytes, reliableChannel);
    }
}

void NetSession::sendSteering()
{
    // Nothing is sent once the host is gone or before a connection exists.
    if (!hostPeer || hostGone)
        return;
    const GameState* state = GameState::getInstance();
    SteeringMessage message;
    std::vector<Steering> values;
    for (int seat = 0; seat < seatCount; ++seat) {
        if (!ownSeats[static_cast<std::size_t>(seat)])
            continue;
        const auto found = state->allPlayers.find(seatNames[seat]);
        // A seat without a cube sends zero steering.
        const Steering steering = found == state->allPlayers.end() ? Steering{} : found->second->controller->steering;
        message.seats.push_back(SeatSteering{seat, steering});
        values.push_back(steering);
    }
    const double now = wallClock();
    const double since = now - lastSteeringSent;
    const bool changed = values != lastSent;
    // Skip unless this is the first send, a change after at least 1/30 s, or 0.25 s of silence: a
    // change 20 ms after the last send waits; one after 40 ms goes; unchanged steering goes every
    // 0.25 s.
    if (lastSteeringSent >= 0.0 && !(changed && since >= steeringInterval) && since < steeringRefresh)
        return;
    lastSteeringSent = now;
    lastSent = values;
    // The host echoes this frame back in its snapshots.
    message.frame = ++frame;
    sendPacket(static_cast<ENetPeer*>(hostPeer), encodeSteering(message), latestChannel);
}

void NetSession::close()
{
    if (!enetHost)
        return;
    ENetHost* host = asHost(enetHost);
    if (isClient()) {
        // A graceful disconnect, queued behind outgoing data and carrying the on-purpose code, so
        // the other side prints that the match was closed.
        if (hostPeer && !hostGone)
            enet_peer_disconnect(static_cast<ENetPeer*>(hostPeer), byeOnPurpose);
    } else {
        for (Peer* peer : peers)
            enet_peer_disconnect(peer->peer, byeOnPurpose);
    }
    // A moment for the goodbyes to arrive; whoever misses them notices the silence later.
    const double deadline = wallClock() + 0.3;
    ENetEvent event;
    while (wallClock() < deadline) {
        const int got = enet_host_service(host, &event, 20);
        if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    // The ENet host itself stays until the destructor destroys it.
    hostPeer = nullptr;
}
