// quorvel_udp_relay: the test relay as a program of its own, for benchmarks and shell scripts.
// It prints the port it listens on, relays until SIGINT or SIGTERM, then prints what passed.
#include "UdpRelay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <unistd.h>

namespace {

// Set by the signal handler and polled by main; volatile sig_atomic_t is the type a handler may
// portably assign.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: quorvel_udp_relay --target HOST:PORT [--listen PORT] [--delay MS] "
                 "[--jitter MS] [--loss RATE] [--seed N]\n");
    return 2;
}

bool number(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    // Accepts only text that parses whole and lands in [low, high]: "12ms" stops at 'm', "" leaves
    // end at text, and "-1" with low 0 fails the range.
    return end != text && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv) {
    std::string host;
    uint16_t port = 0;
    uint16_t listen = 0;
    testsupport::RelayFaults faults;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Every option takes a value, so an option left last is refused before argv[++i] would
        // read past the end.
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        double parsed = 0;
        if (option == "--target") {
            if (!testsupport::splitHostPort(value, host, port) || port == 0) return usage();
        } else if (option == "--listen" && number(value, 0, 65535, parsed)) {
            // Reached only when the value parsed and lay in range; anything else falls to usage.
            // The casts truncate, so --delay 2.7 gives 2.
            listen = static_cast<uint16_t>(parsed);
        } else if (option == "--delay" && number(value, 0, 10000, parsed)) {
            faults.delayMs = static_cast<int>(parsed);
        } else if (option == "--jitter" && number(value, 0, 10000, parsed)) {
            faults.jitterMs = static_cast<int>(parsed);
        } else if (option == "--loss" && number(value, 0, 1, parsed)) {
            faults.lossRate = parsed;
        } else if (option == "--seed" && number(value, 0, 4294967295.0, parsed)) {
            faults.seed = static_cast<unsigned>(parsed);
        } else {
            return usage();
        }
    }
    // --target is the only required option; given twice, the last one wins.
    if (host.empty()) return usage();
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    try {
        testsupport::UdpRelay relay(host, port, faults, listen);
        std::printf("relay: listening on 127.0.0.1:%u\n", relay.port());
        // Flushed so that a script reading the port through a pipe sees it at once; the loop below
        // notices a stop within about one 50 ms sleep.
        std::fflush(stdout);
        while (!stopRequested) usleep(50 * 1000);
        std::printf("relay: %llu bytes up, %llu bytes down, %llu datagrams lost\n",
                    static_cast<unsigned long long>(relay.bytesUp()),
                    static_cast<unsigned long long>(relay.bytesDown()),
                    static_cast<unsigned long long>(relay.datagramsLost()));
    } catch (const std::exception& error) {
        // A relay that cannot start reports why and exits with 1, apart from the 2 of bad usage.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
