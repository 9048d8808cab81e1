// Where a frame's drawing goes: the game's render passes one by one, each finished (glFinish)
// before the next begins, on the same scripted play as the frame benchmark. The software
// renderer bins a whole pass and draws it when the target changes, so a finish between passes
// changes little; the sum comes near the frame benchmark's render time, not exactly to it.
// Beside each wall time stands the processor time of all the process's threads (the renderer
// draws on every core): it hardly depends on what else the machine is doing, so it is the
// figure to compare two builds by.
//
//   quorvel_bench_passes [--frames N] [--warmup N]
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

constexpr int passCount = 8;
const char* const passNames[passCount] = {
    "shadow depth pass (1280 x 720)",
    "scene pass (1280 x 720)",
    "small scene pass (320 x 180)",
    "horizontal blur (320 x 180)",
    "vertical blur (320 x 180)",
    "composition (1280 x 720)",
    "buffer swap",
    "update (logic, physics, objects)",
};

} // namespace

int main(int argc, char** argv)
{
    int frames = 300;
    int warmup = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[i + 1]));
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

    std::vector<double> times[passCount];
    std::vector<double> cpuTimes[passCount];
    {
        bench::QuietConsole quiet;
        double mark = 0.0;
        double cpuMark = 0.0;
        double cpuLap = 0.0;
        // Milliseconds since the last lap, once the renderer has finished everything asked of it;
        // the processor time of all the process's threads in that lap goes to cpuLap.
        const auto lap = [&mark, &cpuMark, &cpuLap] {
            glFinish();
            const double now = bench::monotonicSeconds();
            const double cpuNow = bench::processCpuSeconds();
            const double ms = (now - mark) * 1000.0;
            cpuLap = (cpuNow - cpuMark) * 1000.0;
            mark = now;
            cpuMark = cpuNow;
            return ms;
        };
        for (int frame = 0; frame < warmup + frames; ++frame) {
            bench::applyScript(keys, frame);
            clock.advance(bench::frameTime);
            double lapTimes[passCount] = {};
            double cpuLapTimes[passCount] = {};
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glClearColor(0.2f, 0.3f, 0.8f, 0.0f);
            glfwPollEvents();
            lap();

            update(bench::frameTime);
            lapTimes[7] = lap();
            cpuLapTimes[7] = cpuLap;
            shadowMap.renderDepthPass();
            lapTimes[0] = lap();
            cpuLapTimes[0] = cpuLap;
            postProcessing.beginScenePass();
            Scene::getInstance()->render();
            lapTimes[1] = lap();
            cpuLapTimes[1] = cpuLap;
            postProcessing.beginSmallScenePass();
            Scene::getInstance()->render();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            lapTimes[2] = lap();
            cpuLapTimes[2] = cpuLap;
            postProcessing.blurPass();
            lapTimes[3] = lap();
            cpuLapTimes[3] = cpuLap;
            postProcessing.blur2Pass();
            lapTimes[4] = lap();
            cpuLapTimes[4] = cpuLap;
            postProcessing.compositePass();
            lapTimes[5] = lap();
            cpuLapTimes[5] = cpuLap;
            glfwSwapBuffers(window);
            lapTimes[6] = lap();
            cpuLapTimes[6] = cpuLap;

            if (frame >= warmup) {
                for (int pass = 0; pass < passCount; ++pass) {
                    times[pass].push_back(lapTimes[pass]);
                    cpuTimes[pass].push_back(cpuLapTimes[pass]);
                }
            }
        }
    }

    std::cout << "pass benchmark: " << frames << " frames after " << warmup
              << " warm-up frames; medians of the wall time and of the processor time of all threads" << std::endl;
    double sum = 0.0;
    double cpuSum = 0.0;
    for (int pass = 0; pass < passCount; ++pass) {
        const double wall = bench::summarize(times[pass]).median;
        const double cpu = bench::summarize(cpuTimes[pass]).median;
        sum += wall;
        cpuSum += cpu;
        std::ostringstream line;
        line << std::fixed << std::setprecision(3) << "result " << passNames[pass] << ": " << wall << " ms (processor "
             << cpu << " ms)";
        std::cout << line.str() << std::endl;
    }
    bench::reportResult("sum of the pass medians", sum, "ms");
    bench::reportResult("sum of the pass medians, processor time", cpuSum, "ms");
    std::cout.flush();
    std::_Exit(0);
}
