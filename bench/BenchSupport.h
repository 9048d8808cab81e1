// Shared by the benchmarks: the scripted play that drives the game through its keyboard seam,
// time statistics, peak memory, and the target lines that bench/run.sh gathers.
#pragma once

#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// The game's frame at the 60 frames per second the benchmarks hold it to: the clock seam moves
// on by exactly this much per frame, so every run plays the same frame sequence.
constexpr double frameTime = 1.0 / 60.0;

// Seconds on the system's monotonic clock (comparable between processes).
double monotonicSeconds();

// Processor seconds used so far by all threads of this process (the renderer's threads included);
// unlike wall time, it does not grow while other processes hold the processor.
double processCpuSeconds();

// Median, 99th percentile (nearest rank) and the extremes of a set of samples.
struct Statistics {
    std::size_t count = 0;
    double median = 0.0;
    double p99 = 0.0;
    double mean = 0.0;
    double min = 0.0;
    double max = 0.0;
};
Statistics summarize(std::vector<double> samples);

// Peak resident memory of this process so far, in kB (getrusage's ru_maxrss).
long peakResidentKb();
// Resident memory now, in kB (VmRSS of /proc/self/status); 0 when unreadable.
long residentKb();

// Resident memory now by what holds it, in kB, from /proc/self/smaps: "LLVM code" and "LLVM data"
// (the pages of the library the software renderer compiles shaders with; its data is relocated
// when the library loads, so it is the process's own), "renderer driver" (Mesa's swrast_dri),
// "other libraries" (every other mapped file), "heap" (small allocations), "anonymous" (large
// allocations, thread stacks, compiled shader code) and "shared memory" (the window's image
// that the X server reads). Empty when unreadable.
std::map<std::string, long> residentKbByKind();

// The fixed play the frame and simulation benchmarks feed the game, repeating every
// scriptPeriod frames: all four players steer in turning patterns, with shoot-ups, party mode on
// and off and a new round (so a long run keeps playing real rounds).
constexpr long scriptPeriod = 1200;
void applyScript(testsupport::FakeKeyboard& keys, long frame);

// The play of the frame benchmark, a round as a player sees it: the four cubes stay in view and
// in play, each driving a small square (forward, right, back, left, 12 frames each with a short
// let-go) a quarter of the square behind the next player, so they move, turn the camera a little
// and bump now and then, but never leave the level (Green, which starts across the laser's
// path, first drives forward out of it). No commands: the round runs on, so the laser
// and the flame light up at their usual times (the laser 5 s, the flame 8 s into the round).
void applyPlayInView(testsupport::FakeKeyboard& keys, long frame);

// Prints "target <what>: <value> <unit> (limit <limit>): met" or "... MISSED"; returns whether met.
bool reportTarget(const std::string& what, double value, double limit, const std::string& unit);

// The same for a figure that must reach the limit: "... (at least <limit> <unit>): met".
bool reportTargetAtLeast(const std::string& what, double value, double limit, const std::string& unit);

// Prints a result line "result <name>: <value> <unit>" for bench/run.sh's summary.
void reportResult(const std::string& name, double value, const std::string& unit);

// Swallows std::cout while alive: the game's console lines would break a benchmark's table.
class QuietConsole {
public:
    QuietConsole();
    ~QuietConsole();

private:
    std::streambuf* saved = nullptr;
};

// Google Benchmark's console table, remembering every aggregate (or single run) by benchmark
// name, in milliseconds of real time.
class RememberingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override;
    // The median of the repetitions of the named benchmark (its single run without repetitions);
    // a negative value when it did not run.
    double medianMs(const std::string& name) const;

private:
    std::map<std::string, double> medians;
};

} // namespace bench
