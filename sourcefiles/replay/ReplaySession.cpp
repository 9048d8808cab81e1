// Recording, replaying and the fixed clock: the session between the game and the outside world.
#include "ReplaySession.h"

#include "Arena.h"
#include "ArenaPlay.h"
#include "ComputerPlayers.h"
#include "Cube.h"
#include "Fatal.h"
#include "GameState.h"
#include "InputHandler.h"
#include "MeshStorage.h"
#include "Platform.h"
#include "Seats.h"
#include "WorldDigest.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>
#include <utility>

namespace {

constexpr double fixedFrameTime = 1.0 / 60.0;
constexpr double paceSleep = 0.005;  // seconds between two looks at the window while a replay waits
// The C library's generator as an unseeded game has always used it.
constexpr unsigned recordedRandSeed = 1;

int bitOf(const std::vector<int>& keys, int key)
{
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

const char* seatText(SeatKind kind)
{
    switch (kind) {
    case SeatKind::computer:
        return "computer";
    case SeatKind::empty:
        return "empty";
    case SeatKind::person:
        break;
    }
    return "person";
}

SeatKind seatFromText(const std::string& text)
{
    if (text == "computer")
        return SeatKind::computer;
    return text == "empty" ? SeatKind::empty : SeatKind::person;
}

// The keys a recording holds each frame, in order of their codes: every command key, each
// cube's four steering keys (they hand a computer's seat to its person) and the free camera's
// arrow keys. The steering itself is recorded as the value each cube was given.
std::vector<int> keysToRecord()
{
    std::vector<int> keys;
    for (const auto& command : InputHandler::getInstance()->keyStates)
        keys.push_back(command.first);
    for (const auto& player : GameState::getInstance()->allPlayers) {
        const Controller* controller = player.second->controller;
        keys.insert(keys.end(), {controller->forwardKey, controller->backKey, controller->leftKey, controller->rightKey});
    }
    keys.insert(keys.end(), {GLFW_KEY_UP, GLFW_KEY_DOWN, GLFW_KEY_LEFT, GLFW_KEY_RIGHT});
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.size() > maxReplayKeys)
        fatalError("replay: the game reads " + std::to_string(keys.size()) + " keys, a replay holds at most " +
                   std::to_string(maxReplayKeys));
    return keys;
}

// A controller's name as a recording holds it: no control characters, at most the length a
// replay accepts.
std::string recordableName(std::string name)
{
    if (name.size() > maxReplayGamepadNameLength)
        name.resize(maxReplayGamepadNameLength);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            c = '?';
    }
    return name;
}

std::uint32_t buttonBits(const GLFWgamepadstate& state)
{
    std::uint32_t bits = 0;
    for (int button = 0; button <= GLFW_GAMEPAD_BUTTON_LAST; ++button) {
        if (state.buttons[button] == GLFW_PRESS)
            bits |= 1u << button;
    }
    return bits;
}

// What a recording keeps of a controller slot: it changed when any of this differs.
bool sameRecordedReading(const GamepadReading& a, const GamepadReading& b)
{
    return a.present == b.present && a.isGamepad == b.isGamepad && a.connection == b.connection && a.name == b.name &&
           a.guid == b.guid && buttonBits(a.state) == buttonBits(b.state);
}

} // namespace

ReplaySession::ReplaySession(ReplaySettings newSettings) : settings(std::move(newSettings))
{
}

ReplaySession::~ReplaySession()
{
    writer.abandon();
    setKeyReader(outsideKeys);
    setClockReader(outsideClock);
    if (isReplaying() || !settings.recordPath.empty())
        setGamepadReader(outsideGamepads);
}

void ReplaySession::start()
{
    outsideKeys = currentKeyReader();
    outsideClock = currentClockReader();
    outsideGamepads = currentGamepadReader();

    if (isReplaying()) {
        std::string error;
        if (!readReplayFile(settings.replayPath, replay, error))
            fatalError(error);
        keys = replay.start.keys;
        frameClock = replay.start.startClock;
        std::srand(replay.start.randSeed);
    } else {
        if (!settings.recordPath.empty()) {
            // Refused before anything starts: a match played into a file that can never be saved
            // is lost at its end.
            std::string error;
            if (!writer.create(settings.recordPath, error)) {
                std::cout << error << std::endl;
                std::exit(recordRefusedStatus);
            }
        }
        frameClock = settings.fixedStep ? 0.0 : readOutsideClock();
        std::srand(recordedRandSeed);
    }

    setClockReader([this]() { return frameClock; });
    if (isReplaying() || !settings.recordPath.empty()) {
        // The controllers, like the keys, are read once per frame: the recording writes what the
        // game read, and the replay gives back what was recorded, never a real controller.
        framePads.assign(gamepadSlotCount, GamepadReading{});
        recordedPads.assign(gamepadSlotCount, GamepadReading{});
        setGamepadReader([this](int slot) {
            return slot >= 0 && slot < gamepadSlotCount ? framePads[static_cast<std::size_t>(slot)] : GamepadReading{};
        });
        setKeyReader([this](int key) { return keyState(key); });
    }
}

void ReplaySession::beforeInit()
{
    if (!isReplaying())
        return;
    // The match ends where it ended when it was recorded.
    GameState::getInstance()->matchPoints = static_cast<int>(replay.start.matchPoints);
    if (!replay.start.seats.empty()) {
        SeatKinds kinds;
        for (int seat = 0; seat < seatCount; ++seat)
            kinds[static_cast<std::size_t>(seat)] = seatFromText(replay.start.seats[static_cast<std::size_t>(seat)]);
        Seats::getInstance()->seat(kinds);
    }
    // The arena it was recorded in, with the same data; a replay without one is today's level.
    const std::string arena = replay.start.arena.empty() ? std::string(defaultArenaName) : replay.start.arena;
    if (arena != randomArenaWord && !arenaExists(arena))
        fatalError("replay: " + settings.replayPath + ": recorded in the arena " + arena + ", which this game does not have");
    ArenaPlay::getInstance()->choose(arena);
    // The level exactly as this run will play it, after any import (which a read-only data
    // folder never writes back to the cache), checked before the window opens.
    if (replay.start.levelDigest != levelDigest(*MeshStorage::getInstance()))
        fatalError("replay: " + settings.replayPath + ": recorded on another level (the mesh cache differs)");
    if (!replay.start.arena.empty() && replay.start.arenaDigest != playedArenaDigest())
        fatalError("replay: " + settings.replayPath + ": recorded in the arena " + arena +
                   " with other data (its mesh cache or arena.txt differs)");
}

void ReplaySession::afterInit()
{
    if (isReplaying()) {
        cubes = cubesInRecordedOrder();
        ComputerPlayers::getInstance()->seed(replay.start.computerSeed);
        return;
    }
    if (settings.recordPath.empty())
        return;
    ReplayStart start;
    for (const auto& player : GameState::getInstance()->allPlayers) {
        start.players.push_back(player.first);
        cubes.push_back(player.second);
    }
    for (const SeatKind kind : Seats::getInstance()->kinds)
        start.seats.push_back(seatText(kind));
    keys = keysToRecord();
    start.randSeed = recordedRandSeed;
    start.computerSeed = ComputerPlayers::getInstance()->seedValue;
    // Of the level as loaded during start-up, whether imported or read from the cache.
    start.levelDigest = levelDigest(*MeshStorage::getInstance());
    start.startClock = frameClock;
    start.keys = keys;
    start.matchPoints = static_cast<std::uint32_t>(std::max(0, GameState::getInstance()->matchPoints));
    const ArenaPlay* arenaPlay = ArenaPlay::getInstance();
    if (arenaPlay->random || (!arenaPlay->arena.name.empty() && arenaPlay->arena.name != defaultArenaName)) {
        start.arena = arenaPlay->choice;
        start.arenaDigest = playedArenaDigest();
    }
    start.build = thisBuild();
    std::string error;
    if (!writer.writeStart(start, error))
        fatalError(error);
}

std::uint64_t ReplaySession::playedArenaDigest()
{
    const ArenaPlay* arenaPlay = ArenaPlay::getInstance();
    if (!arenaPlay->random)
        return arenaDigest(arenaPlay->arena, *MeshStorage::getInstance());
    // Any arena may come up in a round: all of them count.
    Digest digest;
    for (const std::string& name : arenaNames()) {
        const Arena arena = loadArena(name);
        const MeshStorage* storage = MeshStorage::forLevelFolder(arena.folder, arena.pieceMeshes());
        digest.add(static_cast<std::int64_t>(arenaDigest(arena, *storage)));
    }
    return digest.value;
}

std::vector<Cube*> ReplaySession::cubesInRecordedOrder() const
{
    const std::map<std::string, Cube*>& players = GameState::getInstance()->allPlayers;
    std::vector<Cube*> found;
    bool same = players.size() == replay.start.players.size();
    for (const std::string& name : replay.start.players) {
        const auto at = players.find(name);
        if (at == players.end())
            same = false;
        else
            found.push_back(at->second);
    }
    if (!same) {
        std::string recorded;
        for (const std::string& name : replay.start.players)
            recorded += (recorded.empty() ? "" : ", ") + name;
        fatalError("replay: " + settings.replayPath + ": recorded with the cubes " + recorded + ", which this level does not have");
    }
    return found;
}

void ReplaySession::beginFrame()
{
    ++frameNumber;
    if (isReplaying()) {
        const ReplayFrameInput& input = replay.frames[frameNumber - 1];
        escapeWhileWaiting = false;
        if (!settings.fixedStep)
            waitForRecordedPace(input);
        frameClock = input.clock;
        frameKeys = input.keys;
        takeRecordedGamepads();
        return;
    }
    frameClock = settings.fixedStep ? static_cast<double>(frameNumber) * fixedFrameTime : readOutsideClock();
    if (!settings.recordPath.empty()) {
        frameKeys = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (readOutsideKey(keys[i]) == GLFW_PRESS)
                frameKeys |= std::uint64_t{1} << i;
        }
        readOutsideGamepads();
    }
}

void ReplaySession::waitForRecordedPace(const ReplayFrameInput& input)
{
    // At the recorded pace: frame n is due as long after the first frame as it was then.
    const double now = readOutsideClock();
    if (frameNumber == 1) {
        paceStartRecorded = input.clock;
        paceStartReal = now;
        return;
    }
    const double due = input.clock - paceStartRecorded;
    // A long gap is cut to the longest wait, and the frames after it keep their pace from there.
    if (due - (now - paceStartReal) > maxReplayFrameWait)
        paceStartReal = now + maxReplayFrameWait - due;
    while (readOutsideClock() - paceStartReal < due) {
        // The window stays alive while the replay waits, and the viewer can leave.
        if (window) {
            glfwPollEvents();
            if (glfwWindowShouldClose(window))
                return;
        }
        if (readOutsideKey(GLFW_KEY_ESCAPE) == GLFW_PRESS) {
            escapeWhileWaiting = true;
            return;
        }
        const double rest = due - (readOutsideClock() - paceStartReal);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::clamp(rest, 0.0, paceSleep)));
    }
}

void ReplaySession::readOutsideGamepads()
{
    padChanges.clear();
    // The controller door answers with this session's readings; the outside world's are behind it.
    const std::function<GamepadReading(int)> sessionReader = currentGamepadReader();
    setGamepadReader(outsideGamepads);
    for (int slot = 0; slot < gamepadSlotCount; ++slot) {
        GamepadReading reading = readGamepad(slot);
        // The game acts on the connection and the buttons; the sticks act only through the
        // steering, which is recorded with every cube's.
        reading.name = recordableName(reading.name);
        reading.guid = recordableName(reading.guid);
        const auto index = static_cast<std::size_t>(slot);
        framePads[index] = reading;
        if (sameRecordedReading(reading, recordedPads[index]))
            continue;
        recordedPads[index] = reading;
        ReplayGamepad change;
        change.frame = frameNumber - 1;
        change.slot = slot;
        change.present = reading.present;
        change.isGamepad = reading.isGamepad;
        change.connection = reading.connection;
        change.name = reading.name;
        change.guid = reading.guid;
        change.buttons = buttonBits(reading.state);
        padChanges.push_back(change);
    }
    setGamepadReader(sessionReader);
}

void ReplaySession::takeRecordedGamepads()
{
    for (; nextGamepad < replay.gamepads.size() && replay.gamepads[nextGamepad].frame < frameNumber; ++nextGamepad) {
        const ReplayGamepad& change = replay.gamepads[nextGamepad];
        GamepadReading reading;
        reading.present = change.present;
        reading.isGamepad = change.isGamepad;
        reading.connection = change.connection;
        reading.name = change.name;
        reading.guid = change.guid;
        for (int button = 0; button <= GLFW_GAMEPAD_BUTTON_LAST; ++button)
            reading.state.buttons[button] = ((change.buttons >> button) & 1u) != 0 ? GLFW_PRESS : GLFW_RELEASE;
        framePads[static_cast<std::size_t>(change.slot)] = reading;
    }
}

void ReplaySession::putRecordedSteering()
{
    const Steering* steering = replay.frameSteering(frameNumber - 1);
    for (std::size_t i = 0; i < cubes.size(); ++i)
        cubes[i]->controller->steering = steering[i];
}

bool ReplaySession::endFrame()
{
    if (!settings.recordPath.empty()) {
        recordFrame();
        return true;
    }
    if (!isReplaying() || checkFrame())
        return true;
    reportDivergence();
    diverged = true;
    return false;
}

bool ReplaySession::checkFrame()
{
    const ReplayFrameInput& input = replay.frames[frameNumber - 1];
    if (replay.formatVersion < 2)
        return !input.hasDigest || worldDigest() == input.worldDigest;
    // Every frame enters the running digest, so that a difference between two digests that heals
    // before the next one is still found there.
    running = runningDigest(running, worldDigest());
    if (input.hasDigest && running != input.worldDigest)
        return false;
    return frameNumber < replay.frames.size() || running == replay.endDigest;
}

void ReplaySession::reportDivergence()
{
    std::cout << "Replay diverged at frame " << frameNumber << std::endl;
    const ReplayBuild here = thisBuild();
    if (replay.formatVersion < 2)
        std::cout << "recorded in format " << replay.formatVersion << ", which does not say by which build; this is "
                  << describeBuild(here) << std::endl;
    else if (replay.start.build != here)
        std::cout << "recorded by " << describeBuild(replay.start.build) << "; this is " << describeBuild(here) << std::endl;
}

void ReplaySession::recordFrame()
{
    running = runningDigest(running, worldDigest());
    ReplayFrameInput frame;
    frame.clock = frameClock;
    frame.keys = frameKeys;
    if (frameNumber % replayDigestInterval == 0) {
        frame.hasDigest = true;
        frame.worldDigest = running;
    }
    std::vector<Steering> steering;
    steering.reserve(cubes.size());
    for (Cube* cube : cubes)
        steering.push_back(cube->controller->steering);
    std::string error;
    if (!writer.addFrame(frame, steering, padChanges, running, error) && !recordingWarned) {
        std::cout << error << std::endl;
        recordingWarned = true;
    }
}

bool ReplaySession::isReplayOver() const
{
    return isReplaying() && frameNumber >= replay.frames.size();
}

int ReplaySession::finish()
{
    if (!settings.recordPath.empty()) {
        std::string error;
        if (writer.finish(error))
            std::cout << "Replay saved to " << settings.recordPath << std::endl;
        else
            std::cout << error << std::endl;
        return 0;
    }
    if (!isReplaying())
        return 0;
    if (diverged)
        return replayDivergedStatus;
    if (frameNumber >= replay.frames.size())
        std::cout << "Replay matched " << replay.frames.size() << " frames" << std::endl;
    else
        std::cout << "Replay stopped after " << frameNumber << " of " << replay.frames.size() << " frames" << std::endl;
    return 0;
}

bool ReplaySession::isViewersKey(int key) const
{
    const InputHandler* commands = InputHandler::getInstance();
    return key == commands->fullscreenKey || key == commands->screenshotKey;
}

int ReplaySession::keyState(int key) const
{
    const int bit = bitOf(keys, key);
    if (isReplaying()) {
        // Escape stays a person's: a replay can always be left.
        if (key == GLFW_KEY_ESCAPE && (escapeWhileWaiting || readOutsideKey(key) == GLFW_PRESS))
            return GLFW_PRESS;
        // The fullscreen and screenshot keys act on the viewer's window and pictures, never on the
        // match: the recorded presses stay in the recording, the viewer's own work.
        if (isViewersKey(key))
            return readOutsideKey(key);
        return (bit >= 0 && ((frameKeys >> bit) & 1u) != 0) ? GLFW_PRESS : GLFW_RELEASE;
    }
    if (bit < 0)
        return readOutsideKey(key);
    return ((frameKeys >> bit) & 1u) != 0 ? GLFW_PRESS : GLFW_RELEASE;
}

int ReplaySession::readOutsideKey(int key) const
{
    if (outsideKeys)
        return outsideKeys(key);
    return window ? glfwGetKey(window, key) : GLFW_RELEASE;
}

double ReplaySession::readOutsideClock() const
{
    if (outsideClock)
        return outsideClock();
    return glfwGetTime();
}
