#!/bin/sh
# Checks the frame benchmark against a frame counter outside the game's code: Mesa's own
# (GALLIUM_HUD=fps, written to a file every half second) counts the swaps of the same run.
#
#   sh bench/outside-counter.sh [BUILD_FOLDER] [FRAMES]
#
# BUILD_FOLDER is the benchmark build (default build-bench); needs a display (DISPLAY) and a sound
# device (ALSOFT_DRIVERS=null does), as bench/run.sh. The benchmark runs without its empty frames,
# so every frame the counter sees is a game frame. The counter's first half second also holds the
# start-up and its last one is cut short, so both are left out; the mean of the others is set
# beside the benchmark's rate over every game frame (the warm-up included, as the counter sees it).
# The two should agree within 5 %. The counter draws its own graph into every frame, so both
# figures are a little lower than without it.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build-bench}
FRAMES=${2:-1000}
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
DUMP=$(mktemp -d)
trap 'rm -rf "$DUMP"' EXIT

cd "$ROOT"
GALLIUM_HUD=fps GALLIUM_HUD_PERIOD=0.5 GALLIUM_HUD_DUMP_DIR="$DUMP" \
    "$BUILD/bench/quorvel_bench_frame" --frames "$FRAMES" --no-empty > "$DUMP/report.txt" 2>&1 || {
    cat "$DUMP/report.txt"
    exit 1
}
if [ ! -s "$DUMP/fps" ]; then
    echo "outside-counter: Mesa wrote no frame counts (is the renderer Mesa's, with GALLIUM_HUD?)"
    exit 2
fi
bench=$(sed -n 's/^result frames per second over every game frame, warm-up included: \([0-9.]*\) fps$/\1/p' \
    "$DUMP/report.txt")
awk -v bench="$bench" '
    { sample[NR] = $1 }
    END {
        count = 0; sum = 0
        for (i = 2; i < NR; ++i) { sum += sample[i]; ++count }
        if (count == 0) { print "outside-counter: too few half-seconds counted"; exit 2 }
        counter = sum / count
        gap = (bench - counter) / counter * 100
        if (gap < 0) gap = -gap
        printf "result outside frame counter (GALLIUM_HUD fps, %d half-seconds): %.3f fps\n", count, counter
        printf "result frame benchmark, every game frame: %.3f fps\n", bench
        printf "target benchmark against the outside counter: %.3f %% (limit 5.000 %%): %s\n", gap, \
            (gap <= 5 ? "met" : "MISSED")
    }' "$DUMP/fps"
