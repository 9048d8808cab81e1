// The game's frame as a player gets it, at 1280 x 720 on the virtual display, beside an empty
// frame (a colour and a depth buffer cleared, a swap) measured in the same process on the same
// window: on a shared machine without a GPU only the ratio of the two means much.
//
//   quorvel_bench_frame [--frames N] [--warmup N] [--series FILE.csv] [--shot FRAME FILE.png]...
//                       [--finish] [--no-empty]
//
// The game starts as it always does (configuration, window, sound, scene, shadow map, glow) and
// then runs its own frame loop (beginFrame, update, render, endFrame: clear, clock, title, events,
// logic, physics, every pass, swap) for N measured frames after the warm-up, with the clock moved
// on by exactly 1/60 s a frame, so every run plays the same frames at the pace the game aims for.
// The play keeps all four cubes in view and in the round (BenchSupport's applyPlayInView), and
// the round runs long enough for the laser and the flame to be lit for part of the measured
// frames; the head-up display is drawn in every frame, as in the game.
//
// A frame's time is the time from the end of one swap to the end of the next, nothing else waited
// for: the rate a frame counter outside the process sees (Mesa's GALLIUM_HUD=fps, see
// bench/outside-counter.sh). The frame rate is the number of measured frames over their total time,
// so it is the mean frame, not the median, that the frame target compares with the empty frame.
// Beside the wall time stands the processor time of all the process's threads per frame (the
// software renderer draws on every core): unlike wall time it hardly grows while other processes
// hold the processor, so it is the figure to compare two builds by on a busy machine.
// --finish adds a glFinish after every swap, as earlier versions of this benchmark did.
// --no-empty leaves the empty frames out (and with them the frame target), so that every frame
// the process shows is a game frame: for bench/outside-counter.sh.
#include "BenchSupport.h"

#include "Config.h"
#include "FlameThrower.h"
#include "Game.h"
#include "GameState.h"
#include "Laser.h"
#include "ParticleSystem.h"
#include "Platform.h"
#include "Scene.h"
#include "Screenshot.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int benchWidth = 1280;
constexpr int benchHeight = 720;

// Frame-loop targets: the mean frame as played within 16 empty frames (about 60 frames per second
// on a machine whose empty frame takes 1 ms), an even pace (99th percentile within 1.5 medians)
// and the peak resident memory of the whole process.
constexpr double maxFrameRatio = 16.0;
constexpr double maxTailRatio = 1.5;
constexpr double maxResidentMb = 130.0;

struct BenchOptions {
    int frames = 1000;
    int warmup = 100;
    bool finish = false;
    bool empty = true;  // measure the empty frames too
    std::string series;  // when set, every measured frame's times are written there (CSV)
    std::vector<std::pair<int, std::string>> shots;  // frame number and PNG file to save it to
};

BenchOptions parseArguments(int argc, char** argv)
{
    BenchOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--finish") == 0) {
            options.finish = true;
            continue;
        }
        if (std::strcmp(argv[i], "--no-empty") == 0) {
            options.empty = false;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (std::strcmp(argv[i], "--frames") == 0)
            options.frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--warmup") == 0)
            options.warmup = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--series") == 0)
            options.series = argv[++i];
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 2 < argc) {
            options.shots.emplace_back(std::atoi(argv[i + 1]), argv[i + 2]);
            i += 2;
        }
    }
    return options;
}

// The empty frame is the yardstick the frame target is measured by: a fixed amount of work for
// this machine, a 1280 x 720 colour buffer and a 1280 x 720 depth-and-stencil buffer cleared (the
// depth alone, as a frame of the game clears it) and a picture presented. The game's window holds
// colour only, so the depth buffer is one of the yardstick's own, made for its frames and gone
// before the game's: the yardstick stays what it always was, whatever the game's window holds,
// and the game's peak memory is not raised by it.
class EmptyFrames {
public:
    EmptyFrames()
    {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, benchWidth, benchHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~EmptyFrames()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
    }
    EmptyFrames(const EmptyFrames&) = delete;
    EmptyFrames& operator=(const EmptyFrames&) = delete;

    // One empty frame: clear, swap, and wait until the renderer is done.
    double frame() const
    {
        const double start = bench::monotonicSeconds();
        glViewport(0, 0, benchWidth, benchHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClear(GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glfwSwapBuffers(window);
        glFinish();
        return bench::monotonicSeconds() - start;
    }

private:
    GLuint depth = 0;
    GLuint framebuffer = 0;
};

std::vector<double> emptyFrames(int warmup, int frames)
{
    const EmptyFrames yardstick;
    for (int i = 0; i < warmup; ++i)
        yardstick.frame();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        times.push_back(yardstick.frame() * 1000.0);
    return times;
}

void printStatistics(const std::string& name, const bench::Statistics& s)
{
    std::cout << name << ": median " << s.median << " ms, p99 " << s.p99 << " ms, mean " << s.mean << " ms, min "
              << s.min << " ms, max " << s.max << " ms (" << s.count << " frames)" << std::endl;
}

// Processor seconds used so far by each thread of this process, summed by thread name (the
// renderer's "llvmpipe-N" threads, the sound mixer under the program's name), the game's own
// thread as "main thread".
std::map<std::string, double> processorByThread()
{
    std::map<std::string, double> seconds;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return seconds;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ... field 14 utime, 15 stime; the name may hold spaces.
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double user = 0.0;
        double system = 0.0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                user = std::atof(field.c_str());
            if (i == 15)
                system = std::atof(field.c_str());
        }
        // The game's main thread and the sound mixer share the program's name.
        const bool isMain = std::atol(entry->d_name) == static_cast<long>(getpid());
        seconds[isMain ? "main thread" : line.substr(open + 1, close - open - 1)] += (user + system) / ticks;
    }
    closedir(tasks);
    return seconds;
}

Laser* findLaser()
{
    for (SceneObject* object : Scene::getInstance()->objects) {
        if (auto* laser = dynamic_cast<Laser*>(object))
            return laser;
    }
    return nullptr;
}

// What a measured frame showed and what it took.
struct FrameRecord {
    double frameMs = 0.0;      // end of the previous swap to the end of this one
    double updateMs = 0.0;     // update alone
    double processorMs = 0.0;  // processor time of all threads over the frame
    bool flame = false;
    bool laser = false;
    int particles = 0;
    int cubesInPlay = 0;
};

bench::Statistics statisticsOf(const std::vector<FrameRecord>& records, double FrameRecord::*field,
                               bool (*keep)(const FrameRecord&) = nullptr)
{
    std::vector<double> values;
    for (const FrameRecord& record : records) {
        if (!keep || keep(record))
            values.push_back(record.*field);
    }
    return bench::summarize(values);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = parseArguments(argc, argv);
    testsupport::useRepositoryDataFolder();

    testsupport::FakeClock clock;
    testsupport::FakeKeyboard keys;
    {
        bench::QuietConsole quiet;
        loadConfig();
        GameState* state = GameState::getInstance();
        state->width = benchWidth;
        state->height = benchHeight;
        state->fullscreen = false;
        init();
    }
    GameState* state = GameState::getInstance();
    const long residentAfterStart = bench::residentKb();
    FlameThrower* flameThrower = Scene::getInstance()->flameThrower;
    const Laser* laser = findLaser();

    const int emptyCount = options.empty ? options.frames : 0;
    const std::vector<double> emptyBefore = emptyFrames(options.empty ? options.warmup : 0, emptyCount);

    const std::map<std::string, double> threadsBefore = processorByThread();
    // The game's own loop (see runGame).
    std::vector<FrameRecord> records;
    records.reserve(static_cast<std::size_t>(options.frames));
    long glErrors = 0;
    double measuredStart = 0.0;
    double measuredEnd = 0.0;
    double loopStart = 0.0;
    int framesDone = 0;
    {
        bench::QuietConsole quiet;
        FrameClock frameClock = startFrameClock();
        double lastEnd = bench::monotonicSeconds();
        loopStart = lastEnd;
        double lastProcessor = bench::processCpuSeconds();
        const int total = options.warmup + options.frames;
        for (int frame = 0; frame < total && state->running; ++frame) {
            bench::applyPlayInView(keys, frame);
            clock.advance(bench::frameTime);

            const double frameTime = beginFrame(frameClock);
            const double updateStart = bench::monotonicSeconds();
            update(frameTime);
            const double updateEnd = bench::monotonicSeconds();
            render();
            for (const auto& [shotFrame, file] : options.shots) {
                // Every run draws the same frames, so shots compare two builds' pictures. Taken
                // before the swap, as the game takes its own; that frame's time includes it.
                if (shotFrame == frame)
                    saveScreenshot(file, benchWidth, benchHeight);
            }
            if (endFrame())
                ++glErrors;
            if (options.finish)
                glFinish();
            const double end = bench::monotonicSeconds();
            const double processor = bench::processCpuSeconds();

            if (frame == options.warmup)
                measuredStart = lastEnd;
            if (frame >= options.warmup) {
                FrameRecord record;
                record.frameMs = (end - lastEnd) * 1000.0;
                record.updateMs = (updateEnd - updateStart) * 1000.0;
                record.processorMs = (processor - lastProcessor) * 1000.0;
                record.flame = flameThrower->active;
                record.laser = laser && laser->beamOn;
                record.particles = flameThrower->particles->particleCount;
                record.cubesInPlay = static_cast<int>(state->activePlayers.size());
                records.push_back(record);
                measuredEnd = end;
            }
            lastEnd = end;
            lastProcessor = processor;
            ++framesDone;
        }
    }

    const std::map<std::string, double> threadsAfter = processorByThread();

    if (!options.series.empty()) {
        std::ofstream series(options.series);
        series << "frame,frame_ms,update_ms,processor_ms,flame,laser,particles,cubes" << std::endl;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const FrameRecord& r = records[i];
            series << options.warmup + static_cast<int>(i) << "," << r.frameMs << "," << r.updateMs << ","
                   << r.processorMs << "," << r.flame << "," << r.laser << "," << r.particles << "," << r.cubesInPlay
                   << std::endl;
        }
    }

    // The game's peak, before the yardstick's buffer comes back.
    const double peakMb = static_cast<double>(bench::peakResidentKb()) / 1024.0;
    const std::vector<double> emptyAfter = emptyFrames(options.empty ? options.warmup : 0, emptyCount);
    std::vector<double> empty = emptyBefore;
    empty.insert(empty.end(), emptyAfter.begin(), emptyAfter.end());

    const bench::Statistics frameStats = statisticsOf(records, &FrameRecord::frameMs);
    const bench::Statistics updateStats = statisticsOf(records, &FrameRecord::updateMs);
    const bench::Statistics processorStats = statisticsOf(records, &FrameRecord::processorMs);
    const auto flameOn = [](const FrameRecord& r) { return r.flame; };
    const auto flameOff = [](const FrameRecord& r) { return !r.flame; };
    const bench::Statistics flameOnStats = statisticsOf(records, &FrameRecord::frameMs, flameOn);
    const bench::Statistics flameOffStats = statisticsOf(records, &FrameRecord::frameMs, flameOff);
    const bench::Statistics flameOnProcessor = statisticsOf(records, &FrameRecord::processorMs, flameOn);
    const bench::Statistics flameOffProcessor = statisticsOf(records, &FrameRecord::processorMs, flameOff);
    const bench::Statistics emptyStats = bench::summarize(empty);
    std::size_t laserFrames = 0;
    int fewestCubes = 4;
    int mostParticles = 0;
    for (const FrameRecord& record : records) {
        laserFrames += record.laser ? 1 : 0;
        fewestCubes = std::min(fewestCubes, record.cubesInPlay);
        mostParticles = std::max(mostParticles, record.particles);
    }
    const double measuredSeconds = measuredEnd - measuredStart;
    const double framesPerSecond = measuredSeconds > 0.0 ? static_cast<double>(records.size()) / measuredSeconds : 0.0;
    // Over the warm-up too: what a frame counter sees of the whole game part of the run.
    const double allSeconds = measuredEnd - loopStart;
    const double allFramesPerSecond = allSeconds > 0.0 ? framesDone / allSeconds : 0.0;

    std::cout << "renderer: " << glGetString(GL_RENDERER) << ", OpenGL " << glGetString(GL_VERSION) << std::endl;
    std::cout << "frame benchmark: " << benchWidth << " x " << benchHeight << ", the game's frame loop, "
              << options.warmup << " warm-up frames, " << frameStats.count << " measured frames of 1/60 s game time"
              << (options.finish ? ", glFinish after every swap" : "") << std::endl;
    std::cout << "shown: flame lit in " << flameOnStats.count << " frames (up to " << mostParticles
              << " particles), laser lit in " << laserFrames << " frames, at least " << fewestCubes
              << " cubes in play, head-up display in every frame" << std::endl;
    printStatistics("game frame, swap to swap", frameStats);
    printStatistics("  with the flame lit", flameOnStats);
    printStatistics("  with the flame out", flameOffStats);
    printStatistics("  update (logic, physics, objects)", updateStats);
    printStatistics("game frame, processor time of all threads", processorStats);
    printStatistics("  with the flame lit", flameOnProcessor);
    printStatistics("  with the flame out", flameOffProcessor);
    printStatistics("empty frame (clear, swap, glFinish)", emptyStats);
    printStatistics("  empty before the game", bench::summarize(emptyBefore));
    printStatistics("  empty after the game", bench::summarize(emptyAfter));
    std::cout << "OpenGL errors after frames: " << glErrors << std::endl;
    std::cout << "processor time per measured frame (warm-up included, 10 ms ticks), by thread:";
    for (const auto& [name, after] : threadsAfter) {
        const auto before = threadsBefore.find(name);
        const double used = after - (before == threadsBefore.end() ? 0.0 : before->second);
        std::cout << " " << name << " " << used * 1000.0 / (options.warmup + options.frames) << " ms;";
    }
    std::cout << std::endl;

    const double meanFrame = frameStats.mean;
    const double ratio = options.empty ? meanFrame / emptyStats.median : 0.0;
    const double tail = frameStats.p99 / frameStats.median;
    bench::reportResult("frames per second as played (frames / time)", framesPerSecond, "fps");
    bench::reportResult("frames per second over every game frame, warm-up included", allFramesPerSecond, "fps");
    bench::reportResult("frame mean", meanFrame, "ms");
    bench::reportResult("frame median", frameStats.median, "ms");
    bench::reportResult("frame p99", frameStats.p99, "ms");
    bench::reportResult("frame mean, flame lit", flameOnStats.mean, "ms");
    bench::reportResult("frame mean, flame out", flameOffStats.mean, "ms");
    bench::reportResult("update median", updateStats.median, "ms");
    bench::reportResult("processor time per frame, mean", processorStats.mean, "ms");
    bench::reportResult("processor time per frame, mean, flame lit", flameOnProcessor.mean, "ms");
    bench::reportResult("processor time per frame, mean, flame out", flameOffProcessor.mean, "ms");
    if (options.empty) {
        bench::reportResult("empty frame median", emptyStats.median, "ms");
        bench::reportResult("frame mean / empty frame", ratio, "x");
    }
    bench::reportResult("resident after start-up", static_cast<double>(residentAfterStart) / 1024.0, "MB");
    bench::reportResult("peak resident, start-up and every frame", peakMb, "MB");
    if (options.empty)
        bench::reportTarget("frame mean as played / empty frame median", ratio, maxFrameRatio, "x");
    bench::reportTarget("frame p99 / frame median", tail, maxTailRatio, "x");
    bench::reportTarget("peak resident memory of the whole run", peakMb, maxResidentMb, "MB");
    std::cout.flush();
    // Straight out: the game never tears its world down either.
    std::_Exit(glErrors == 0 ? 0 : 1);
}
