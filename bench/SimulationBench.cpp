// One frame's simulation without drawing: the game logic (keys, round clock, contacts), the
// physics step and the scene update with the fire particles, on the whole real level driven by
// the scripted play of BenchSupport at 60 frames per second.
//
//   quorvel_bench_simulation [Google Benchmark flags]
//
// The whole step is timed as the game's update() runs it; each part is then timed on its own
// while the other parts still run untimed around it, so that every benchmark sees the same
// evolving game. The fire particles are timed once more with the flame burning all the time.
#include "BenchSupport.h"

#include "Config.h"
#include "FlameThrower.h"
#include "Game.h"
#include "GameLogic.h"
#include "GameState.h"
#include "ParticleSystem.h"
#include "Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

constexpr int maxSubSteps = 10;  // as the game steps its world
constexpr double maxStepMs = 0.25;

testsupport::FakeClock* gameClock = nullptr;
testsupport::FakeKeyboard* gameKeys = nullptr;
long frameNumber = 0;

// The parts of the game's update(), in its order.
void logicPart()
{
    GameLogic::getInstance()->update(bench::frameTime);
}

void physicsPart()
{
    if (GameState::getInstance()->paused)
        return;
    const int subSteps = GameState::getInstance()->dynamicsWorld->stepSimulation(
        static_cast<btScalar>(bench::frameTime), maxSubSteps, static_cast<btScalar>(bench::frameTime));
    GameLogic::getInstance()->addSimulatedTime(std::min(subSteps, maxSubSteps) * bench::frameTime);
}

void scenePart()
{
    if (!GameState::getInstance()->paused)
        Scene::getInstance()->update(bench::frameTime);
}

void nextFrameInput()
{
    bench::applyScript(*gameKeys, frameNumber++);
    gameClock->advance(bench::frameTime);
}

double secondsOf(void (*part)())
{
    const auto start = std::chrono::steady_clock::now();
    part();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void wholeStep()
{
    update(bench::frameTime);
}

// The whole step, as the frame loop calls it.
void BM_FrameUpdate(benchmark::State& state)
{
    bench::QuietConsole quiet;
    for (auto _ : state) {
        nextFrameInput();
        state.SetIterationTime(secondsOf(wholeStep));
    }
}

// One part timed, the others run around it untimed.
template <int timedPart>
void BM_UpdatePart(benchmark::State& state)
{
    bench::QuietConsole quiet;
    void (*const parts[3])() = {logicPart, physicsPart, scenePart};
    for (auto _ : state) {
        nextFrameInput();
        double timed = 0.0;
        for (int i = 0; i < 3; ++i) {
            if (i == timedPart)
                timed = secondsOf(parts[i]);
            else
                parts[i]();
        }
        state.SetIterationTime(timed);
    }
}

// The fire at its fullest: a pool that spawns every frame (about 580 living particles).
void BM_ParticlesBurning(benchmark::State& state)
{
    FlameThrower* owner = Scene::getInstance()->flameThrower;
    auto particles = std::make_unique<ParticleSystem>(owner);
    particles->active = true;
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 30.0f, 30.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 16.0f / 9.0f, 0.1f, 100.0f);
    for (int i = 0; i < 60; ++i)
        particles->update(bench::frameTime, view, projection);
    for (auto _ : state)
        particles->update(bench::frameTime, view, projection);
    state.counters["particles"] = particles->particleCount;
}

} // namespace

// Manual time counts only the timed part, so Google Benchmark would run the cheap parts for
// millions of frames: every benchmark plays a fixed 12000 frames (200 s of game time, ten rounds
// of the script) per repetition instead.
constexpr benchmark::IterationCount framesPerRun = 12000;

BENCHMARK(BM_FrameUpdate)->UseManualTime()->Iterations(framesPerRun)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_UpdatePart, 0)
    ->Name("BM_GameLogicUpdate")
    ->UseManualTime()
    ->Iterations(framesPerRun)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_UpdatePart, 1)
    ->Name("BM_PhysicsStep")
    ->UseManualTime()
    ->Iterations(framesPerRun)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_UpdatePart, 2)
    ->Name("BM_SceneUpdate")
    ->UseManualTime()
    ->Iterations(framesPerRun)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesBurning)->Iterations(framesPerRun)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    testsupport::useRepositoryDataFolder();
    testsupport::FakeClock clock;
    testsupport::FakeKeyboard keys;
    gameClock = &clock;
    gameKeys = &keys;
    {
        // The scene needs the window and its GL context: start the game as it starts.
        bench::QuietConsole quiet;
        loadConfig();
        init();
        for (int i = 0; i < 100; ++i) {
            nextFrameInput();
            update(bench::frameTime);
        }
    }

    benchmark::Initialize(&argc, argv);
    bench::RememberingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::cout << "simulation benchmark: " << frameNumber << " scripted frames of 1/60 s game time" << std::endl;
    const double step = reporter.medianMs("BM_FrameUpdate");
    if (step >= 0.0) {
        bench::reportResult("simulation step", step * 1000.0, "us");
        const struct {
            const char* benchmark;
            const char* name;
        } parts[] = {
            {"BM_GameLogicUpdate", "  game logic (keys, round clock, contacts)"},
            {"BM_PhysicsStep", "  physics step"},
            {"BM_SceneUpdate", "  scene update (camera, objects, fire particles)"},
            {"BM_ParticlesBurning", "fire particles alone, burning all the time"},
        };
        for (const auto& part : parts) {
            if (reporter.medianMs(part.benchmark) >= 0.0)
                bench::reportResult(part.name, reporter.medianMs(part.benchmark) * 1000.0, "us");
        }
        bench::reportTarget("simulation step per frame", step, maxStepMs, "ms");
    }
    std::cout.flush();
    std::_Exit(0);
}
