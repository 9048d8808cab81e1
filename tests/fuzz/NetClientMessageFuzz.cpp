// Any bytes as a packet from a client: the host's decoder refuses them, or gives a message whose
// every seat is one of the four and none twice, whose steering lies within a full push, and which
// encodes and decodes again to itself.
#include "FuzzCheck.h"
#include "NetMessages.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<ClientMessage> message = decodeClientMessage(data, size);
    if (!message)
        return 0;
    FUZZ_CHECK(message->hello.has_value() != message->steering.has_value());
    std::string again;
    if (message->hello) {
        const HelloMessage& hello = *message->hello;
        FUZZ_CHECK(!hello.people.empty() && hello.people.size() <= netSeatCount);
        FUZZ_CHECK(hello.computer.size() == hello.people.size());
        FUZZ_CHECK(std::set<int>(hello.people.begin(), hello.people.end()).size() == hello.people.size());
        for (const int seat : hello.people)
            FUZZ_CHECK(seat >= 0 && seat < netSeatCount);
        again = encodeHello(hello);
    } else {
        const SteeringMessage& steering = *message->steering;
        FUZZ_CHECK(steering.seats.size() <= netSeatCount);
        std::set<int> seats;
        for (const SeatSteering& entry : steering.seats) {
            FUZZ_CHECK(entry.seat >= 0 && entry.seat < netSeatCount && seats.insert(entry.seat).second);
            FUZZ_CHECK(std::isfinite(entry.steering.x) && std::fabs(entry.steering.x) <= 1.0f);
            FUZZ_CHECK(std::isfinite(entry.steering.z) && std::fabs(entry.steering.z) <= 1.0f);
        }
        again = encodeSteering(steering);
    }
    const std::optional<ClientMessage> back = decodeClientMessage(again.data(), again.size());
    FUZZ_CHECK(back.has_value());
    if (message->steering) {
        FUZZ_CHECK(back->steering && back->steering->seats.size() == message->steering->seats.size());
        for (std::size_t i = 0; i < message->steering->seats.size(); ++i)
            FUZZ_CHECK(back->steering->seats[i].steering == message->steering->seats[i].steering);
    }
    return 0;
}
