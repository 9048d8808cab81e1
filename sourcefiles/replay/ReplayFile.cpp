// The replay file: reading it back with every count checked, and streaming it out during a match.
#include "ReplayFile.h"

#include "GameState.h"
#include "ReplayProto.pb.h"
#include "Seats.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

using google::protobuf::internal::WireFormatLite;

// Where one frame's message lies in the file.
struct FrameSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

bool isKnownSeat(const std::string& seat)
{
    return seat == "person" || seat == "computer" || seat == "empty";
}

// A name the game may print on its one line: no line breaks or other control characters.
bool isPrintable(const std::string& name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The start as the file holds it, checked against the limits. Returns an empty string when it is
// sound, else what is wrong.
std::string checkStart(const proto::ReplayStart& start)
{
    if (start.players_size() < 1 || static_cast<std::size_t>(start.players_size()) > maxReplayPlayers)
        return "expected 1 to " + std::to_string(maxReplayPlayers) + " players, found " +
               std::to_string(start.players_size());
    for (const std::string& player : start.players()) {
        if (player.empty() || player.size() > maxReplayNameLength || !isPrintable(player))
            return "a player name is empty, too long or not printable";
    }
    if (start.seats_size() != 0 && start.seats_size() != seatCount)
        return "expected " + std::to_string(seatCount) + " seats, found " + std::to_string(start.seats_size());
    int taken = 0;
    for (const std::string& seat : start.seats()) {
        // Not echoed: the line must stay one line whatever the file holds.
        if (!isKnownSeat(seat))
            return "a seat is not person, computer or empty";
        taken += seat == "empty" ? 0 : 1;
    }
    if (start.seats_size() != 0 && taken != start.players_size())
        return std::to_string(taken) + " seats taken for " + std::to_string(start.players_size()) + " players";
    if (static_cast<std::size_t>(start.keys_size()) > maxReplayKeys)
        return "expected at most " + std::to_string(maxReplayKeys) + " keys, found " + std::to_string(start.keys_size());
    if (!start.has_leveldigest())
        return "no level digest";
    if (!std::isfinite(start.startclock()))
        return "the start clock is not a number";
    if (start.matchpoints() > static_cast<std::uint32_t>(maxMatchPoints))
        return "expected a match of at most " + std::to_string(maxMatchPoints) + " points, found " +
               std::to_string(start.matchpoints());
    return "";
}

ReplayStart startFromProto(const proto::ReplayStart& start)
{
    ReplayStart out;
    out.players.assign(start.players().begin(), start.players().end());
    out.seats.assign(start.seats().begin(), start.seats().end());
    out.randSeed = start.randseed();
    out.computerSeed = start.computerseed();
    out.levelDigest = start.leveldigest();
    out.startClock = start.startclock();
    out.keys.assign(start.keys().begin(), start.keys().end());
    out.matchPoints = start.matchpoints();
    return out;
}

// Checks one frame against the start and the frame before; appends it to the replay when sound.
std::string addFrame(const proto::ReplayFrame& frame, std::size_t index, double earliestClock, Replay& replay)
{
    const std::string where = "frame " + std::to_string(index + 1) + ": ";
    if (!frame.has_clock() || !std::isfinite(frame.clock()))
        return where + "no clock";
    if (frame.clock() < earliestClock)
        return where + "the clock runs backwards";
    const std::size_t keyCount = replay.start.keys.size();
    if (keyCount < 64 && (frame.keys() >> keyCount) != 0)
        return where + "a key outside the recorded keys";
    const std::size_t expected = 2 * replay.start.players.size();
    if (static_cast<std::size_t>(frame.steering_size()) != expected)
        return where + "expected " + std::to_string(expected) + " steering values, found " +
               std::to_string(frame.steering_size());
    for (const float value : frame.steering()) {
        // Also false for NaN.
        if (!(value >= -1.0f && value <= 1.0f))
            return where + "a steering value outside [-1, 1]";
    }

    ReplayFrameInput input;
    input.clock = frame.clock();
    input.keys = frame.keys();
    input.hasDigest = frame.has_worlddigest();
    input.worldDigest = frame.worlddigest();
    replay.frames.push_back(input);
    for (int i = 0; i < frame.steering_size(); i += 2)
        replay.steering.push_back(Steering{frame.steering(i), frame.steering(i + 1)});
    return "";
}

// Splits the file into its frames (located, not yet parsed) and the bytes of every other field,
// without building a message per frame: a frame costs a few bytes in the file, and a file full of
// tiny frames must not cost gigabytes in memory. False when the wire format is broken or a limit
// is passed.
// The magic and the version go to outIdentity, so that they can be read even when the rest is broken.
bool splitFile(const std::string& bytes, std::string& outIdentity, std::string& outHeader, std::vector<FrameSpan>& outFrames,
               std::string& outProblem)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    google::protobuf::io::CodedInputStream in(data, size);
    while (true) {
        const int fieldStart = in.CurrentPosition();
        const std::uint32_t tag = in.ReadTag();
        if (tag == 0) {
            if (in.CurrentPosition() != size || fieldStart != size) {
                outProblem = "broken at byte " + std::to_string(fieldStart);
                return false;
            }
            return true;
        }
        const bool isFrame = WireFormatLite::GetTagFieldNumber(tag) == proto::ReplayFile::kFramesFieldNumber &&
                             WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
        if (isFrame) {
            std::uint32_t length = 0;
            if (!in.ReadVarint32(&length) || length > static_cast<std::uint32_t>(size - in.CurrentPosition())) {
                outProblem = "cut short in frame " + std::to_string(outFrames.size() + 1);
                return false;
            }
            if (outFrames.size() >= maxReplayFrames) {
                outProblem = "more than " + std::to_string(maxReplayFrames) + " frames";
                return false;
            }
            outFrames.push_back(FrameSpan{static_cast<std::size_t>(in.CurrentPosition()), length});
            in.Skip(static_cast<int>(length));
            continue;
        }
        if (!WireFormatLite::SkipField(&in, tag)) {
            outProblem = "broken at byte " + std::to_string(fieldStart);
            return false;
        }
        const int fieldEnd = in.CurrentPosition();
        const int field = WireFormatLite::GetTagFieldNumber(tag);
        std::string& into = (field == proto::ReplayFile::kMagicFieldNumber || field == proto::ReplayFile::kFormatVersionFieldNumber)
                                ? outIdentity
                                : outHeader;
        if (outIdentity.size() + outHeader.size() + static_cast<std::size_t>(fieldEnd - fieldStart) > maxReplayHeaderBytes) {
            outProblem = "more than " + std::to_string(maxReplayHeaderBytes) + " bytes besides the frames";
            return false;
        }
        into.append(bytes, static_cast<std::size_t>(fieldStart), static_cast<std::size_t>(fieldEnd - fieldStart));
    }
}

} // namespace

bool parseReplay(const std::string& bytes, const std::string& name, Replay& outReplay, std::string& outError)
{
    const std::string prefix = "replay: " + name + ": ";
    if (bytes.empty()) {
        outError = prefix + "empty file";
        return false;
    }
    if (bytes.size() > maxReplayBytes) {
        outError = prefix + "too large: " + std::to_string(bytes.size()) + " bytes, at most " + std::to_string(maxReplayBytes);
        return false;
    }

    std::string identityBytes;
    std::string headerBytes;
    std::vector<FrameSpan> spans;
    std::string problem;
    const bool split = splitFile(bytes, identityBytes, headerBytes, spans, problem);
    // What the file says it is comes first, also from a file that breaks off later: the magic and
    // the version are its first fields.
    proto::ReplayFile identity;
    if (!identity.ParseFromString(identityBytes) || identity.magic() != replayMagic) {
        outError = prefix + "not a Quorvel replay";
        return false;
    }
    if (identity.formatversion() > replayFormatVersion) {
        outError = prefix + "made by a newer game (format " + std::to_string(identity.formatversion()) +
                   "; this game reads format " + std::to_string(replayFormatVersion) + ")";
        return false;
    }
    proto::ReplayFile header;
    const bool headerParsed = split && header.ParseFromString(headerBytes);
    if (!split || !headerParsed) {
        outError = prefix + "damaged or cut short (" + (split ? "broken header" : problem) + ")";
        return false;
    }
    if (identity.formatversion() < 1) {
        outError = prefix + "damaged (no format version)";
        return false;
    }
    if (!header.has_start()) {
        outError = prefix + "damaged (no start)";
        return false;
    }
    problem = checkStart(header.start());
    if (!problem.empty()) {
        outError = prefix + "damaged (" + problem + ")";
        return false;
    }
    if (!header.has_end()) {
        outError = prefix + "cut short: the recording did not end normally";
        return false;
    }
    if (header.end().framecount() != spans.size()) {
        outError = prefix + "damaged (the end counts " + std::to_string(header.end().framecount()) + " frames, found " +
                   std::to_string(spans.size()) + ")";
        return false;
    }

    Replay replay;
    replay.start = startFromProto(header.start());
    replay.frames.reserve(spans.size());
    replay.steering.reserve(spans.size() * replay.start.players.size());
    proto::ReplayFrame frame;
    double earliestClock = replay.start.startClock;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!frame.ParseFromArray(bytes.data() + spans[i].offset, static_cast<int>(spans[i].length))) {
            outError = prefix + "damaged (frame " + std::to_string(i + 1) + " is broken)";
            return false;
        }
        problem = addFrame(frame, i, earliestClock, replay);
        if (!problem.empty()) {
            outError = prefix + "damaged (" + problem + ")";
            return false;
        }
        earliestClock = frame.clock();
    }
    outReplay = std::move(replay);
    return true;
}

bool readReplayFile(const std::string& path, Replay& outReplay, std::string& outError)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        outError = "replay: " + path + ": cannot be read";
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        outError = "replay: " + path + ": cannot be read";
        return false;
    }
    if (static_cast<std::uint64_t>(size) > maxReplayBytes) {
        outError = "replay: " + path + ": too large: " + std::to_string(size) + " bytes, at most " + std::to_string(maxReplayBytes);
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (size > 0 && !in.read(&bytes[0], size)) {
        outError = "replay: " + path + ": cannot be read";
        return false;
    }
    return parseReplay(bytes, path, outReplay, outError);
}

bool ReplayWriter::create(const std::string& newPath, std::string& outError)
{
    path = newPath;
    partPath = newPath + ".part";
    frameCount = 0;
    bytesWritten = 0;
    stopped = false;
    out.open(partPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        outError = "replay: " + partPath + ": cannot be written";
        return false;
    }
    return true;
}

bool ReplayWriter::writeStart(const ReplayStart& start, std::string& outError)
{
    playerCount = start.players.size();
    proto::ReplayFile piece;
    piece.set_magic(replayMagic);
    piece.set_formatversion(replayFormatVersion);
    proto::ReplayStart* message = piece.mutable_start();
    for (const std::string& player : start.players)
        message->add_players(player);
    for (const std::string& seat : start.seats)
        message->add_seats(seat);
    message->set_randseed(start.randSeed);
    message->set_computerseed(start.computerSeed);
    message->set_leveldigest(start.levelDigest);
    message->set_startclock(start.startClock);
    for (const int key : start.keys)
        message->add_keys(key);
    message->set_matchpoints(start.matchPoints);
    if (!writePiece(piece.SerializeAsString())) {
        abandon();
        outError = "replay: " + partPath + ": cannot be written";
        return false;
    }
    return true;
}

bool ReplayWriter::addFrame(const ReplayFrameInput& frame, const std::vector<Steering>& steering, std::string& outError)
{
    if (stopped)
        return false;
    proto::ReplayFile piece;
    proto::ReplayFrame* message = piece.add_frames();
    message->set_clock(frame.clock);
    message->set_keys(frame.keys);
    for (std::size_t i = 0; i < playerCount && i < steering.size(); ++i) {
        message->add_steering(steering[i].x);
        message->add_steering(steering[i].z);
    }
    if (frame.hasDigest)
        message->set_worlddigest(frame.worldDigest);
    const std::string bytes = piece.SerializeAsString();
    // Room is kept for the end, which is a few bytes.
    constexpr std::uint64_t endRoom = 16;
    if (frameCount >= maxReplayFrames || bytesWritten + bytes.size() + endRoom > maxReplayBytes) {
        stopped = true;
        outError = "replay: " + path + ": full after " + std::to_string(frameCount) + " frames; the rest of the match is not recorded";
        return false;
    }
    if (!writePiece(bytes)) {
        stopped = true;
        outError = "replay: " + partPath + ": cannot be written; the rest of the match is not recorded";
        return false;
    }
    ++frameCount;
    return true;
}

bool ReplayWriter::finish(std::string& outError)
{
    proto::ReplayFile piece;
    piece.mutable_end()->set_framecount(static_cast<std::uint32_t>(frameCount));
    const bool written = writePiece(piece.SerializeAsString());
    out.close();
    if (!written || out.fail()) {
        std::remove(partPath.c_str());
        outError = "replay: " + partPath + ": cannot be written";
        return false;
    }
    if (std::rename(partPath.c_str(), path.c_str()) != 0) {
        std::remove(partPath.c_str());
        outError = "replay: " + path + ": cannot be written";
        return false;
    }
    return true;
}

void ReplayWriter::abandon()
{
    if (out.is_open())
        out.close();
    std::remove(partPath.c_str());
}

bool ReplayWriter::writePiece(const std::string& bytes)
{
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        return false;
    bytesWritten += bytes.size();
    return true;
}
