// Any bytes as a replay file: the reader either refuses them with its one line, or returns a
// replay whose counts match what the bytes hold (read here by the generated parser): one frame per
// frame entry, the end's count, one steering value per player and frame, the values and digests
// as stored, every value a frame can steer with, a digest wherever the writer always puts one,
// clocks a real match can have, and every controller change in a real slot with a printable name.
#include "FuzzCheck.h"
#include "Platform.h"
#include "ReplayFile.h"
#include "ReplayProto.pb.h"
#include "Seats.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    const bool accepted = parseReplay(bytes, "fuzz", replay, error);
    if (!accepted) {
        FUZZ_CHECK(error.rfind("replay: fuzz: ", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        FUZZ_CHECK(replay.frames.empty() && replay.steering.empty());
        return 0;
    }
    FUZZ_CHECK(error.empty());

    proto::ReplayFile message;
    FUZZ_CHECK(message.ParseFromString(bytes));
    FUZZ_CHECK(message.magic() == replayMagic);
    FUZZ_CHECK(message.formatversion() >= oldestReplayFormatVersion && message.formatversion() <= replayFormatVersion);
    FUZZ_CHECK(replay.formatVersion == message.formatversion());
    FUZZ_CHECK(replay.formatVersion < 2 || (message.end().has_worlddigest() && replay.endDigest == message.end().worlddigest()));
    FUZZ_CHECK(std::fabs(replay.start.startClock) <= maxReplaySpanSeconds);
    const std::size_t players = static_cast<std::size_t>(message.start().players_size());
    FUZZ_CHECK(players >= 1 && players <= maxReplayPlayers);
    FUZZ_CHECK(replay.start.players.size() == players);
    FUZZ_CHECK(replay.start.seats.empty() || replay.start.seats.size() == static_cast<std::size_t>(seatCount));
    FUZZ_CHECK(replay.start.keys.size() == static_cast<std::size_t>(message.start().keys_size()));
    FUZZ_CHECK(replay.start.keys.size() <= maxReplayKeys);
    FUZZ_CHECK(replay.start.levelDigest == message.start().leveldigest());

    const std::size_t frames = static_cast<std::size_t>(message.frames_size());
    FUZZ_CHECK(replay.frames.size() == frames);
    FUZZ_CHECK(message.end().framecount() == frames);
    FUZZ_CHECK(replay.steering.size() == frames * players);
    double clock = replay.start.startClock;
    std::size_t pads = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const proto::ReplayFrame& stored = message.frames(static_cast<int>(i));
        const ReplayFrameInput& frame = replay.frames[i];
        FUZZ_CHECK(sameBits(frame.clock, stored.clock()));
        FUZZ_CHECK(std::isfinite(frame.clock) && frame.clock >= clock);
        FUZZ_CHECK(frame.clock - replay.start.startClock <= maxReplaySpanSeconds);
        clock = frame.clock;
        const bool digestDue = (i + 1) % replayDigestInterval == 0 || (replay.formatVersion < 2 && i + 1 == frames);
        FUZZ_CHECK(!digestDue || frame.hasDigest);
        FUZZ_CHECK(frame.keys == stored.keys());
        FUZZ_CHECK(frame.hasDigest == stored.has_worlddigest());
        FUZZ_CHECK(!frame.hasDigest || frame.worldDigest == stored.worlddigest());
        FUZZ_CHECK(static_cast<std::size_t>(stored.steering_size()) == 2 * players);
        const Steering* steering = replay.frameSteering(i);
        for (std::size_t p = 0; p < players; ++p) {
            FUZZ_CHECK(steering[p].x == stored.steering(static_cast<int>(2 * p)));
            FUZZ_CHECK(steering[p].z == stored.steering(static_cast<int>(2 * p + 1)));
            FUZZ_CHECK(std::fabs(steering[p].x) <= 1.0f && std::fabs(steering[p].z) <= 1.0f);
        }
        pads += static_cast<std::size_t>(stored.gamepads_size());
    }
    FUZZ_CHECK(replay.gamepads.size() == pads);
    std::size_t lastFrame = 0;
    for (const ReplayGamepad& pad : replay.gamepads) {
        FUZZ_CHECK(pad.frame < frames && pad.frame >= lastFrame);
        lastFrame = pad.frame;
        FUZZ_CHECK(pad.slot >= 0 && pad.slot < gamepadSlotCount);
        FUZZ_CHECK(pad.name.size() <= maxReplayGamepadNameLength && pad.name.find('\n') == std::string::npos);
        FUZZ_CHECK(pad.guid.size() <= maxReplayGamepadNameLength && pad.guid.find('\n') == std::string::npos);
    }
    return 0;
}
