// Start-up: from process start to the first frame on the window, with the mesh cache and with the
// level import, and the peak resident memory at that point.
//
//   quorvel_bench_startup [--runs N] [--phases]
//
// Each run is a fresh process (this program again, with --child) started with fork and exec; the
// time counts from just before the fork to the end of the first frame's swap and glFinish, read
// on the system's monotonic clock by both processes. The child is the game's own start-up and
// first frame with the real clock and no seams. The cache runs use the repository's data folder;
// the import runs use a scratch copy whose configuration says loadBinaries=false (the import
// rewrites the cache files there). One run of each kind is made first and not counted, so the
// file cache is warm for every counted run.
//
// With --load-library PATH the program only loads that library and prints how much of it is
// resident: --phases uses it to show what merely loading the renderer's LLVM library costs.
//
// With --phases a single process (in the repository's data folder) goes through start-up step
// by step, as init() orders it, and prints the time of each step: where start-up time goes.
// The shadow map and the glow are then this program's own, built as start-up builds the game's.
#include "BenchSupport.h"

#include "Config.h"
#include "Game.h"
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "Hud.h"
#include "MeshStorage.h"
#include "Platform.h"
#include "PostProcessing.h"
#include "Scene.h"
#include "ShadowMap.h"
#include "SoundDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double maxStartupMs = 200.0;
constexpr double maxResidentMb = 130.0;
constexpr const char* marker = "BENCH first-frame";

// The child: the game's start-up and its first frame exactly as runGame has them.
int runChild()
{
    loadConfig();
    FrameClock frameClock = startFrameClock();
    init();
    update(beginFrame(frameClock));
    render();
    glfwSwapBuffers(window);
    glFinish();
    const double firstFrame = bench::monotonicSeconds();
    std::ostringstream line;
    line << std::fixed << std::setprecision(9) << marker << " " << firstFrame << " peak-kb " << bench::peakResidentKb()
         << " processor-s " << bench::processCpuSeconds();
    std::cout << line.str() << std::endl;
    std::_Exit(0);
}

// Loads the library and prints its resident code and data (the "LLVM ..." kinds), nothing else.
int runLoadLibrary(const char* path)
{
    if (dlopen(path, RTLD_NOW | RTLD_LOCAL) == nullptr) {
        std::cout << "cannot load " << path << ": " << dlerror() << std::endl;
        return 1;
    }
    const std::map<std::string, long> kinds = bench::residentKbByKind();
    const auto kb = [&](const char* kind) {
        const auto found = kinds.find(kind);
        return found != kinds.end() ? found->second : 0L;
    };
    std::cout << kb("LLVM code") << " " << kb("LLVM data") << std::endl;
    return 0;
}

// The renderer's LLVM library as this process mapped it; empty when it has none.
std::string mappedLlvmLibrary()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t at = line.find('/');
        if (at != std::string::npos && line.find("libLLVM", at) != std::string::npos)
            return line.substr(at);
    }
    return {};
}

// Runs this program again in the folder (the current one when empty) with the arguments, its
// standard output into `output`, standard error and input on /dev/null; whether it exited with 0.
bool runThisProgram(const std::string& folder, const std::vector<const char*>& arguments, std::string& output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    std::vector<char*> argv = {const_cast<char*>("quorvel_bench_startup")};
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDERR_FILENO);
        dup2(devNull, STDIN_FILENO);
        close(pipeEnds[0]);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What a process that does nothing but load the library has of it resident, in kB of code and
// data, by running this program again with --load-library; false when that fails.
bool residentOfLibraryAlone(const std::string& path, long& codeKb, long& dataKb)
{
    std::string output;
    if (path.empty() || !runThisProgram("", {"--load-library", path.c_str()}, output))
        return false;
    std::istringstream fields(output);
    return static_cast<bool>(fields >> codeKb >> dataKb);
}

// Start-up step by step with the time of each.
int runPhases()
{
    testsupport::useRepositoryDataFolder();
    struct Phase {
        std::string name;
        double ms;
        long residentKb;  // VmRSS at its end
        std::map<std::string, long> residentByKind;  // the same, by what holds it
    };
    std::vector<Phase> phases;
    double mark = bench::monotonicSeconds();
    const auto phase = [&](const std::string& name) {
        const double now = bench::monotonicSeconds();
        phases.push_back({name, (now - mark) * 1000.0, bench::residentKb(), bench::residentKbByKind()});
        // Reading the memory map takes milliseconds: the next phase's time starts after it.
        mark = bench::monotonicSeconds();
    };
    ShadowMap shadowMap;
    PostProcessing postProcessing;
    {
        bench::QuietConsole quiet;
        loadConfig();
        phase("configuration and physics world");
        startOpeningSoundDevice();
        Scene::getInstance()->preloadTextures();
        initGlfw();
        openWindow();
        phase("window and OpenGL context");
        initGlew();
        GameState::getInstance()->running = true;
        phase("OpenGL entry points");
        GlobalSoundManager::getInstance()->playSound("StartGame");
        phase("sound: device and every sound file");
        Scene* scene = Scene::getInstance();
        scene->loadShaders();
        phase("scene: cel-shading shaders");
        scene->loadTextures();
        phase("scene: textures");
        MeshStorage::getInstance();
        phase("scene: meshes (cache)");
        scene->createObjects();
        phase("scene: objects (programs, buffers, bodies, fire)");
        Hud::getInstance()->init();
        phase("head-up display");
        shadowMap.init();
        postProcessing.init();
        phase("shadow map and glow targets");
        update(1.0 / 60.0);
        phase("first update");
        shadowMap.renderDepthPass();
        postProcessing.beginScenePass();
        scene->render();
        postProcessing.beginSmallScenePass();
        scene->render();
        postProcessing.blurPass();
        postProcessing.blur2Pass();
        postProcessing.compositePass();
        glfwSwapBuffers(window);
        glFinish();
        phase("first render and swap");
    }
    double total = 0.0;
    for (const Phase& p : phases) {
        std::ostringstream line;
        line << std::fixed << std::setprecision(3) << "result start-up phase: " << p.name << ": " << p.ms
             << " ms (resident after it " << std::setprecision(1) << static_cast<double>(p.residentKb) / 1024.0
             << " MB)";
        std::cout << line.str() << std::endl;
        total += p.ms;
    }
    bench::reportResult("start-up phases, total after main", total, "ms");
    // Where the resident memory is after each phase, and what the phase added to each part.
    const char* const kinds[] = {"LLVM code", "LLVM data", "renderer driver", "other libraries",
                                 "heap",      "anonymous", "shared memory"};
    std::map<std::string, long> before;
    for (const Phase& p : phases) {
        std::ostringstream line;
        line << std::fixed << std::setprecision(1) << "start-up memory after " << p.name << ":";
        const char* separator = " ";
        for (const char* kind : kinds) {
            const auto found = p.residentByKind.find(kind);
            const long kb = found != p.residentByKind.end() ? found->second : 0;
            line << separator << kind << " " << static_cast<double>(kb) / 1024.0 << " MB";
            if (kb != before[kind])
                line << std::showpos << " (" << static_cast<double>(kb - before[kind]) / 1024.0 << ")"
                     << std::noshowpos;
            before[kind] = kb;
            separator = ", ";
        }
        std::cout << line.str() << std::endl;
    }
    bench::reportResult("peak resident after the first frame", static_cast<double>(bench::peakResidentKb()) / 1024.0,
                        "MB");
    long codeKb = 0;
    long dataKb = 0;
    if (residentOfLibraryAlone(mappedLlvmLibrary(), codeKb, dataKb)) {
        std::cout << std::fixed << std::setprecision(1)
                  << "start-up memory of the LLVM library in a process that only loads it: LLVM code "
                  << static_cast<double>(codeKb) / 1024.0 << " MB, LLVM data " << static_cast<double>(dataKb) / 1024.0
                  << " MB" << std::endl;
    }
    std::_Exit(0);
}

struct ChildResult {
    bool ok = false;
    double startupMs = 0.0;
    double processorMs = 0.0;  // of all the child's threads, from its start to its first frame
    long peakKb = 0;
};

// Starts this program as a child in the folder and reads its first-frame line.
ChildResult runOnce(const std::string& folder)
{
    ChildResult result;
    const double start = bench::monotonicSeconds();
    std::string output;
    const bool ran = runThisProgram(folder, {"--child"}, output);
    const std::size_t at = output.find(marker);
    if (at == std::string::npos || !ran) {
        std::cout << "start-up run in " << folder << " failed; its output:" << std::endl << output << std::endl;
        return result;
    }
    std::istringstream fields(output.substr(at + std::strlen(marker)));
    double firstFrame = 0.0;
    std::string label;
    double processorSeconds = 0.0;
    fields >> firstFrame >> label >> result.peakKb >> label >> processorSeconds;
    result.startupMs = (firstFrame - start) * 1000.0;
    result.processorMs = processorSeconds * 1000.0;
    result.ok = true;
    return result;
}

struct Series {
    bench::Statistics startup;
    bench::Statistics processor;  // processor time of the same runs: the figure to compare builds by on a busy machine
    double peakMb = 0.0;  // the highest of the runs
    bool ok = true;
};

Series runSeries(const std::string& folder, int runs)
{
    Series series;
    runOnce(folder);
    std::vector<double> times;
    std::vector<double> processor;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        const ChildResult result = runOnce(folder);
        if (!result.ok) {
            series.ok = false;
            continue;
        }
        times.push_back(result.startupMs);
        processor.push_back(result.processorMs);
        peak = std::max(peak, result.peakKb);
    }
    series.startup = bench::summarize(times);
    series.processor = bench::summarize(processor);
    series.peakMb = static_cast<double>(peak) / 1024.0;
    return series;
}

void printSeries(const std::string& name, const Series& s)
{
    std::cout << name << ": median " << s.startup.median << " ms, min " << s.startup.min << " ms, max "
              << s.startup.max << " ms (" << s.startup.count << " runs); processor time median " << s.processor.median
              << " ms; peak resident " << s.peakMb << " MB" << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0)
            return runChild();
        if (std::strcmp(argv[i], "--phases") == 0)
            return runPhases();
        if (std::strcmp(argv[i], "--load-library") == 0 && i + 1 < argc)
            return runLoadLibrary(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }

    const std::string repository = testsupport::sourceDir();
    const Series cache = runSeries(repository, runs);

    const std::string scratch = testsupport::useScratchDataFolder();
    const std::string config = testsupport::readFile(repository + "/Quorvel/config.txt");
    std::string importConfig = config;
    const std::size_t setting = importConfig.find("loadBinaries=true");
    if (setting == std::string::npos)
        importConfig += "\nloadBinaries=false\n";
    else
        importConfig.replace(setting, std::strlen("loadBinaries=true"), "loadBinaries=false");
    testsupport::writeFile(scratch + "/Quorvel/config.txt", importConfig);
    const Series import = runSeries(scratch, runs);

    std::cout << "start-up benchmark: process start to the first frame swapped" << std::endl;
    printSeries("with the mesh cache", cache);
    printSeries("with the level import", import);
    if (!cache.ok || !import.ok) {
        std::cout << "start-up benchmark: a run failed" << std::endl;
        return 1;
    }
    bench::reportResult("start-up to first frame, mesh cache", cache.startup.median, "ms");
    bench::reportResult("start-up to first frame, level import", import.startup.median, "ms");
    bench::reportResult("processor time to first frame, mesh cache", cache.processor.median, "ms");
    bench::reportResult("processor time to first frame, level import", import.processor.median, "ms");
    bench::reportResult("peak resident at the first frame, mesh cache", cache.peakMb, "MB");
    bench::reportResult("peak resident at the first frame, level import", import.peakMb, "MB");
    bench::reportTarget("start-up to the first frame with the mesh cache", cache.startup.median, maxStartupMs, "ms");
    bench::reportTarget("peak resident memory at the first frame (mesh cache)", cache.peakMb, maxResidentMb, "MB");
    return 0;
}
