// A UDP relay for network tests and benchmarks: it stands between the game's clients and its host
// on the loopback interface and delays, jitters and drops datagrams the way a real network does.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace testsupport {

// What the relay does to every datagram, each way: it is lost with probability lossRate, else
// delivered after delayMs plus a uniform jitter in [-jitterMs, +jitterMs] (never before it came, so
// jitter may reorder datagrams). The seed makes a run's losses and delays repeatable.
struct RelayFaults {
    int delayMs = 0;
    int jitterMs = 0;
    double lossRate = 0.0;
    unsigned seed = 1;
};

// Listens on a free UDP port of the loopback interface. Every client address that sends to it gets
// a socket of its own towards the target, so the target sees one peer per client; what the target
// answers on that socket goes back to that client. Runs on a thread of its own until destroyed.
// Throws std::runtime_error when the target cannot be resolved or no socket can be had.
class UdpRelay {
public:
    UdpRelay(const std::string& targetHost, uint16_t targetPort, RelayFaults faults = {},
             uint16_t listenPort = 0);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // The port on 127.0.0.1 that clients send to in place of the target's.
    uint16_t port() const { return listenPort; }
    // Payload bytes handed on so far: from clients to the target, and from the target to clients.
    uint64_t bytesUp() const { return up.load(); }
    uint64_t bytesDown() const { return down.load(); }
    // Datagrams dropped so far, both ways together.
    uint64_t datagramsLost() const { return lost.load(); }

private:
    void run();

    RelayFaults faults;
    int listenSocket = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    uint16_t listenPort = 0;
    std::string targetHost;
    uint16_t targetPort = 0;
    std::atomic<uint64_t> up{0};
    std::atomic<uint64_t> down{0};
    std::atomic<uint64_t> lost{0};
    std::thread worker;
};

// Splits "HOST:PORT", "[V6ADDRESS]:PORT" or "HOST" (port 0) into its parts; false when the port is
// not a number from 1 to 65535 or the brackets do not close.
bool splitHostPort(const std::string& text, std::string& host, uint16_t& port);

} // namespace testsupport
