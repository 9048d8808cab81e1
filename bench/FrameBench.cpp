// The whole game's frame at 1280 x 720 on the virtual display, beside an empty frame (clear and
// swap only) measured in the same process on the same window: on a shared machine without a GPU
// only the ratio of the two means much.
//
//   quorvel_bench_frame [--frames N] [--warmup N] [--series FILE.csv] [--shot FRAME FILE.png]...
//
// The game starts as it always does (configuration, window, sound, scene, shadow map, glow) and
// then plays the fixed script of BenchSupport for N measured frames after the warm-up, with its
// clock moved on by exactly 1/60 s a frame, so every run draws the same frame sequence. A frame
// is timed as the game's loop runs it; "update" is the game logic, physics step and objects,
// "render" is every pass plus the buffer swap and a glFinish, so that the software renderer's
// work is counted in the frame that caused it. The empty frame is a clear, a swap and a
// glFinish; it is measured before and after the game frames and both sets are pooled.
#include "BenchSupport.h"

#include "Config.h"
#include "Game.h"
#include "GameState.h"
#include "Platform.h"
#include "Screenshot.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int benchWidth = 1280;
constexpr int benchHeight = 720;

// Frame-loop targets: the whole frame within 11 empty frames (60 frames per second on a machine
// whose empty frame takes 1.5 ms), and an even pace (99th percentile within 1.5 medians).
constexpr double maxFrameRatio = 11.0;
constexpr double maxTailRatio = 1.5;
constexpr double maxResidentMb = 120.0;

struct BenchOptions {
    int frames = 1000;
    int warmup = 100;
    std::string series;  // when set, every measured frame's times are written there (CSV)
    std::vector<std::pair<int, std::string>> shots;  // frame number and PNG file to save it to
};

BenchOptions parseArguments(int argc, char** argv)
{
    BenchOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0)
            options.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--warmup") == 0)
            options.warmup = std::max(0, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--series") == 0)
            options.series = argv[i + 1];
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 2 < argc) {
            options.shots.emplace_back(std::atoi(argv[i + 1]), argv[i + 2]);
            ++i;
        }
    }
    return options;
}

// One empty frame on the window: clear, swap, and wait until the renderer is done.
double emptyFrame()
{
    const double start = bench::monotonicSeconds();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, benchWidth, benchHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(window);
    glFinish();
    return bench::monotonicSeconds() - start;
}

std::vector<double> emptyFrames(int warmup, int frames)
{
    for (int i = 0; i < warmup; ++i)
        emptyFrame();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        times.push_back(emptyFrame() * 1000.0);
    return times;
}

void printStatistics(const std::string& name, const bench::Statistics& s)
{
    std::cout << name << ": median " << s.median << " ms, p99 " << s.p99 << " ms, mean " << s.mean << " ms, min "
              << s.min << " ms, max " << s.max << " ms (" << s.count << " frames)" << std::endl;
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

    const std::vector<double> emptyBefore = emptyFrames(options.warmup, options.frames);

    // The game's own loop (see runGame), with the frame split into its two halves.
    std::vector<double> updateTimes;
    std::vector<double> renderTimes;
    std::vector<double> frameTimes;
    long glErrors = 0;
    FrameClock frameClock = startFrameClock();
    {
        bench::QuietConsole quiet;
        const int total = options.warmup + options.frames;
        for (int frame = 0; frame < total && state->running; ++frame) {
            bench::applyScript(keys, frame);
            clock.advance(bench::frameTime);

            const double frameStart = bench::monotonicSeconds();
            const double elapsed = beginFrame(frameClock);
            const double updateStart = bench::monotonicSeconds();
            update(elapsed);
            const double renderStart = bench::monotonicSeconds();
            render();
            for (const auto& [shotFrame, file] : options.shots) {
                // Every run draws the same frames, so shots compare two builds' pictures. Taken
                // before the swap, as the game takes its own; that frame's time includes it.
                if (shotFrame == frame)
                    saveScreenshot(file, benchWidth, benchHeight);
            }
            glfwSwapBuffers(window);
            glFinish();
            const double frameEnd = bench::monotonicSeconds();
            if (glGetError() != GL_NO_ERROR)
                ++glErrors;

            if (frame >= options.warmup) {
                updateTimes.push_back((renderStart - updateStart) * 1000.0);
                renderTimes.push_back((frameEnd - renderStart) * 1000.0);
                frameTimes.push_back((frameEnd - frameStart) * 1000.0);
            }
        }
    }

    if (!options.series.empty()) {
        std::ofstream series(options.series);
        series << "frame,update_ms,render_ms,frame_ms" << std::endl;
        for (std::size_t i = 0; i < frameTimes.size(); ++i)
            series << options.warmup + static_cast<int>(i) << "," << updateTimes[i] << "," << renderTimes[i] << ","
                   << frameTimes[i] << std::endl;
    }

    const std::vector<double> emptyAfter = emptyFrames(options.warmup, options.frames);
    std::vector<double> empty = emptyBefore;
    empty.insert(empty.end(), emptyAfter.begin(), emptyAfter.end());

    const bench::Statistics frameStats = bench::summarize(frameTimes);
    const bench::Statistics updateStats = bench::summarize(updateTimes);
    const bench::Statistics renderStats = bench::summarize(renderTimes);
    const bench::Statistics emptyStats = bench::summarize(empty);

    std::cout << "renderer: " << glGetString(GL_RENDERER) << ", OpenGL " << glGetString(GL_VERSION) << std::endl;
    std::cout << "frame benchmark: " << benchWidth << " x " << benchHeight << ", " << options.warmup
              << " warm-up frames, " << frameStats.count << " measured frames of 1/60 s game time" << std::endl;
    printStatistics("game frame", frameStats);
    printStatistics("  update (logic, physics, objects)", updateStats);
    printStatistics("  render (all passes, swap, glFinish)", renderStats);
    printStatistics("empty frame (clear, swap, glFinish)", emptyStats);
    printStatistics("  empty before the game", bench::summarize(emptyBefore));
    printStatistics("  empty after the game", bench::summarize(emptyAfter));
    std::cout << "OpenGL errors after frames: " << glErrors << std::endl;

    const double ratio = frameStats.median / emptyStats.median;
    const double tail = frameStats.p99 / frameStats.median;
    bench::reportResult("frame median", frameStats.median, "ms");
    bench::reportResult("frame p99", frameStats.p99, "ms");
    bench::reportResult("update median", updateStats.median, "ms");
    bench::reportResult("render median", renderStats.median, "ms");
    bench::reportResult("empty frame median", emptyStats.median, "ms");
    bench::reportResult("frame / empty frame", ratio, "x");
    bench::reportResult("frames per second (median frame)", 1000.0 / frameStats.median, "fps");
    bench::reportResult("resident after start-up", static_cast<double>(residentAfterStart) / 1024.0, "MB");
    const double peakMb = static_cast<double>(bench::peakResidentKb()) / 1024.0;
    bench::reportResult("peak resident, start-up and every frame", peakMb, "MB");
    bench::reportTarget("frame median / empty frame median", ratio, maxFrameRatio, "x");
    bench::reportTarget("frame p99 / frame median", tail, maxTailRatio, "x");
    bench::reportTarget("peak resident memory of the whole run", peakMb, maxResidentMb, "MB");
    std::cout.flush();
    // Straight out: the game never tears its world down either.
    std::_Exit(glErrors == 0 ? 0 : 1);
}
