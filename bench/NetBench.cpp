// Network play: what a client costs the host, and what a client sees and sends.
//
//   quorvel_bench_net --host-cost   this process hosts a match of four computer players (window,
//                                   scene, rules, physics) and times the host's network work per
//                                   frame (receiving, snapshots, sounds) with no client and with
//                                   three clients joined (raw ENet peers that steer every frame)
//   quorvel_bench_net --client      the built game hosts a match in its own process; this process
//                                   joins it through the test relay at 50 ms each way, presses a
//                                   steering key again and again and times each press until its own
//                                   cube moves; the relay counts the bytes each way
//
// Frames run at 60 a second by the wall clock, as the game plays them on a display that keeps
// pace. Targets: at most 50 us of the host's time per client per frame; at most 64 kbit/s down
// and 16 kbit/s up per client; a key's effect on the own cube at most 50 ms beyond the round trip.
#include "BenchSupport.h"

#include "Config.h"
#include "Cube.h"
#include "Game.h"
#include "GameState.h"
#include "MeshStorage.h"
#include "NetSession.h"
#include "UdpRelay.h"
#include "WorldDigest.h"

#include <enet/enet.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace {

constexpr double framePeriod = 1.0 / 60.0;
constexpr double relayDelayMs = 50.0;

void waitForNextFrame(double& next)
{
    next += framePeriod;
    const double left = next - bench::monotonicSeconds();
    if (left > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    else
        next = bench::monotonicSeconds();
}

SeatKinds seatsFrom(const std::string& spec)
{
    SeatKinds kinds;
    std::string problem;
    parseSeats(spec, kinds, problem, 1);
    return kinds;
}

// A peer that is not the game: joins with one person and steers its seat every frame.
struct RawClient {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int seat = -1;
    std::uint32_t frame = 0;

    RawClient(int port, const HelloMessage& hello)
    {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        peer = enet_host_connect(host, &address, 2, netProtocolVersion);
        helloBytes = encodeHello(hello);
    }
    ~RawClient() { enet_host_destroy(host); }

    void service()
    {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                enet_peer_send(peer, 1, enet_packet_create(helloBytes.data(), helloBytes.size(), ENET_PACKET_FLAG_RELIABLE));
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const auto message = decodeHostMessage(event.packet->data, event.packet->dataLength);
                if (message && message->welcome)
                    seat = message->welcome->seats.at(0);
                enet_packet_destroy(event.packet);
            }
        }
        if (seat < 0)
            return;
        SteeringMessage steering;
        steering.frame = ++frame;
        steering.seats = {SeatSteering{seat, Steering{(frame / 30) % 2 ? 1.0f : -1.0f, 0.0f}}};
        const std::string bytes = encodeSteering(steering);
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), 0));
        enet_host_flush(host);
    }

    std::string helloBytes;
};

int hostCost()
{
    const int port = 26990;
    Options options;
    options.seats = seatsFrom("cccc");
    options.matchPoints = 0;
    NetSession session(NetSettings{true, port, std::nullopt, false});
    std::uint64_t digest = 0;
    {
        bench::QuietConsole quiet;
        loadConfig();
        seatPlayers(options);
        setMatchLength(options);
        digest = levelDigest(*MeshStorage::getInstance());
        if (session.start(digest) != 0)
            return 1;
        init();
    }
    enet_initialize();
    HelloMessage hello;
    hello.gameVersion = versionText().substr(8);
    hello.levelDigest = digest;
    hello.people = {0};
    hello.computer = {false};

    // Times the host's network work over a number of frames with the given raw clients.
    auto measure = [&](std::vector<std::unique_ptr<RawClient>>& clients, int frames) {
        bench::QuietConsole quiet;
        double spent = 0.0;
        double next = bench::monotonicSeconds();
        for (int i = 0; i < frames; ++i) {
            for (auto& client : clients)
                client->service();
            const double start = bench::monotonicSeconds();
            session.receive();
            const double received = bench::monotonicSeconds();
            updateWorld(framePeriod);
            const double updated = bench::monotonicSeconds();
            session.send();
            spent += (received - start) + (bench::monotonicSeconds() - updated);
            waitForNextFrame(next);
        }
        return spent / frames;
    };

    constexpr int frames = 900;
    std::vector<std::unique_ptr<RawClient>> none;
    measure(none, 120);
    const double alone = measure(none, frames);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<RawClient>(port, hello));
    measure(clients, 180);  // joins and welcomes
    int seated = 0;
    for (const auto& client : clients)
        seated += client->seat >= 0;
    if (seated != 3) {
        std::cout << "host cost: only " << seated << " of 3 clients were seated" << std::endl;
        return 1;
    }
    const double withThree = measure(clients, frames);
    clients.clear();
    enet_deinitialize();
    bench::reportResult("host network work per frame, no client", alone * 1e6, "us");
    bench::reportResult("host network work per frame, three clients", withThree * 1e6, "us");
    bench::reportTarget("host time per client per frame", (withThree - alone) / 3.0 * 1e6, 50.0, "us");
    return 0;
}

int clientView()
{
    const int port = 26991;
    const auto host = testsupport::startMachine("--host " + std::to_string(port) + " --seats cccc --match-points 0 --frames 100000000");
    if (host->waitForLine("------FINISHED INITIALIZATION------", 0, 90.0) == std::string::npos) {
        std::cout << host->output();
        return 1;
    }
    testsupport::UdpRelay relay("127.0.0.1", static_cast<uint16_t>(port),
                                testsupport::RelayFaults{static_cast<int>(relayDelayMs), 0, 0.0, 1});
    testsupport::FakeKeyboard keys;
    Options options;
    options.seats = seatsFrom("h---");
    JoinAddress address;
    address.host = "127.0.0.1";
    address.port = relay.port();
    NetSession session(NetSettings{false, 0, address, false});
    {
        bench::QuietConsole quiet;
        loadConfig();
        seatPlayers(options);
        if (session.start(levelDigest(*MeshStorage::getInstance())) != 0)
            return 1;
        init();
    }
    Cube* own = GameState::getInstance()->allPlayers.at("Blue");
    double next = bench::monotonicSeconds();
    auto frame = [&] {
        session.receive();
        session.updateClient(framePeriod);
        session.send();
        waitForNextFrame(next);
    };
    std::vector<double> delays;
    double down = 0.0;
    double up = 0.0;
    {
        bench::QuietConsole quiet;
        for (int i = 0; i < 180; ++i)
            frame();
        const std::uint64_t upStart = relay.bytesUp();
        const std::uint64_t downStart = relay.bytesDown();
        const double start = bench::monotonicSeconds();
        for (int trial = 0; trial < 16; ++trial) {
            // Forward (W) and back (S) in turn: each press turns the cube's speed the other way.
            const int key = trial % 2 == 0 ? 87 : 83;
            const float sign = trial % 2 == 0 ? -1.0f : 1.0f;
            const float before = static_cast<float>(own->getRigidBody()->getLinearVelocity().z());
            keys.press(key);
            const double pressed = bench::monotonicSeconds();
            double moved = -1.0;
            while (bench::monotonicSeconds() - pressed < 1.0) {
                frame();
                const float now = static_cast<float>(own->getRigidBody()->getLinearVelocity().z());
                if (moved < 0.0 && (now - before) * sign > 0.2f)
                    moved = bench::monotonicSeconds();
                if (moved >= 0.0 && bench::monotonicSeconds() - pressed > 0.25)
                    break;
            }
            keys.release(key);
            if (moved >= 0.0)
                delays.push_back((moved - pressed) * 1000.0);
            for (int i = 0; i < 45; ++i)
                frame();
        }
        const double seconds = bench::monotonicSeconds() - start;
        down = static_cast<double>(relay.bytesDown() - downStart) * 8.0 / 1000.0 / seconds;
        up = static_cast<double>(relay.bytesUp() - upStart) * 8.0 / 1000.0 / seconds;
        session.close();
    }
    // The relay counts what ENet puts in each datagram (its own headers too), not the 28 bytes of
    // IP and UDP headers around it.
    bench::reportTarget("bytes down per client (ENet payload)", down, 64.0, "kbit/s");
    bench::reportTarget("bytes up per client (ENet payload)", up, 16.0, "kbit/s");
    if (delays.size() < 8) {
        std::cout << "client view: the own cube moved after only " << delays.size() << " of 16 presses" << std::endl;
        return 1;
    }
    const bench::Statistics statistics = bench::summarize(delays);
    bench::reportResult("key to motion on the client, median, 50 ms relay each way", statistics.median, "ms");
    bench::reportResult("key to motion on the client, slowest", statistics.max, "ms");
    bench::reportTarget("key to motion beyond the relay's round trip (median)", statistics.median - 2 * relayDelayMs, 50.0, "ms");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::useRepositoryDataFolder();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--host-cost")
        return hostCost();
    if (mode == "--client")
        return clientView();
    std::cout << "usage: quorvel_bench_net --host-cost | --client" << std::endl;
    return 2;
}
