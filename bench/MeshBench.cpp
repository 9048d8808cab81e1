// The mesh phase of start-up on its own: reading the fourteen mesh cache files against importing
// the level file (which converts every mesh and rewrites its cache file). Both run in a scratch
// copy of the data folder, so the committed cache is never touched.
//
//   quorvel_bench_meshes [Google Benchmark flags]
#include "BenchSupport.h"

#include "MeshStorage.h"

#include <cstdlib>
#include <iostream>

namespace {

constexpr double minImportOverCache = 3.0;

void BM_MeshCache(benchmark::State& state)
{
    bench::QuietConsole quiet;
    for (auto _ : state) {
        auto storage = MeshStorage::createEmpty();
        storage->loadMeshBinaries();
        benchmark::DoNotOptimize(storage->meshCount);
    }
}

void BM_MeshImport(benchmark::State& state)
{
    bench::QuietConsole quiet;
    for (auto _ : state) {
        auto storage = MeshStorage::createEmpty();
        storage->loadMeshes(storage->meshFolder + "level.dae");
        benchmark::DoNotOptimize(storage->meshCount);
    }
}

} // namespace

BENCHMARK(BM_MeshCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshImport)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::string scratch = testsupport::useScratchDataFolder();
    benchmark::Initialize(&argc, argv);
    bench::RememberingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double cache = reporter.medianMs("BM_MeshCache");
    const double import = reporter.medianMs("BM_MeshImport");
    std::cout << "mesh benchmark: in the scratch data folder " << scratch << std::endl;
    if (cache > 0.0 && import > 0.0) {
        bench::reportResult("mesh phase, cache", cache, "ms");
        bench::reportResult("mesh phase, level import", import, "ms");
        bench::reportResult("mesh phase, import / cache", import / cache, "x");
        // Stated as a limit on cache / import, the form every target line takes.
        bench::reportTarget("mesh phase, cache / import (cache at least 3x faster)", cache / import,
                            1.0 / minImportOverCache, "x");
    }
    std::cout.flush();
    // exit(), not _Exit: the scratch folder is removed at exit.
    std::exit(0);
}
