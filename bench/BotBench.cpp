// The computer player's tournament: whole rounds on the real level with real physics and the
// game's own rules, without drawing, on a fixed clock of 60 frames per second. The computer
// steers its seats through the seat table, as in the game; the other seats are people who stay
// idle or press keys at random, or whose cubes are taken out of the round through the rules
// (health to 0).
//
//   quorvel_bench_bots [--runs N] [--seed S] [--only MATCH] [--arena NAME]
//   quorvel_bench_bots --record FOLDER [--seconds S] [--every K] [--seed S]
//
// --runs sets how many seeded rounds each figure plays (default 200); every run seeds the
// computer players' generator with its own number, so a figure can be repeated. A round also
// depends on the rounds the same process played before it (the world is reused, as in the
// game), so a single lost round is repeated by playing its whole figure again: --only plays one
// match (lone, four, random, idle, strengths), and each round a computer player loses against
// random or idle cubes (with where the cubes stand), each lone run it falls in, and each round
// of four that does not end (with where the cubes stand) is named on a line of its own. --record
// plays one round of four computer players and writes every K-th frame the game draws (default
// 3) as FOLDER/frame-NNNNN.png, for the animated picture in the README. --arena plays every
// round in that arena (default: today's level, classic).
#include "BenchSupport.h"

#include "Arena.h"
#include "ArenaPlay.h"
#include "ComputerPlayers.h"
#include "Config.h"
#include "Cube.h"
#include "Game.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Platform.h"
#include "Controller.h"
#include "Scene.h"
#include "Seats.h"
#include "Screenshot.h"

#include <algorithm>
#include <ctime>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int maxSubSteps = 10;  // as the game steps its world
const char* const names[4] = {"Blue", "Red", "Green", "Yellow"};

// Who steers a cube in a round.
enum class Role { computer, randomSteering, idle, out };

struct Seat {
    Role role = Role::idle;
    BotLevel level = BotLevel::normal;
};

struct Outcome {
    bool ended = false;          // the round had a winner within the time limit
    double seconds = 0.0;        // round time when it ended (or the limit)
    std::string winner;          // the winner's name when ended
    bool computerFell = false;   // a computer-steered cube fell below the falling height
    std::string standing;        // the cubes still in the round at its end, and where
};

testsupport::FakeClock* gameClock = nullptr;
testsupport::FakeKeyboard* gameKeys = nullptr;
std::mt19937 randomSteering;     // the random cubes' steering; seeded per round
double steerSeconds = 0.0;       // processor time spent in the computer's steer, summed
long steerCalls = 0;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

Cube* cubeNamed(const std::string& name)
{
    return GameState::getInstance()->allPlayers.at(name);
}

// A cube steering at random through its keys: a key combination held for a random while, then
// another.
struct RandomDriver {
    Steering steering;
    double until = 0.0;

    void press(Cube* cube, double now)
    {
        if (now >= until) {
            std::uniform_int_distribution<int> key(-1, 1);
            steering.x = static_cast<float>(key(randomSteering));
            steering.z = static_cast<float>(key(randomSteering));
            until = now + std::uniform_real_distribution<double>(0.3, 1.5)(randomSteering);
        }
        const Controller& keys = *cube->controller;
        auto hold = [&](int keyCode, bool held) {
            if (held)
                gameKeys->press(keyCode);
            else
                gameKeys->release(keyCode);
        };
        hold(keys.leftKey, steering.x < 0.0f);
        hold(keys.rightKey, steering.x > 0.0f);
        hold(keys.forwardKey, steering.z < 0.0f);
        hold(keys.backKey, steering.z > 0.0f);
    }
};

// The game's update() in its own order (logic; steering, physics, simulated time, objects unless
// paused), with the steering of every seat timed on its own: the computer steers its seats
// through the seat table, the people's keys steer theirs.
void playFrame(const Seat (&seats)[4], RandomDriver (&drivers)[4], double now)
{
    for (int i = 0; i < 4; ++i) {
        if (seats[i].role == Role::randomSteering)
            drivers[i].press(cubeNamed(names[i]), now);
    }
    gameClock->advance(bench::frameTime);
    GameLogic::getInstance()->update(bench::frameTime);
    GameState* state = GameState::getInstance();
    if (state->paused)
        return;
    int computerCubes = 0;
    for (int i = 0; i < 4; ++i)
        computerCubes += seats[i].role == Role::computer && state->activePlayers.count(names[i]) ? 1 : 0;
    // Processor time of this thread, not wall time: the machine is shared.
    const double start = threadCpuSeconds();
    fillSteering(bench::frameTime);
    if (computerCubes > 0) {
        steerSeconds += threadCpuSeconds() - start;
        steerCalls += computerCubes;
    }
    const int subSteps = state->dynamicsWorld->stepSimulation(static_cast<btScalar>(bench::frameTime), maxSubSteps,
                                                              static_cast<btScalar>(bench::frameTime));
    GameLogic::getInstance()->addSimulatedTime(std::min(subSteps, maxSubSteps) * bench::frameTime);
    Scene::getInstance()->update(bench::frameTime);
}

// A new round with these seats: the computer's seats and the people's (idle or random keys);
// cubes marked out lose all their health through the rules.
void startRound(const Seat (&seats)[4], std::uint32_t seed)
{
    GameState* state = GameState::getInstance();
    state->partyMode = false;
    state->paused = false;
    gameKeys->releaseAll();
    SeatKinds kinds;
    for (int i = 0; i < 4; ++i)
        kinds[i] = seats[i].role == Role::computer ? SeatKind::computer : SeatKind::person;
    Seats::getInstance()->seat(kinds);
    GameLogic::getInstance()->resetGame();
    ComputerPlayers* computer = ComputerPlayers::getInstance();
    computer->seed(seed);
    randomSteering.seed(seed ^ 0x9e3779b9u);
    for (int i = 0; i < 4; ++i) {
        Cube* cube = cubeNamed(names[i]);
        computer->setLevelOf(cube, seats[i].level);
        if (seats[i].role == Role::out)
            cube->takeDamage(1.0f);
    }
}

// One round: until it is won (or, with `playOn`, for the whole time limit), at most `limit`
// seconds of round time.
Outcome playRound(const Seat (&seats)[4], std::uint32_t seed, double limit, bool playOn = false)
{
    startRound(seats, seed);
    RandomDriver drivers[4];
    Outcome outcome;
    GameState* state = GameState::getInstance();
    const long frames = static_cast<long>(limit / bench::frameTime);
    for (long frame = 0; frame < frames; ++frame) {
        playFrame(seats, drivers, frame * bench::frameTime);
        for (int i = 0; i < 4; ++i) {
            if (seats[i].role == Role::computer &&
                cubeNamed(names[i])->getRigidBody()->getWorldTransform().getOrigin().y() < state->fallingHeight)
                outcome.computerFell = true;
        }
        if (state->roundOver && !outcome.ended) {
            outcome.ended = true;
            outcome.seconds = GameLogic::getInstance()->getRoundTime();
            outcome.winner = state->activePlayers.empty() ? "" : state->activePlayers.begin()->first;
            if (!playOn)
                break;
        }
    }
    if (!outcome.ended)
        outcome.seconds = GameLogic::getInstance()->getRoundTime();
    std::ostringstream standing;
    standing << std::fixed << std::setprecision(2);
    for (const auto& [name, cube] : state->activePlayers) {
        const btVector3 at = cube->getRigidBody()->getWorldTransform().getOrigin();
        standing << (standing.tellp() > 0 ? ", " : "") << name << " (" << at.x() << ", " << at.y() << ", " << at.z() << ")";
    }
    outcome.standing = standing.str();
    return outcome;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t rank = static_cast<std::size_t>(std::ceil(fraction * values.size()));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// Writes every `every`-th frame of one round of four computer players (and the winner's lap
// after it) as PNG files.
int record(const std::string& folder, double seconds, int every, std::uint32_t seed)
{
    std::filesystem::create_directories(folder);
    const Seat seats[4] = {{Role::computer, BotLevel::hard},
                           {Role::computer, BotLevel::normal},
                           {Role::computer, BotLevel::normal},
                           {Role::computer, BotLevel::easy}};
    startRound(seats, seed);
    RandomDriver drivers[4];
    GameState* state = GameState::getInstance();
    const long frames = static_cast<long>(seconds / bench::frameTime);
    int saved = 0;
    for (long frame = 0; frame < frames; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        playFrame(seats, drivers, frame * bench::frameTime);
        if (frame % every != 0)
            continue;
        render();
        std::ostringstream path;
        path << folder << "/frame-" << std::setw(5) << std::setfill('0') << saved++ << ".png";
        saveScreenshot(path.str(), state->width, state->height);
        glfwSwapBuffers(window);
    }
    std::cout << "bots: " << saved << " frames written to " << folder << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 200;
    std::uint32_t seedBase = 1;
    std::string recordFolder;
    std::string only;
    std::string arena = defaultArenaName;
    double recordSeconds = 30.0;
    int recordEvery = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--seed")
            seedBase = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (flag == "--only")
            only = argv[i + 1];
        else if (flag == "--arena")
            arena = argv[i + 1];
        else if (flag == "--record")
            recordFolder = argv[i + 1];
        else if (flag == "--seconds")
            recordSeconds = std::atof(argv[i + 1]);
        else if (flag == "--every")
            recordEvery = std::max(1, std::atoi(argv[i + 1]));
    }

    const char* const matchNames[] = {"lone", "four", "random", "idle", "strengths"};
    if (!only.empty() && std::find(std::begin(matchNames), std::end(matchNames), only) == std::end(matchNames)) {
        std::cout << "bots: --only takes lone, four, random, idle or strengths, not " << only << std::endl;
        return 2;
    }

    testsupport::useRepositoryDataFolder();
    if (!arenaExists(arena)) {
        std::cout << "bots: --arena takes an arena's name, not " << arena << std::endl;
        return 2;
    }
    testsupport::FakeClock clock;
    testsupport::FakeKeyboard keys;
    gameClock = &clock;
    gameKeys = &keys;
    {
        bench::QuietConsole quiet;
        loadConfig();
        ArenaPlay::getInstance()->choose(arena);
        init();
    }
    if (!recordFolder.empty()) {
        bench::QuietConsole quiet;
        const int status = record(recordFolder, recordSeconds, recordEvery, seedBase);
        std::cout.flush();
        std::_Exit(status);
    }

    auto plays = [&](const char* match) { return only.empty() || only == match; };
    std::cout << "computer player tournament in the arena " << arena << ": " << runs
              << " seeded runs per figure, seeds from " << seedBase << ", 1/60 s frames" << std::endl;
    bench::QuietConsole* quiet = new bench::QuietConsole();
    auto say = [&](const std::function<void()>& lines) {
        delete quiet;
        lines();
        std::cout.flush();
        quiet = new bench::QuietConsole();
    };

    // A lone computer player: the three others out at once, so the round is won and it drives
    // its winner's lap for two minutes.
    if (plays("lone")) {
        int stayedOn = 0;
        for (int run = 0; run < runs; ++run) {
            const Seat seats[4] = {{Role::computer}, {Role::out}, {Role::out}, {Role::out}};
            const Outcome outcome = playRound(seats, seedBase + run, 120.0, true);
            stayedOn += outcome.computerFell ? 0 : 1;
            if (outcome.computerFell) {
                say([&] {
                    std::cout << "bots: lone round seeded " << seedBase + run << ": the computer player fell"
                              << std::endl;
                });
            }
        }
        say([&] {
            const double percent = 100.0 * stayedOn / runs;
            bench::reportResult("computer player alone, runs on the level for 120 s without falling", percent, "%");
            bench::reportTargetAtLeast("computer player alone stays on for 120 s", percent, 99.0, "%");
        });
    }

    // Four computer players: every round ends, soon enough.
    if (plays("four")) {
        std::vector<double> lengths;
        int ended = 0;
        for (int run = 0; run < runs; ++run) {
            const Seat seats[4] = {{Role::computer}, {Role::computer}, {Role::computer}, {Role::computer}};
            const Outcome outcome = playRound(seats, seedBase + run, 300.0);
            ended += outcome.ended ? 1 : 0;
            lengths.push_back(outcome.seconds);
            if (!outcome.ended) {
                say([&] {
                    std::cout << "bots: four round seeded " << seedBase + run
                              << ": no winner within 300 s; still in the round: " << outcome.standing << std::endl;
                });
            }
        }
        say([&] {
            bench::reportResult("four computer players, rounds ended within 300 s", 100.0 * ended / runs, "%");
            bench::reportResult("four computer players, median round", percentile(lengths, 0.5), "s");
            bench::reportResult("four computer players, 95th percentile round", percentile(lengths, 0.95), "s");
            bench::reportTargetAtLeast("four computer players, rounds that end", 100.0 * ended / runs, 100.0, "%");
            bench::reportTarget("four computer players, median round", percentile(lengths, 0.5), 60.0, "s");
            bench::reportTarget("four computer players, 95th percentile round", percentile(lengths, 0.95), 180.0, "s");
            bench::reportResult("computer player cost per cube and frame", 1e6 * steerSeconds / std::max(1L, steerCalls), "us");
            bench::reportTarget("computer player cost per cube and frame", 1e6 * steerSeconds / std::max(1L, steerCalls),
                                20.0, "us");
        });
    }

    // One computer player against three cubes steering at random, and against three idle cubes.
    const struct {
        Role others;
        const char* name;
        const char* what;
        double least;
    } matches[] = {
        {Role::randomSteering, "random", "computer player against three random-steering cubes, rounds won", 90.0},
        {Role::idle, "idle", "computer player against three idle cubes, rounds won", 100.0},
    };
    for (const auto& match : matches) {
        if (!plays(match.name))
            continue;
        int won = 0;
        std::vector<double> lengths;
        for (int run = 0; run < runs; ++run) {
            const Seat seats[4] = {{Role::computer}, {match.others}, {match.others}, {match.others}};
            const Outcome outcome = playRound(seats, seedBase + run, 300.0);
            won += outcome.winner == names[0] ? 1 : 0;
            lengths.push_back(outcome.seconds);
            if (outcome.winner != names[0]) {
                say([&] {
                    std::cout << "bots: " << match.name << " round seeded " << seedBase + run << " lost: "
                              << (outcome.ended ? outcome.winner + " won" : "no winner within 300 s")
                              << "; still in the round: " << outcome.standing << std::endl;
                });
            }
        }
        say([&] {
            bench::reportResult(match.what, 100.0 * won / runs, "%");
            bench::reportResult(std::string(match.what) + ", median round", percentile(lengths, 0.5), "s");
            bench::reportTargetAtLeast(match.what, 100.0 * won / runs, match.least, "%");
        });
    }

    // Strengths, one against one: each strength takes each start in turn.
    const struct {
        BotLevel stronger;
        const char* what;
        double least;
    } duels[] = {
        {BotLevel::hard, "computer player hard against easy, rounds won by hard", 75.0},
        {BotLevel::normal, "computer player normal against easy, rounds won by normal", 60.0},
    };
    for (const auto& duel : duels) {
        if (!plays("strengths"))
            break;
        int won = 0;
        int drawn = 0;
        for (int run = 0; run < runs; ++run) {
            const bool swap = run % 2 == 1;
            const Seat strong{Role::computer, duel.stronger};
            const Seat weak{Role::computer, BotLevel::easy};
            const Seat seats[4] = {swap ? weak : strong, swap ? strong : weak, {Role::out}, {Role::out}};
            const Outcome outcome = playRound(seats, seedBase + run, 180.0);
            won += outcome.winner == names[swap ? 1 : 0] ? 1 : 0;
            drawn += outcome.ended ? 0 : 1;
        }
        say([&] {
            bench::reportResult(duel.what, 100.0 * won / runs, "%");
            bench::reportResult(std::string(duel.what) + ", rounds without a winner in 180 s", 100.0 * drawn / runs, "%");
            bench::reportTargetAtLeast(duel.what, 100.0 * won / runs, duel.least, "%");
        });
    }
    delete quiet;
    std::cout.flush();
    std::_Exit(0);
}
