#!/bin/sh
# Runs every benchmark of the game and gathers the figures and the targets in one report.
#
#   sh bench/run.sh [BUILD_FOLDER]      (make bench does this under the virtual display)
#
# BUILD_FOLDER is the benchmark build (default build-bench). BOT_RUNS sets the number of seeded
# rounds behind each figure of the computer player's tournament (default 200; it takes minutes).
# Needs a display (DISPLAY) and a sound device (ALSOFT_DRIVERS=null does). The report goes to
# BUILD_FOLDER/bench-report.txt as well. The machine is shared and has no GPU: a time only means
# something beside the empty frame of the same run, so the frame target is stated as a ratio. The
# exit status is 0 unless a benchmark failed to run; a missed target is reported as MISSED, with
# BENCH_STRICT=1 it also fails.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build-bench}
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
BIN=$BUILD/bench
REPORT=$BUILD/bench-report.txt
BOT_RUNS=${BOT_RUNS:-200}
GB_FLAGS="--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_color=false"

for program in frame passes simulation meshes startup bots net; do
    if [ ! -x "$BIN/quorvel_bench_$program" ]; then
        echo "bench: $BIN/quorvel_bench_$program is missing; build with -DQUORVEL_BENCH=ON"
        exit 2
    fi
done

cd "$ROOT"
failed=0
run() {  # run TITLE PROGRAM ARGS...: one benchmark, its output into the report
    title=$1
    shift
    echo "== $title: $*"
    if ! "$@"; then
        echo "bench: $title failed"
        failed=1
    fi
    echo
}

{
    echo "Quorvel benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, $(uname -m)"
    echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    # Every start after a player's first finds the linked shader programs kept (and Mesa its own
    # shader cache filled): one short game first, so the figures are those of such a start.
    run "a first start, which keeps the shader programs" "$BUILD/quorvel" --frames 2
    run "the game's frame as played against an empty frame" "$BIN/quorvel_bench_frame"
    run "the frame benchmark against Mesa's frame counter" sh "$ROOT/bench/outside-counter.sh" "$BUILD" 600
    run "where a frame goes, step by step (diagnostic)" "$BIN/quorvel_bench_passes"
    run "simulation step" "$BIN/quorvel_bench_simulation" $GB_FLAGS
    run "mesh phase" "$BIN/quorvel_bench_meshes" $GB_FLAGS
    run "start-up" "$BIN/quorvel_bench_startup"
    run "start-up, phase by phase (diagnostic)" "$BIN/quorvel_bench_startup" --phases
    # The tournament in every arena: today's level, then each folder of Quorvel/Arenas/.
    for arena in classic $(ls Quorvel/Arenas); do
        run "computer player tournament, arena $arena" "$BIN/quorvel_bench_bots" --runs "$BOT_RUNS" --arena "$arena"
    done
    run "network play: the host's time per client" "$BIN/quorvel_bench_net" --host-cost
    run "network play: a client's bytes and its key to motion" "$BIN/quorvel_bench_net" --client
    echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "bench: exit ${failed}"
} 2>&1 | tee "$REPORT"

echo
echo "== summary (full report: $REPORT)"
grep -E "^(result|target) " "$REPORT"
grep -q "^bench: exit 0" "$REPORT" || exit 1
if [ "${BENCH_STRICT:-0}" = "1" ] && grep -q "^target .*MISSED" "$REPORT"; then
    exit 1
fi
exit 0
