// Shared by the benchmarks: scripted play, statistics, memory and the report lines.
#include "BenchSupport.h"

#include "Gl.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <numeric>
#include <sstream>
#include <sys/resource.h>

namespace bench {

// Reads CLOCK_MONOTONIC, which moves steadily on and is not set back or forward with the wall
// clock, and folds seconds and nanoseconds into one double.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Reads CLOCK_PROCESS_CPUTIME_ID, the processor time summed over every thread of the process, as
// seconds in one double.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Takes the samples by value, so sorting only reorders its own copy. With no samples, every figure
// stays 0 and count is 0.
Statistics summarize(std::vector<double> samples)
{
    Statistics out;
    out.count = samples.size();
    if (samples.empty())
        return out;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    // An odd count takes the middle sample; an even count averages the two middle ones, e.g. {1,
    // 2, 3, 4} gives (2 + 3) / 2 = 2.5.
    out.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
    // Nearest rank: the smallest sample with at least 99 % of the samples at or below it.
    const std::size_t rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
    // For n = 100 the rank is 99 and p99 is samples[98]; for n = 1 the rank is ceil(0.99) = 1 and
    // p99 is samples[0]. The max keeps the index from wrapping below zero.
    out.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
    out.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(n);
    out.min = samples.front();
    out.max = samples.back();
    return out;
}

long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Scans the status file for the line starting "VmRSS:". atol skips the spaces after that
// six-character prefix and stops at " kB". It returns 0 when the file or the line is missing.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Each mapping header sets `kind`, and every later Rss line is added to that kind until the next
// header. An Rss line before any header is skipped because `kind` is still empty.
std::map<std::string, long> residentKbByKind()
{
    std::map<std::string, long> kinds;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::string kind;
    while (std::getline(smaps, line)) {
        // A mapping's header: "start-end perms offset device inode [path]"; its fields follow
        // as "Name:  value kB" lines.
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions;
        // A field line's first token ends in ':' (Rss:, VmFlags:), while a header's first token is
        // the address range; an empty line also lands here.
        if (range.empty() || range.back() == ':') {
            if (line.rfind("Rss:", 0) == 0 && !kind.empty())
                kinds[kind] += std::atol(line.c_str() + 4);
            continue;
        }
        fields >> offset >> device >> inode;
        // The rest of the header is read whole, so a path holding spaces stays one string.
        std::getline(fields >> std::ws, path);
        // LLVM is tested first, so its pages never count as other libraries. An executable mapping
        // such as "r-xp" counts as code.
        if (path.find("libLLVM") != std::string::npos)
            kind = permissions.find('x') != std::string::npos ? "LLVM code" : "LLVM data";
        else if (path.find("_dri.so") != std::string::npos)
            kind = "renderer driver";
        else if (path == "[heap]")
            kind = "heap";
        else if (path.rfind("/SYSV", 0) == 0)
            kind = "shared memory";
        else if (path.empty() || path[0] == '[')
            kind = "anonymous";
        else
            kind = "other libraries";
    }
    return kinds;
}

namespace {

// The steering keys of the four players: forward, back, left, right.
constexpr int steering[4][4] = {
    {GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_A, GLFW_KEY_D},
    {GLFW_KEY_I, GLFW_KEY_K, GLFW_KEY_J, GLFW_KEY_L},
    {GLFW_KEY_UP, GLFW_KEY_DOWN, GLFW_KEY_LEFT, GLFW_KEY_RIGHT},
    {GLFW_KEY_KP_8, GLFW_KEY_KP_2, GLFW_KEY_KP_4, GLFW_KEY_KP_6},
};

// One command key held for three frames from the given frame of the period on.
struct Command {
    long frame;
    int key;
};
// Frames are offsets within the period (0..1199), and each key is held for three frames, e.g. 250,
// 251 and 252.
constexpr Command commands[] = {
    {250, GLFW_KEY_BACKSPACE},  // shoot-up
    {400, GLFW_KEY_F7},         // party mode on
    {650, GLFW_KEY_BACKSPACE},
    {800, GLFW_KEY_F7},         // party mode off
    {950, GLFW_KEY_BACKSPACE},
    {1150, GLFW_KEY_R},         // new round: everyone back at the start
};

} // namespace

void applyScript(testsupport::FakeKeyboard& keys, long frame)
{
    const long at = frame % scriptPeriod;
    // Releasing everything first means only the keys pressed for this frame are held, so a frame's
    // keys depend on its number alone.
    keys.releaseAll();
    for (int player = 0; player < 4; ++player) {
        // Eight headings in turn, each held for 20 frames, every player a quarter turn apart; a
        // short let-go between headings, as a player's fingers do.
        const long phase = at + 6 * player;
        if (phase % 24 >= 20)
            continue;
        const int heading = static_cast<int>((phase / 24 + 2 * player) % 8);
        const int* keyOf = steering[player];
        // 0 forward, 1 forward-right, 2 right, ... 7 forward-left.
        if (heading == 7 || heading <= 1)
            keys.press(keyOf[0]);
        if (heading >= 3 && heading <= 5)
            keys.press(keyOf[1]);
        if (heading >= 5 && heading <= 7)
            keys.press(keyOf[2]);
        if (heading >= 1 && heading <= 3)
            keys.press(keyOf[3]);
    }
    for (const Command& command : commands) {
        if (at >= command.frame && at < command.frame + 3)
            keys.press(command.key);
    }
}

void applyPlayInView(testsupport::FakeKeyboard& keys, long frame)
{
    constexpr long leg = 16;  // frames per side of the square, the last 4 without a key
    constexpr int green = 2;  // starts across the laser's path: first drives forward, out of it
    constexpr long greenLeaves = 40;
    keys.releaseAll();
    for (int player = 0; player < 4; ++player) {
        // Green holds forward alone for frames 0 to 39, then drives its square like the others.
        if (player == green && frame < greenLeaves) {
            keys.press(steering[player][0]);
            continue;
        }
        const long phase = frame + player * leg;
        if (phase % leg >= 12)
            continue;
        const int* keyOf = steering[player];
        // forward, right, back, left
        constexpr int side[4] = {0, 3, 1, 2};
        // Example: player 1 at frame 0 has phase 16, so (16 / 16) % 4 = 1 selects side[1] = 3, the
        // right key.
        keys.press(keyOf[side[(phase / leg) % 4]]);
    }
}

bool reportTarget(const std::string& what, double value, double limit, const std::string& unit)
{
    // A value exactly at the limit counts as met.
    const bool met = value <= limit;
    std::ostringstream line;
    line << std::fixed << std::setprecision(3) << "target " << what << ": " << value << " " << unit << " (limit "
         << limit << " " << unit << "): " << (met ? "met" : "MISSED");
    std::cout << line.str() << std::endl;
    return met;
}

bool reportTargetAtLeast(const std::string& what, double value, double limit, const std::string& unit)
{
    const bool met = value >= limit;
    std::ostringstream line;
    line << std::fixed << std::setprecision(3) << "target " << what << ": " << value << " " << unit << " (at least "
         << limit << " " << unit << "): " << (met ? "met" : "MISSED");
    std::cout << line.str() << std::endl;
    return met;
}

void reportResult(const std::string& name, double value, const std::string& unit)
{
    std::ostringstream line;
    line << std::fixed << std::setprecision(3) << "result " << name << ": " << value << " " << unit;
    std::cout << line.str() << std::endl;
}

namespace {

class NullBuffer : public std::streambuf {
protected:
    // Returning not_eof reports every character as written, so std::cout never enters a failed
    // state and prints normally after the buffer is restored.
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// One buffer is shared by every QuietConsole.
NullBuffer nullBuffer;

} // namespace

// rdbuf returns the buffer it replaces. A nested QuietConsole saves nullBuffer, so consoles must
// end in the reverse order they began.
QuietConsole::QuietConsole() : saved(std::cout.rdbuf(&nullBuffer))
{
}

QuietConsole::~QuietConsole()
{
    std::cout.rdbuf(saved);
}

void RememberingReporter::ReportRuns(const std::vector<Run>& reports)
{
    // Forwards to the console table first, so the usual output is unchanged.
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        if (run.error_occurred)
            continue;
        // Keeps a plain run only when it has no repetitions, and otherwise only the median
        // aggregate; errored runs were skipped above.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (!single && !median)
            continue;
        // Divides the adjusted real time by its unit's multiplier to get seconds, then stores
        // milliseconds. A later entry with the same function name replaces the earlier one.
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        medians[run.run_name.function_name] = seconds * 1000.0;
    }
}

double RememberingReporter::medianMs(const std::string& name) const
{
    const auto found = medians.find(name);
    return found == medians.end() ? -1.0 : found->second;
}

} // namespace bench
