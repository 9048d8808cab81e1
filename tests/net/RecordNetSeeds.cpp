// Records the fuzz targets' seeds for the network messages from a real match: the built game
// hosts, this program joins it as a client over the loopback interface and keeps the packets both
// ways (hello, steering; welcome, snapshots, sounds, a refusal) in tests/fuzz/corpus/net_client/
// and net_host/. Run from the repository root under a virtual display, after a change to the
// messages: build/tests/net/record_net_seeds
#include "MeshStorage.h"
#include "NetMessages.h"
#include "TestSupport.h"
#include "WorldDigest.h"

#include <enet/enet.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace {

constexpr int port = 26999;

std::string gameVersion()
{
    std::string version = testsupport::runCommand("'" + testsupport::gameBinary() + "' --version", ".").output;
    version = version.substr(version.find(' ') + 1);
    return version.substr(0, version.find('\n'));
}

void keep(const std::string& folder, const std::string& name, const void* data, std::size_t size)
{
    const std::string path = testsupport::sourceDir() + "/tests/fuzz/corpus/" + folder + "/" + name;
    testsupport::writeFile(path, std::string(static_cast<const char*>(data), size));
    std::cout << path << ": " << size << " bytes" << std::endl;
}

// Joins with the hello; keeps up to `seconds` of the host's packets, sending steering meanwhile.
void join(const HelloMessage& hello, double seconds, bool keepSteering)
{
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    ENetHost* me = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetPeer* peer = enet_host_connect(me, &address, 2, netProtocolVersion);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    int snapshots = 0;
    int sounds = 0;
    int steerings = 0;
    double lastSteering = 0.0;
    ENetEvent event;
    while (elapsed() < seconds) {
        if (keepSteering && elapsed() - lastSteering > 0.05 && peer->state == ENET_PEER_STATE_CONNECTED) {
            lastSteering = elapsed();
            SteeringMessage steering;
            steering.frame = static_cast<std::uint32_t>(++steerings);
            steering.seats = {SeatSteering{0, Steering{static_cast<float>(steerings % 3) - 1.0f, 0.5f}}};
            const std::string bytes = encodeSteering(steering);
            if (steerings <= 2)
                keep("net_client", "steering-" + std::to_string(steerings), bytes.data(), bytes.size());
            enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), 0));
        }
        if (enet_host_service(me, &event, 10) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            const std::string bytes = encodeHello(hello);
            enet_peer_send(peer, 1, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            const std::optional<HostMessage> message = decodeHostMessage(event.packet->data, event.packet->dataLength);
            if (message && message->welcome)
                keep("net_host", "welcome", event.packet->data, event.packet->dataLength);
            if (message && message->refusal)
                keep("net_host", "refusal", event.packet->data, event.packet->dataLength);
            // Snapshots from across the match: at its start, and later ones with cubes out.
            if (message && message->snapshot && (++snapshots == 1 || snapshots % 100 == 0))
                keep("net_host", "snapshot-" + std::to_string(snapshots), event.packet->data, event.packet->dataLength);
            if (message && message->sounds && ++sounds <= 3)
                keep("net_host", "sounds-" + std::to_string(sounds), event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            break;
        }
    }
    enet_peer_disconnect_now(peer, 1);
    enet_host_destroy(me);
}

} // namespace

int main()
{
    testsupport::useRepositoryDataFolder();
    const auto host = testsupport::startMachine("--host " + std::to_string(port) + " --seats cccc --match-points 0 --frames 1000000");
    if (host->waitForLine("------FINISHED INITIALIZATION------", 0, 90.0) == std::string::npos) {
        std::cout << host->output();
        return 1;
    }
    if (enet_initialize() != 0)
        return 1;
    HelloMessage hello;
    hello.gameVersion = gameVersion();
    hello.levelDigest = levelDigest(*MeshStorage::getInstance());
    hello.people = {0, 3};
    hello.computer = {false, true};
    const std::string bytes = encodeHello(hello);
    keep("net_client", "hello", bytes.data(), bytes.size());
    HelloMessage otherLevel = hello;
    otherLevel.levelDigest ^= 1;
    join(otherLevel, 3.0, false);
    join(hello, 40.0, true);
    enet_deinitialize();
    return 0;
}
