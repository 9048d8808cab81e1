// Recording, replaying and the fixed clock: the session between the game and the outside world.
#include "ReplaySession.h"

#include "ComputerPlayers.h"
#include "Cube.h"
#include "Fatal.h"
#include "GameState.h"
#include "InputHandler.h"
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
constexpr std::size_t digestInterval = 60;  // frames between two world digests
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

} // namespace

ReplaySession::ReplaySession(ReplaySettings newSettings) : settings(std::move(newSettings))
{
}

ReplaySession::~ReplaySession()
{
    if (!settings.recordPath.empty() && !writer.partPath.empty())
        writer.abandon();
    setKeyReader(outsideKeys);
    setClockReader(outsideClock);
    if (isReplaying())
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
        if (replay.start.levelDigest != levelDigest())
            fatalError("replay: " + settings.replayPath + ": recorded on another level (the mesh cache differs)");
        keys = replay.start.keys;
        frameClock = replay.start.startClock;
        std::srand(replay.start.randSeed);
    } else {
        if (!settings.recordPath.empty()) {
            std::string error;
            if (!writer.create(settings.recordPath, error))
                fatalError(error);
        }
        frameClock = settings.fixedStep ? 0.0 : readOutsideClock();
        std::srand(recordedRandSeed);
    }

    setClockReader([this]() { return frameClock; });
    // Controllers are not recorded (their steering is, with every cube's): while replaying, none
    // is plugged in, so that a real one can neither press Start nor take a seat.
    if (isReplaying())
        setGamepadReader([](int /*slot*/) { return GamepadReading{}; });
    if (isReplaying() || !settings.recordPath.empty())
        setKeyReader([this](int key) { return keyState(key); });
}

void ReplaySession::beforeInit()
{
    if (!isReplaying())
        return;
    // The match ends where it ended when it was recorded.
    GameState::getInstance()->matchPoints = static_cast<int>(replay.start.matchPoints);
    if (replay.start.seats.empty())
        return;
    SeatKinds kinds;
    for (int seat = 0; seat < seatCount; ++seat)
        kinds[static_cast<std::size_t>(seat)] = seatFromText(replay.start.seats[static_cast<std::size_t>(seat)]);
    Seats::getInstance()->seat(kinds);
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
    // Taken after start-up: a run that imports the level rewrites the cache before this.
    start.levelDigest = levelDigest();
    start.startClock = frameClock;
    start.keys = keys;
    start.matchPoints = static_cast<std::uint32_t>(std::max(0, GameState::getInstance()->matchPoints));
    std::string error;
    if (!writer.writeStart(start, error))
        fatalError(error);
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
        if (!settings.fixedStep) {
            // At the recorded pace: frame n is due as long after the first frame as it was then.
            if (frameNumber == 1) {
                paceStartRecorded = input.clock;
                paceStartReal = readOutsideClock();
            } else {
                const double due = input.clock - paceStartRecorded;
                double waited = readOutsideClock() - paceStartReal;
                while (waited < due) {
                    const double rest = std::min(due - waited, 0.005);
                    std::this_thread::sleep_for(std::chrono::duration<double>(rest));
                    waited = readOutsideClock() - paceStartReal;
                }
            }
        }
        frameClock = input.clock;
        frameKeys = input.keys;
        return;
    }
    frameClock = settings.fixedStep ? static_cast<double>(frameNumber) * fixedFrameTime : readOutsideClock();
    if (!settings.recordPath.empty()) {
        frameKeys = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (readOutsideKey(keys[i]) == GLFW_PRESS)
                frameKeys |= std::uint64_t{1} << i;
        }
    }
}

void ReplaySession::putRecordedSteering()
{
    const Steering* steering = replay.frameSteering(frameNumber - 1);
    for (std::size_t i = 0; i < cubes.size(); ++i)
        cubes[i]->controller->steering = steering[i];
}

bool ReplaySession::endFrame(bool lastFrame)
{
    if (!settings.recordPath.empty()) {
        recordFrame(lastFrame);
        return true;
    }
    if (!isReplaying())
        return true;
    const ReplayFrameInput& input = replay.frames[frameNumber - 1];
    if (input.hasDigest && worldDigest() != input.worldDigest) {
        std::cout << "Replay diverged at frame " << frameNumber << std::endl;
        diverged = true;
        return false;
    }
    return true;
}

void ReplaySession::recordFrame(bool lastFrame)
{
    ReplayFrameInput frame;
    frame.clock = frameClock;
    frame.keys = frameKeys;
    if (frameNumber % digestInterval == 0 || lastFrame) {
        frame.hasDigest = true;
        frame.worldDigest = worldDigest();
    }
    std::vector<Steering> steering;
    steering.reserve(cubes.size());
    for (Cube* cube : cubes)
        steering.push_back(cube->controller->steering);
    std::string error;
    if (!writer.addFrame(frame, steering, error) && !recordingWarned) {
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
        writer.partPath.clear();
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

int ReplaySession::keyState(int key) const
{
    const int bit = bitOf(keys, key);
    if (isReplaying()) {
        // Escape stays a person's: a replay can always be left.
        if (key == GLFW_KEY_ESCAPE && readOutsideKey(key) == GLFW_PRESS)
            return GLFW_PRESS;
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
