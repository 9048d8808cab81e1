// The UDP relay: one poll loop over the listening socket, one upstream socket per client and a
// queue of datagrams waiting for their delivery time.
#include "UdpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <queue>
#include <random>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// A client as the relay's listening socket sees it.
struct ClientAddress {
    // Big enough for any address family; only the first `length` bytes are meaningful, as filled
    // in by recvfrom.
    sockaddr_storage address{};
    socklen_t length = 0;

    // Gives std::map a strict ordering: shorter addresses sort first, and equal lengths compare
    // just the filled bytes, so repeated datagrams from one sender find the same map entry.
    bool operator<(const ClientAddress& other) const {
        if (length != other.length) return length < other.length;
        return std::memcmp(&address, &other.address, length) < 0;
    }
};

// A datagram on its way: sent from `fromSocket` to `to` (or, for an upstream socket, to the
// address it is connected to) when `due` comes.
struct Pending {
    Clock::time_point due;
    // Tie-breaker for equal due times: datagrams scheduled at the same instant leave in the order
    // they were scheduled.
    uint64_t order = 0;
    int socket = -1;
    // True: sent with sendto from the listening socket to `to`. False: sent with send on a
    // connected upstream socket, and `to` is not used.
    bool toClient = false;
    ClientAddress to;
    std::vector<unsigned char> bytes;

    // Used through std::greater, so the priority queue is a min-heap. Its top is the earliest
    // `due`, then the lowest `order`; for two zero-delay datagrams at one instant, order 4 leaves
    // before order 5.
    bool operator>(const Pending& other) const {
        return due != other.due ? due > other.due : order > other.order;
    }
};

int makeSocket(int family) {
    int fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::runtime_error(std::string("relay: socket: ") + std::strerror(errno));
    return fd;
}

} // namespace

// Traces: "[::1]:4000" gives host "::1" and port 4000; "::1" has two colons, so all of it is the
// host and the port is 0; ":80" fails on its empty host.
bool splitHostPort(const std::string& text, std::string& host, uint16_t& port) {
    std::string portText;
    if (!text.empty() && text[0] == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos) return false;
        host = text.substr(1, close - 1);
        // After the closing bracket there must be nothing or ":port"; "[::1]x" fails.
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return false;
            portText = text.substr(close + 2);
        }
    } else {
        size_t colon = text.rfind(':');
        // A port is split off only when there is exactly one colon. More than one means a bare
        // IPv6 address.
        if (colon != std::string::npos && text.find(':') == colon) {
            host = text.substr(0, colon);
            portText = text.substr(colon + 1);
        } else {
            host = text;
        }
    }
    port = 0;
    if (host.empty()) return false;
    // No port is accepted only when the text does not end in a colon, so "host:" and "[::1]:"
    // fail.
    if (portText.empty()) return text.back() != ':';
    // The five-digit cap keeps std::stoul from overflowing or throwing. "65536" passes this check
    // and is then rejected by the range test.
    if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long value = std::stoul(portText);
    if (value < 1 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

UdpRelay::UdpRelay(const std::string& targetHost, uint16_t targetPort, RelayFaults faults,
                   uint16_t listenPort)
    : faults(faults), targetHost(targetHost), targetPort(targetPort) {
    // Bound to loopback only. A listenPort of 0 lets the kernel pick a free port, which
    // getsockname reads back into this->listenPort.
    listenSocket = makeSocket(AF_INET);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(listenPort);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (bind(listenSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(listenSocket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        std::string why = std::strerror(errno);
        close(listenSocket);
        throw std::runtime_error("relay: bind: " + why);
    }
    this->listenPort = ntohs(local.sin_port);
    int wake[2];
    // The read end of this pipe is polled beside the sockets. The destructor writes one byte to it
    // to stop the thread.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listenSocket);
        throw std::runtime_error(std::string("relay: pipe: ") + std::strerror(errno));
    }
    wakeRead = wake[0];
    wakeWrite = wake[1];
    // Resolving the target now turns a bad name into an exception here, not a silent relay.
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // This lookup only checks the name and is freed at once; run() resolves it again for itself.
    if (getaddrinfo(targetHost.c_str(), std::to_string(targetPort).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        close(listenSocket);
        close(wakeRead);
        close(wakeWrite);
        throw std::runtime_error("relay: cannot resolve " + targetHost);
    }
    freeaddrinfo(found);
    // Started last, once every descriptor it polls exists.
    worker = std::thread([this] { run(); });
}

// The wake byte makes poll return. The join must come before the closes so that the thread never
// touches a closed descriptor.
UdpRelay::~UdpRelay() {
    char stop = 1;
    (void)!write(wakeWrite, &stop, 1);
    if (worker.joinable()) worker.join();
    close(listenSocket);
    close(wakeRead);
    close(wakeWrite);
}

void UdpRelay::run() {
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* target = nullptr;
    // If resolution fails here, the thread ends at once and nothing is forwarded.
    if (getaddrinfo(targetHost.c_str(), std::to_string(targetPort).c_str(), &hints, &target) != 0)
        return;

    // Entries are never removed while the relay runs; their sockets are closed only when the loop
    // ends.
    std::map<ClientAddress, int> upstreamOf;  // client -> its socket towards the target
    std::map<int, ClientAddress> clientOf;    // upstream socket -> its client
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue;
    // Losses and jitter come from this one generator, so the same seed and the same sequence of
    // arrivals repeat the same outcomes.
    std::mt19937 random(faults.seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> jitter(-faults.jitterMs, faults.jitterMs);
    uint64_t order = 0;
    std::vector<unsigned char> buffer(65536);

    // Copies the first `size` bytes of the shared buffer, so it must run before the next receive
    // overwrites it. A lost datagram draws no jitter value. With delayMs 150 and jitterMs 20 the
    // delay is 130 to 170 ms; with delay 10 and a jitter draw of -15 it clamps to 0.
    auto schedule = [&](int socket, bool toClient, const ClientAddress& to, ssize_t size) {
        if (faults.lossRate > 0.0 && chance(random) < faults.lossRate) {
            ++lost;
            return;
        }
        int delay = std::max(0, faults.delayMs + (faults.jitterMs > 0 ? jitter(random) : 0));
        Pending pending;
        pending.due = Clock::now() + std::chrono::milliseconds(delay);
        pending.order = order++;
        pending.socket = socket;
        pending.toClient = toClient;
        pending.to = to;
        pending.bytes.assign(buffer.begin(), buffer.begin() + size);
        queue.push(std::move(pending));
    };

    for (;;) {
        // Deliver everything that is due.
        auto now = Clock::now();
        while (!queue.empty() && queue.top().due <= now) {
            const Pending& next = queue.top();
            // Counted before it is handed on, so that whoever receives it already sees it counted.
            (next.toClient ? down : up) += next.bytes.size();
            // Send failures are ignored; the datagram is simply gone.
            if (next.toClient) {
                sendto(next.socket, next.bytes.data(), next.bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&next.to.address), next.to.length);
            } else {
                send(next.socket, next.bytes.data(), next.bytes.size(), 0);
            }
            // Popped only after use, because `next` refers to the top element.
            queue.pop();
        }
        // -1 makes poll wait with no limit when nothing is queued. Otherwise it waits until the
        // earliest due time, at least 1 ms, because truncation (0.4 ms becomes 0) would make poll
        // return at once and spin.
        int timeout = -1;
        if (!queue.empty()) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(queue.top().due - now);
            timeout = static_cast<int>(std::max<long long>(1, wait.count()));
        }

        // Rebuilt on every pass because new clients add sockets. Index 0 is the wake pipe, 1 the
        // listening socket, and 2 onwards the upstream sockets.
        std::vector<pollfd> watched{{wakeRead, POLLIN, 0}, {listenSocket, POLLIN, 0}};
        for (const auto& [socket, client] : clientOf) watched.push_back({socket, POLLIN, 0});
        if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) break;
        // Stopping drops whatever is still queued.
        if (watched[0].revents & POLLIN) break;

        if (watched[1].revents & POLLIN) {
            // Drains the non-blocking socket until recvfrom fails, normally with EAGAIN.
            for (;;) {
                ClientAddress from;
                from.length = sizeof from.address;
                ssize_t size = recvfrom(listenSocket, buffer.data(), buffer.size(), 0,
                                        reinterpret_cast<sockaddr*>(&from.address), &from.length);
                if (size < 0) break;
                auto known = upstreamOf.find(from);
                int upstream;
                if (known != upstreamOf.end()) {
                    upstream = known->second;
                } else {
                    // A socket is created per new client and connected, so plain send reaches the
                    // target and only the target's replies arrive on it. If creation or connect
                    // fails, that datagram is dropped.
                    upstream = socket(target->ai_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                    if (upstream < 0) continue;
                    if (connect(upstream, target->ai_addr, target->ai_addrlen) != 0) {
                        close(upstream);
                        continue;
                    }
                    upstreamOf[from] = upstream;
                    clientOf[upstream] = from;
                }
                schedule(upstream, false, from, size);
            }
        }
        // POLLERR is included because the target's ICMP errors are reported on these connected
        // sockets.
        for (size_t i = 2; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLERR))) continue;
            for (;;) {
                ssize_t size = recv(watched[i].fd, buffer.data(), buffer.size(), 0);
                if (size < 0) {
                    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                    continue;  // an ICMP error (target not listening yet) is consumed and ignored
                }
                // Replies go out through the listening socket, so the client sees them come from
                // the relay's port.
                schedule(listenSocket, true, clientOf[watched[i].fd], size);
            }
        }
    }
    // Upstream sockets belong to this thread; the others are closed by the destructor.
    for (const auto& [socket, client] : clientOf) close(socket);
    freeaddrinfo(target);
}

} // namespace testsupport
