// Any bytes as a packet from the host: a client's decoder refuses them, or gives a message whose
// seats are the four and none twice, whose cubes lie at finite places with health within full and
// none, whose counts stay within their limits, and which encodes and decodes again.
#include "FuzzCheck.h"
#include "NetMessages.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>

namespace {

// True for 0 up to netSeatCount - 1; with four seats, 3 passes while 4 and -1 fail.
bool isSeat(int seat)
{
    return seat >= 0 && seat < netSeatCount;
}

// Takes a float array of any fixed length, so position, rotation and velocity share one check
// whatever their lengths; an empty array counts as finite.
template <std::size_t count>
bool allFinite(const std::array<float, count>& values)
{
    for (const float value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<HostMessage> message = decodeHostMessage(data, size);
    if (!message)
        return 0;
    // Each has_value converts to 0 or 1, so the sum counts how many parts the decoder filled.
    const int kinds = message->welcome.has_value() + message->refusal.has_value() + message->snapshot.has_value() +
                      message->sounds.has_value();
    // A decoded message must carry exactly one part; none or two both abort.
    FUZZ_CHECK(kinds == 1);
    std::string again;
    if (message->welcome) {
        FUZZ_CHECK(!message->welcome->seats.empty() && message->welcome->seats.size() <= netSeatCount);
        for (const int seat : message->welcome->seats)
            FUZZ_CHECK(isSeat(seat));
        // Every kind in the welcome must lie in 0 to 2; the seat list itself was bounded just
        // above.
        for (const int kind : message->welcome->kinds)
            FUZZ_CHECK(kind >= 0 && kind <= 2);
        again = encodeWelcome(*message->welcome);
    } else if (message->refusal) {
        FUZZ_CHECK(message->refusal->detail.size() <= 64);
        again = encodeRefusal(*message->refusal);
    } else if (message->snapshot) {
        const SnapshotMessage& snapshot = *message->snapshot;
        // Both lists are capped at the seat count here, before their entries are checked for
        // duplicates below.
        FUZZ_CHECK(snapshot.cubes.size() <= netSeatCount && snapshot.roundOrder.size() <= netSeatCount);
        FUZZ_CHECK(snapshot.laserBeams.size() <= maxNetLasers);
        FUZZ_CHECK(std::isfinite(snapshot.roundTime) && std::isfinite(snapshot.hostTime) && std::isfinite(snapshot.spin));
        // A winner seat is set only once the match is over; until then it must hold -1.
        FUZZ_CHECK(snapshot.matchOver ? isSeat(snapshot.matchWinner) : snapshot.matchWinner == -1);
        std::set<int> seats;
        for (const CubeState& cube : snapshot.cubes) {
            FUZZ_CHECK(isSeat(cube.seat) && seats.insert(cube.seat).second);
            FUZZ_CHECK(allFinite(cube.position) && allFinite(cube.rotation) && allFinite(cube.velocity));
            FUZZ_CHECK(cube.health >= 0.0f && cube.health <= 1.0f);
        }
        // A seat listed twice in the round order fails, just as a repeated cube seat does.
        std::set<int> out;
        for (const int seat : snapshot.roundOrder)
            FUZZ_CHECK(isSeat(seat) && out.insert(seat).second);
        again = encodeSnapshot(snapshot);
    } else {
        FUZZ_CHECK(message->sounds->groups.size() <= maxNetSounds);
        for (const std::string& group : message->sounds->groups)
            FUZZ_CHECK(!group.empty() && group.size() <= maxNetSoundName);
        again = encodeSounds(*message->sounds);
    }
    // The re-encoded bytes only have to decode again; unlike the client test, no field is compared
    // back.
    FUZZ_CHECK(decodeHostMessage(again.data(), again.size()).has_value());
    return 0;
}
