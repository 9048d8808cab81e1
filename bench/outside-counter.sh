#!/bin/sh
# Checks the frame benchmark against a frame counter outside the game's code: Mesa's own
# (GALLIUM_HUD=fps, written to a file every half second) counts the swaps of the same run.
#
#   sh bench/outside-counter.sh [BUILD_FOLDER] [FRAMES]
#
# BUILD_FOLDER is the benchmark build (default build-bench); needs a display (DISPLAY) and a sound
# device (ALSOFT_DRIVERS=null does), as bench/run.sh. The counter sees the empty frames too, which
# run many times faster than game frames: the half seconds slower than a quarter of the fastest one
# are the game's, less the first and the last, which straddle the change. Their mean is set beside
# the benchmark's rate over every game frame; the two should agree within 5 %. The counter draws
# its own graph into every frame, so both figures are a little lower than without it.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build-bench}
FRAMES=${2:-1000}
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
DUMP=$(mktemp -d)
trap 'rm -rf "$DUMP"' EXIT

cd "$ROOT"
GALLIUM_HUD=fps GALLIUM_HUD_PERIOD=0.5 GALLIUM_HUD_DUMP_DIR="$DUMP" \
    "$BUILD/bench/quorvel_bench_frame" --frames "$FRAMES" > "$DUMP/report.txt" 2>&1 || {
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
    { sample[NR] = $1; if ($1 > fastest) fastest = $1 }
    END {
        first = 0; last = 0
        for (i = 1; i <= NR; ++i) {
            if (sample[i] < fastest / 4) { if (!first) first = i; last = i }
        }
        count = 0; sum = 0
        for (i = first + 1; i < last; ++i) { sum += sample[i]; ++count }
        if (count == 0) { print "outside-counter: too few game half-seconds"; exit 2 }
        counter = sum / count
        gap = (bench - counter) / counter * 100
        printf "result outside frame counter (GALLIUM_HUD fps, %d half-seconds): %.3f fps\n", count, counter
        printf "result frame benchmark, every game frame: %.3f fps\n", bench
        printf "target benchmark against the outside counter: %.3f %% (limit 5.000 %%): %s\n", \
            (gap < 0 ? -gap : gap), ((gap < 0 ? -gap : gap) <= 5 ? "met" : "MISSED")
    }' "$DUMP/fps"
