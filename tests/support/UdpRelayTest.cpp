// The test relay: it forwards both ways with one upstream socket per client, delays, drops with its
// seed, and reads its command line's addresses.
#include "UdpRelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <string>

namespace {

// A UDP socket on a free loopback port.
class LoopbackSocket {
public:
    // Blocking socket on a kernel-chosen loopback port; errors from socket, bind and getsockname
    // are not checked.
    LoopbackSocket() {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        ownPort = ntohs(local.sin_port);
    }
    ~LoopbackSocket() { close(fd); }

    uint16_t port() const { return ownPort; }

    void sendTo(uint16_t port, const std::string& text) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    // The next datagram within the time limit ("" when none came) and the port it came from.
    std::string receive(uint16_t* fromPort = nullptr, int limitMs = 2000) const {
        // Waits up to limitMs for a datagram; anything over 2048 bytes is cut to that size.
        pollfd watched{fd, POLLIN, 0};
        if (poll(&watched, 1, limitMs) != 1) return "";
        char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t size = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (fromPort) *fromPort = ntohs(from.sin_port);
        return size > 0 ? std::string(buffer, static_cast<size_t>(size)) : "";
    }

private:
    int fd = -1;
    uint16_t ownPort = 0;
};

// Each client's datagram reaches the host from a relay-owned port, different for each client and
// different from the client's own port.
TEST(UdpRelay, ForwardsBothWaysWithOneUpstreamPerClient) {
    LoopbackSocket host;
    LoopbackSocket first;
    LoopbackSocket second;
    testsupport::UdpRelay relay("127.0.0.1", host.port());

    uint16_t firstSeenAs = 0;
    uint16_t secondSeenAs = 0;
    first.sendTo(relay.port(), "from first");
    EXPECT_EQ(host.receive(&firstSeenAs), "from first");
    second.sendTo(relay.port(), "from second");
    EXPECT_EQ(host.receive(&secondSeenAs), "from second");
    ASSERT_NE(firstSeenAs, 0);
    EXPECT_NE(firstSeenAs, secondSeenAs);
    EXPECT_NE(firstSeenAs, first.port());

    // The host answers each on the socket it came from; each answer reaches its own client.
    host.sendTo(secondSeenAs, "to second");
    // The answers are sent in reverse order, to show that routing follows the socket and not the
    // arrival order.
    host.sendTo(firstSeenAs, "to first");
    uint16_t answeredFrom = 0;
    EXPECT_EQ(first.receive(&answeredFrom), "to first");
    // Answers come back from the relay's listening port, not from the upstream port.
    EXPECT_EQ(answeredFrom, relay.port());
    EXPECT_EQ(second.receive(), "to second");
    // 10 + 11 = 21 bytes up and 9 + 8 = 17 down. These can be read right after receipt because the
    // relay counts before it sends.
    EXPECT_EQ(relay.bytesUp(), std::string("from firstfrom second").size());
    EXPECT_EQ(relay.bytesDown(), std::string("to secondto first").size());
}

TEST(UdpRelay, DelaysEveryDatagramAtLeastItsDelay) {
    LoopbackSocket host;
    LoopbackSocket client;
    // Delay 150 ms with jitter ±20 ms, so every datagram takes at least 130 ms.
    testsupport::UdpRelay relay("127.0.0.1", host.port(), {150, 20, 0.0, 7});
    for (int i = 0; i < 5; ++i) {
        auto sent = std::chrono::steady_clock::now();
        client.sendTo(relay.port(), "ping");
        ASSERT_EQ(host.receive(), "ping");
        EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(130));
    }
}

TEST(UdpRelay, LosesItsShareOfDatagrams) {
    struct Case {
        double lossRate;
        int lowest;
        int highest;
    };
    // For 200 datagrams: a loss rate of 0 delivers all of them and 1 delivers none. A rate of 0.25
    // expects about 150, and the window 125 to 175 allows for chance.
    for (const Case& row : {Case{0.0, 200, 200}, Case{1.0, 0, 0}, Case{0.25, 125, 175}}) {
        SCOPED_TRACE(row.lossRate);
        LoopbackSocket host;
        LoopbackSocket client;
        testsupport::UdpRelay relay("127.0.0.1", host.port(), {0, 0, row.lossRate, 3});
        int arrived = 0;
        for (int i = 0; i < 200; ++i) {
            client.sendTo(relay.port(), "datagram");
            // Paced so that no socket buffer drops anything: what is lost, the relay lost.
            if (host.receive(nullptr, 20) == "datagram") ++arrived;
        }
        while (host.receive(nullptr, 300) == "datagram") ++arrived;
        EXPECT_GE(arrived, row.lowest);
        EXPECT_LE(arrived, row.highest);
        // Every datagram that did not arrive must be one the relay counted as lost.
        EXPECT_EQ(relay.datagramsLost(), 200u - arrived);
    }
}

TEST(UdpRelay, UnknownTargetThrows) {
    // The ".invalid" top-level domain is reserved and never resolves, so construction must throw.
    EXPECT_THROW(testsupport::UdpRelay("no-such-host.invalid", 26270), std::runtime_error);
}

TEST(UdpRelay, ProgramRelaysUntilStoppedAndSaysWhatPassed) {
    LoopbackSocket host;
    LoopbackSocket client;
    // "& echo $!" backgrounds the relay and prints its process id as the first line. The relay
    // shares the pipe, so its own lines follow.
    std::string command = std::string(QUORVEL_RELAY_BINARY) + " --target 127.0.0.1:" +
                          std::to_string(host.port()) + " --delay 10 & echo $!";
    FILE* relay = popen(command.c_str(), "r");
    ASSERT_NE(relay, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, relay), nullptr);
    pid_t pid = std::stoi(line);
    ASSERT_NE(fgets(line, sizeof line, relay), nullptr);
    std::string listening = line;
    // Checks that the line begins with the prefix (rfind at position 0); the port after the last
    // colon is then parsed.
    ASSERT_EQ(listening.rfind("relay: listening on 127.0.0.1:", 0), 0u) << listening;
    uint16_t port = static_cast<uint16_t>(std::stoi(listening.substr(listening.rfind(':') + 1)));
    client.sendTo(port, "hello");
    EXPECT_EQ(host.receive(), "hello");
    kill(pid, SIGTERM);
    ASSERT_NE(fgets(line, sizeof line, relay), nullptr);
    // Printed on SIGTERM: the 5 bytes of "hello" went up and nothing came down.
    EXPECT_STREQ(line, "relay: 5 bytes up, 0 bytes down, 0 datagrams lost\n");
    // pclose reports the shell's status, and the shell exited after the echo.
    EXPECT_EQ(pclose(relay), 0);

    // A missing target, an unresolvable target, a loss rate above 1 and a flag without its value
    // must each end with exit status 2.
    for (const char* bad : {"", " --target nowhere", " --target 127.0.0.1:1 --loss 2",
                            " --target 127.0.0.1:1 --delay"}) {
        SCOPED_TRACE(bad);
        std::string run = std::string(QUORVEL_RELAY_BINARY) + bad + " 2>/dev/null";
        EXPECT_EQ(WEXITSTATUS(std::system(run.c_str())), 2);
    }
}

TEST(UdpRelay, SplitsHostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1:26270", true, "127.0.0.1", 26270},
        {"localhost", true, "localhost", 0},
        {"[::1]:4000", true, "::1", 4000},
        {"[::1]", true, "::1", 0},
        {"::1", true, "::1", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:12a", false, "", 0},
        {"host:", false, "", 0},
        {"[::1", false, "", 0},
        {":80", false, "", 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        std::string host;
        // Starts at 1 so that a case expecting port 0 shows that splitHostPort wrote it.
        uint16_t port = 1;
        EXPECT_EQ(testsupport::splitHostPort(row.text, host, port), row.ok);
        if (row.ok) {
            EXPECT_EQ(host, row.host);
            EXPECT_EQ(port, row.port);
        }
    }
}

} // namespace
