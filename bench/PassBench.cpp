// Where a frame goes: the game's frame, step by step, on the same play as the frame benchmark
// (four cubes in view, laser and flame lit for part of the run, head-up display drawn).
//
//   quorvel_bench_passes [--frames N] [--warmup N]
//
// Frames alternate between two kinds. A lapped frame runs the steps of the game's frame one by one
// and finishes each (glFinish) before the next begins: the start of the frame (clear, clock,
// title, events), the update, the shadow depth pass, the two scene passes, the two blurs, the
// composition and the swap. A whole frame runs the same steps as the game's loop does, without a
// finish anywhere. Means add up where medians do not, so each step's mean wall time is reported,
// and the sum of the step means is set beside the mean of the whole frames of the same run: the
// finishes keep the renderer's threads from drawing one pass while the main thread prepares the
// next, which is what the difference between the two shows. Beside each wall time stands the
// processor time of all the process's threads (the renderer draws on every core): it hardly
// depends on what else the machine is doing, so it is the figure to compare two builds by.
//
// The passes are driven through a shadow map and a glow of this program's own, built exactly as
// start-up builds the game's (they take over the shadow texture and depth program in GameState).
#include "BenchSupport.h"

#include "Config.h"
#include "Game.h"
#include "GameState.h"
#include "Platform.h"
#include "PostProcessing.h"
#include "Scene.h"
#include "ShadowMap.h"

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

constexpr int stepCount = 9;
const char* const stepNames[stepCount] = {
    "frame start (clear, clock, title, events)",
    "update (logic, physics, objects)",
    "shadow depth pass (1280 x 720)",
    "scene pass (1280 x 720)",
    "small scene pass (320 x 180)",
    "horizontal blur (320 x 180)",
    "vertical blur (320 x 180)",
    "composition (1280 x 720)",
    "buffer swap",
};

struct Sample {
    double wall = 0.0;       // ms
    double processor = 0.0;  // ms, all threads
};

// Milliseconds since the last lap, wall and processor, optionally after finishing all drawing.
class Stopwatch {
public:
    Stopwatch() : wallMark(bench::monotonicSeconds()), processorMark(bench::processCpuSeconds()) {}
    Sample lap(bool finish)
    {
        if (finish)
            glFinish();
        const double wall = bench::monotonicSeconds();
        const double processor = bench::processCpuSeconds();
        const Sample sample{(wall - wallMark) * 1000.0, (processor - processorMark) * 1000.0};
        wallMark = wall;
        processorMark = processor;
        return sample;
    }

private:
    double wallMark;
    double processorMark;
};

std::string formatted(double ms)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << ms;
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 400;
    int warmup = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(2, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--warmup") == 0)
            warmup = std::max(0, std::atoi(argv[i + 1]));
    }
    testsupport::useRepositoryDataFolder();
    testsupport::FakeClock clock;
    testsupport::FakeKeyboard keys;
    ShadowMap shadowMap;
    PostProcessing postProcessing;
    {
        bench::QuietConsole quiet;
        loadConfig();
        GameState::getInstance()->width = 1280;
        GameState::getInstance()->height = 720;
        init();
        shadowMap.init();
        postProcessing.init();
    }

    std::vector<double> wall[stepCount];
    std::vector<double> processor[stepCount];
    std::vector<double> wholeWall;
    std::vector<double> wholeProcessor;
    {
        bench::QuietConsole quiet;
        FrameClock frameClock = startFrameClock();
        Stopwatch watch;
        for (int frame = 0; frame < warmup + frames; ++frame) {
            bench::applyPlayInView(keys, frame);
            clock.advance(bench::frameTime);
            // Odd frames whole, even frames lapped; the warm-up alternates too.
            const bool lapped = frame % 2 == 0;
            Sample samples[stepCount];
            const auto step = [&](int index) { samples[index] = watch.lap(lapped); };

            const double frameTime = beginFrame(frameClock);
            step(0);
            update(frameTime);
            step(1);
            shadowMap.renderDepthPass();
            step(2);
            // As render() has them: both scene passes skip the triangles facing away.
            postProcessing.beginScenePass();
            glEnable(GL_CULL_FACE);
            Scene::getInstance()->render();
            step(3);
            postProcessing.beginSmallScenePass();
            Scene::getInstance()->render();
            glDisable(GL_CULL_FACE);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            step(4);
            postProcessing.blurPass();
            step(5);
            postProcessing.blur2Pass();
            step(6);
            postProcessing.compositePass();
            step(7);
            endFrame();
            step(8);

            if (frame < warmup)
                continue;
            if (lapped) {
                for (int index = 0; index < stepCount; ++index) {
                    wall[index].push_back(samples[index].wall);
                    processor[index].push_back(samples[index].processor);
                }
            } else {
                Sample whole;
                for (const Sample& sample : samples) {
                    whole.wall += sample.wall;
                    whole.processor += sample.processor;
                }
                wholeWall.push_back(whole.wall);
                wholeProcessor.push_back(whole.processor);
            }
        }
    }

    std::cout << "pass benchmark: " << frames << " frames after " << warmup
              << " warm-up frames, every other one lapped; means of the wall time and of the processor time of all threads"
              << std::endl;
    double sum = 0.0;
    double processorSum = 0.0;
    for (int index = 0; index < stepCount; ++index) {
        const double wallMean = bench::summarize(wall[index]).mean;
        const double processorMean = bench::summarize(processor[index]).mean;
        sum += wallMean;
        processorSum += processorMean;
        std::cout << "result " << stepNames[index] << ": " << formatted(wallMean) << " ms (processor "
                  << formatted(processorMean) << " ms)" << std::endl;
    }
    const double wholeMean = bench::summarize(wholeWall).mean;
    const double wholeProcessorMean = bench::summarize(wholeProcessor).mean;
    bench::reportResult("sum of the step means", sum, "ms");
    bench::reportResult("sum of the step means, processor time", processorSum, "ms");
    bench::reportResult("whole frames of the same run, mean", wholeMean, "ms");
    bench::reportResult("whole frames of the same run, mean, processor time", wholeProcessorMean, "ms");
    bench::reportResult("sum of the steps / whole frame", wholeMean > 0.0 ? sum / wholeMean : 0.0, "x");
    bench::reportResult("sum of the steps / whole frame, processor time",
                        wholeProcessorMean > 0.0 ? processorSum / wholeProcessorMean : 0.0, "x");
    std::cout.flush();
    std::_Exit(0);
}
