// The replay file: reading it back with every count checked, and streaming it out during a match.
#include "ReplayFile.h"

#include "Arena.h"
#include "GameState.h"
#include "Platform.h"
#include "ReplayProto.pb.h"
#include "Seats.h"

#include <LinearMath/btScalar.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "unknown"
#endif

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

// A controller's name may hold any UTF-8 text, but no control characters.
bool isPrintableText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7f;
    });
}

std::string checkBuild(const proto::ReplayBuild& build)
{
    for (const std::string* text : {&build.gameversion(), &build.physicsversion(), &build.target(), &build.compiler()}) {
        if (text->size() > maxReplayNameLength || !isPrintable(*text))
            return "a build fact is too long or not printable";
    }
    return "";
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
    if (std::fabs(start.startclock()) > maxReplaySpanSeconds)
        return "the start clock cannot be real";
    if (start.matchpoints() > static_cast<std::uint32_t>(maxMatchPoints))
        return "expected a match of at most " + std::to_string(maxMatchPoints) + " points, found " +
               std::to_string(start.matchpoints());
    if (start.has_arena() && !isArenaName(start.arena()) && start.arena() != randomArenaWord)
        return "the arena's name is not one";
    return checkBuild(start.build());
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
    out.build.gameVersion = start.build().gameversion();
    out.build.physicsVersion = start.build().physicsversion();
    out.build.target = start.build().target();
    out.build.compiler = start.build().compiler();
    out.matchPoints = start.matchpoints();
    out.arena = start.arena();
    out.arenaDigest = start.arenadigest();
    return out;
}

// Checks the controller slots that changed in a frame; appends them to the replay when sound.
std::string addGamepads(const proto::ReplayFrame& frame, std::size_t index, Replay& replay)
{
    const std::string where = "frame " + std::to_string(index + 1) + ": ";
    if (frame.gamepads_size() > gamepadSlotCount)
        return where + "more controller changes than slots";
    constexpr std::uint32_t knownButtons = (1u << (GLFW_GAMEPAD_BUTTON_LAST + 1)) - 1;
    for (const proto::ReplayGamepad& pad : frame.gamepads()) {
        if (pad.slot() >= static_cast<std::uint32_t>(gamepadSlotCount))
            return where + "a controller slot beyond " + std::to_string(gamepadSlotCount - 1);
        if (pad.name().size() > maxReplayGamepadNameLength || pad.guid().size() > maxReplayGamepadNameLength ||
            !isPrintableText(pad.name()) || !isPrintableText(pad.guid()))
            return where + "a controller's name is too long or not printable";
        if ((pad.buttons() & ~knownButtons) != 0)
            return where + "a controller button the game does not know";
        ReplayGamepad gamepad;
        gamepad.frame = index;
        gamepad.slot = static_cast<int>(pad.slot());
        gamepad.present = pad.present();
        gamepad.isGamepad = pad.isgamepad();
        gamepad.connection = pad.connection();
        gamepad.name = pad.name();
        gamepad.guid = pad.guid();
        gamepad.buttons = pad.buttons();
        replay.gamepads.push_back(gamepad);
    }
    return "";
}

// Checks one frame against the start and the frame before; appends it to the replay when sound.
std::string addFrame(const proto::ReplayFrame& frame, std::size_t index, std::size_t frameCount, double earliestClock,
                     Replay& replay)
{
    const std::string where = "frame " + std::to_string(index + 1) + ": ";
    if (!frame.has_clock() || !std::isfinite(frame.clock()))
        return where + "no clock";
    if (frame.clock() < earliestClock)
        return where + "the clock runs backwards";
    // The wait for a frame is the difference of two clocks; one beyond any real match is a crafted
    // or damaged file (and, near the largest double, would overflow).
    if (frame.clock() - replay.start.startClock > maxReplaySpanSeconds)
        return where + "the clock jumps further than any recording can";
    // The writer puts a digest on every 60th frame (format 1: and on the last): without it the
    // frames before it would be checked against nothing.
    const bool lastOfOldFormat = replay.formatVersion < 2 && index + 1 == frameCount;
    if (!frame.has_worlddigest() && ((index + 1) % replayDigestInterval == 0 || lastOfOldFormat))
        return where + "no world digest";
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
    return addGamepads(frame, index, replay);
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
    if (identity.formatversion() < oldestReplayFormatVersion) {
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

    if (identity.formatversion() >= 2 && !header.end().has_worlddigest()) {
        outError = prefix + "damaged (the end has no world digest)";
        return false;
    }

    Replay replay;
    replay.formatVersion = identity.formatversion();
    replay.endDigest = header.end().worlddigest();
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
        problem = addFrame(frame, i, spans.size(), earliestClock, replay);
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
    const std::string prefix = "replay: " + path + ": ";
    // Opened without waiting (a pipe with no writer would block the open) and checked on the open
    // file itself, so nothing can be swapped in between the check and the read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        outError = prefix + "cannot be read";
        return false;
    }
    struct stat status {};
    std::string problem;
    if (fstat(fd, &status) != 0)
        problem = "cannot be read";
    else if (S_ISDIR(status.st_mode))
        problem = "a folder, not a replay file";
    else if (!S_ISREG(status.st_mode))
        problem = "not a regular file";
    else if (static_cast<std::uint64_t>(status.st_size) > maxReplayBytes)
        problem = "too large: " + std::to_string(status.st_size) + " bytes, at most " + std::to_string(maxReplayBytes);
    std::string bytes;
    if (problem.empty()) {
        // Read to the end, in case the file grew since; one byte past the limit is enough to tell.
        bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t got = 0;
        while (problem.empty()) {
            if (got == bytes.size()) {
                if (bytes.size() > maxReplayBytes)
                    break;
                bytes.resize(std::min<std::size_t>(bytes.size() * 2, maxReplayBytes + 1));
            }
            const ssize_t n = read(fd, &bytes[got], bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                problem = "cannot be read";
            else if (n == 0)
                break;
            else
                got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        if (problem.empty() && bytes.size() > maxReplayBytes)
            problem = "too large: more than " + std::to_string(maxReplayBytes) + " bytes";
    }
    ::close(fd);
    if (!problem.empty()) {
        outError = prefix + problem;
        return false;
    }
    return parseReplay(bytes, path, outReplay, outError);
}

namespace {

// Temporary files of recordings under way: removed when the process exits before their
// recording finished, as on a fatal error during start-up or play.
std::mutex pendingMutex;
std::set<std::string>& pendingTemporaries()
{
    static std::set<std::string>* pending = new std::set<std::string>();
    return *pending;
}

void removePendingTemporaries()
{
    const std::lock_guard<std::mutex> lock(pendingMutex);
    for (const std::string& part : pendingTemporaries())
        unlink(part.c_str());
    pendingTemporaries().clear();
}

void addPending(const std::string& part)
{
    static const bool registered = std::atexit(removePendingTemporaries) == 0;
    (void)registered;
    const std::lock_guard<std::mutex> lock(pendingMutex);
    pendingTemporaries().insert(part);
}

void dropPending(const std::string& part)
{
    const std::lock_guard<std::mutex> lock(pendingMutex);
    pendingTemporaries().erase(part);
}

// What stands at the path, without following a link: 0 for nothing, else the mode's type bits.
// -1 when it cannot be told.
int typeAt(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0)
        return static_cast<int>(status.st_mode & S_IFMT);
    return errno == ENOENT ? 0 : -1;
}

bool writeAllAt(int fd, const std::string& bytes, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string endPiece(std::size_t frameCount, std::uint64_t digest)
{
    proto::ReplayFile piece;
    piece.mutable_end()->set_framecount(static_cast<std::uint32_t>(frameCount));
    piece.mutable_end()->set_worlddigest(digest);
    return piece.SerializeAsString();
}

} // namespace

std::uint64_t runningDigest(std::uint64_t before, std::uint64_t frameWorld)
{
    // FNV-1a over the eight bytes of the frame's digest, carried on from the one before.
    for (int i = 0; i < 8; ++i) {
        before ^= (frameWorld >> (8 * i)) & 0xffu;
        before *= 1099511628211ull;
    }
    return before;
}

ReplayBuild thisBuild()
{
    ReplayBuild build;
    build.gameVersion = QUORVEL_VERSION;
    const int physics = btGetVersion();
    build.physicsVersion = std::to_string(physics / 100) + "." + (physics % 100 < 10 ? "0" : "") + std::to_string(physics % 100);
#if defined(__x86_64__)
    build.target = "x86-64";
#elif defined(__aarch64__)
    build.target = "arm64";
#elif defined(__i386__)
    build.target = "x86";
#elif defined(__arm__)
    build.target = "arm";
#elif defined(__riscv)
    build.target = "riscv";
#else
    build.target = "unknown";
#endif
    // The instruction set the compiler was allowed beyond the base: fused multiply-adds are not
    // used, but a replay that diverges should still show that the builds differ here.
#if defined(__FMA__) || defined(__ARM_FEATURE_FMA)
    build.target += "+fma";
#endif
#if defined(__clang__)
    build.compiler = "clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
                     std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
    build.compiler = "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
                     std::to_string(__GNUC_PATCHLEVEL__);
#else
    build.compiler = "unknown";
#endif
    return build;
}

std::string describeBuild(const ReplayBuild& build)
{
    return "quorvel " + build.gameVersion + " with Bullet " + build.physicsVersion + " on " + build.target + " (" +
           build.compiler + ")";
}

ReplayWriter::~ReplayWriter()
{
    abandon();
}

bool ReplayWriter::create(const std::string& newPath, std::string& outError)
{
    path = newPath;
    partPath = newPath + ".part";
    frameCount = 0;
    bytesWritten = 0;
    endBytes.clear();
    stopped = false;
    const int type = typeAt(path);
    if (type == S_IFDIR) {
        outError = "replay: " + path + ": a folder; --record needs the name of a file";
        return false;
    }
    if (type != 0 && type != S_IFREG) {
        outError = "replay: " + path + ": not a regular file; a recording is saved only as a new file or over a regular file";
        return false;
    }
    // Never a file or a link that is already there: a link would send the recording elsewhere.
    fd = open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int reason = errno;
        outError = reason == EEXIST ? "replay: " + partPath +
                                          ": already exists (left by a recording that was cut off); move it away or remove it"
                                    : "replay: " + partPath + ": cannot be written";
        return false;
    }
    created = true;
    addPending(partPath);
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
    proto::ReplayBuild* build = message->mutable_build();
    build->set_gameversion(start.build.gameVersion);
    build->set_physicsversion(start.build.physicsVersion);
    build->set_target(start.build.target);
    build->set_compiler(start.build.compiler);
    message->set_matchpoints(start.matchPoints);
    // Today's level is written as before: without an arena.
    if (!start.arena.empty()) {
        message->set_arena(start.arena);
        message->set_arenadigest(start.arenaDigest);
    }
    if (fd < 0 || !writeWithEnd(piece.SerializeAsString(), runningDigestStart)) {
        abandon();
        outError = "replay: " + partPath + ": cannot be written";
        return false;
    }
    return true;
}

bool ReplayWriter::addFrame(const ReplayFrameInput& frame, const std::vector<Steering>& steering,
                            const std::vector<ReplayGamepad>& gamepads, std::uint64_t digest, std::string& outError)
{
    if (stopped || fd < 0)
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
    for (const ReplayGamepad& gamepad : gamepads) {
        proto::ReplayGamepad* pad = message->add_gamepads();
        pad->set_slot(static_cast<std::uint32_t>(gamepad.slot));
        pad->set_present(gamepad.present);
        pad->set_isgamepad(gamepad.isGamepad);
        pad->set_connection(gamepad.connection);
        pad->set_name(gamepad.name);
        pad->set_guid(gamepad.guid);
        pad->set_buttons(gamepad.buttons);
    }
    const std::string bytes = piece.SerializeAsString();
    // Room is kept for the end, which is a few bytes.
    constexpr std::uint64_t endRoom = 32;
    if (frameCount >= maxReplayFrames || bytesWritten + bytes.size() + endRoom > maxReplayBytes) {
        stopped = true;
        outError = "replay: " + path + ": full after " + std::to_string(frameCount) + " frames; the rest of the match is not recorded";
        return false;
    }
    ++frameCount;
    if (!writeWithEnd(bytes, digest)) {
        --frameCount;
        stopped = true;
        outError = "replay: " + partPath + ": cannot be written; the rest of the match is not recorded";
        return false;
    }
    return true;
}

bool ReplayWriter::writeWithEnd(const std::string& piece, std::uint64_t digest)
{
    const std::string end = endPiece(frameCount, digest);
    if (writeAllAt(fd, piece + end, bytesWritten)) {
        bytesWritten += piece.size();
        endBytes = end;
        return true;
    }
    // Put the end back where it was: its bytes lie in space the file already has, so this holds
    // on a full disk too. Then cut off what the failed write left after it.
    if (!writeAllAt(fd, endBytes, bytesWritten) || ftruncate(fd, static_cast<off_t>(bytesWritten + endBytes.size())) != 0)
        endBytes.clear();
    return false;
}

bool ReplayWriter::finish(std::string& outError)
{
    if (fd < 0) {
        outError = "replay: " + partPath + ": cannot be written";
        return false;
    }
    const bool whole = !endBytes.empty();
    const bool closed = ::close(fd) == 0;
    fd = -1;
    if (!whole || !closed) {
        abandon();
        outError = "replay: " + partPath + ": cannot be written";
        return false;
    }
    // Only over a regular file or nothing: what appeared under the name during the match (a folder,
    // a link, a device) is left alone, and so is the recording.
    int type = typeAt(path);
    bool renamed = false;
    if (type == 0) {
        renamed = renameat2(AT_FDCWD, partPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
        if (!renamed && errno == EINVAL)
            renamed = std::rename(partPath.c_str(), path.c_str()) == 0;  // a file system without the flag
        else if (!renamed)
            type = typeAt(path);
    }
    if (!renamed && type == S_IFREG)
        renamed = std::rename(partPath.c_str(), path.c_str()) == 0;
    if (renamed) {
        created = false;
        dropPending(partPath);
        return true;
    }
    if (type != 0 && type != S_IFREG) {
        created = false;
        dropPending(partPath);
        outError = "replay: " + path + ": no longer a regular file; the recording is kept in " + partPath;
        return false;
    }
    abandon();
    outError = "replay: " + path + ": cannot be written";
    return false;
}

void ReplayWriter::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void ReplayWriter::abandon()
{
    close();
    // Only the file this writer created: one that was already there is not the writer's.
    if (!created)
        return;
    created = false;
    unlink(partPath.c_str());
    dropPending(partPath);
}
