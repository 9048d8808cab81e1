#!/bin/sh
# Compares the pictures of two builds of the game at the frame benchmark's fixed frames: every
# frame of its play is the same in every run, so the same frame of two builds must look the same.
#
#   sh bench/compare-pictures.sh OLD_BENCH_FOLDER NEW_BENCH_FOLDER [FRAME]...
#
# Each folder is a benchmark build (the one `make bench` makes is build-bench); FRAME numbers count
# from the benchmark's first frame (default: 60 200 400 520 700, the flame and the laser lit in
# some). Passes when no colour channel of any pixel differs by more than MAX_LEVELS (default 2) of
# 255. Needs a display and a sound device, as the benchmark does:
#   ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" sh bench/compare-pictures.sh A B
# Each build plays with the data of the source tree it was built from (its CMakeCache.txt names
# it), so the pictures also compare changed shaders. The pictures stay in PICTURES (default: a new
# temporary folder, named at the end).
set -u

if [ $# -lt 2 ]; then
    echo "usage: sh bench/compare-pictures.sh OLD_BENCH_FOLDER NEW_BENCH_FOLDER [FRAME]..."
    exit 2
fi
old=$1
new=$2
shift 2
frames=${*:-60 200 400 520 700}
limit=${MAX_LEVELS:-2}
pictures=${PICTURES:-$(mktemp -d)}
mkdir -p "$pictures"
root=$(cd "$(dirname "$0")/.." && pwd)

last=0
for frame in $frames; do
    [ "$frame" -gt "$last" ] && last=$frame
done
for side in old new; do
    eval folder=\$$side
    shots=""
    for frame in $frames; do
        shots="$shots --shot $frame $pictures/$side-$frame.png"
    done
    # Each build plays with the data (shaders, textures, meshes) of the source tree it was built
    # from, so a change of a shader is compared too; this checkout's data when that tree is gone.
    data=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$folder/CMakeCache.txt" 2>/dev/null)/Quorvel
    [ -d "$data/Shaderfiles" ] || data=$root/Quorvel
    echo "compare-pictures: the $side build plays with the data in $data"
    # shellcheck disable=SC2086
    if ! (cd "$root" && QUORVEL_DATA=$data "$folder/bench/quorvel_bench_frame" --warmup 0 --frames $((last + 1)) --no-empty $shots) \
        > "$pictures/$side.txt" 2>&1; then
        echo "compare-pictures: the $side build's benchmark failed, see $pictures/$side.txt"
        exit 2
    fi
done

failed=0
for frame in $frames; do
    # The peak absolute error of any channel, as a fraction of the largest value: "514 (0.00784)".
    error=$(compare -metric PAE "$pictures/old-$frame.png" "$pictures/new-$frame.png" null: 2>&1)
    levels=$(echo "$error" | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' | awk '{ printf "%d", $1 * 255 + 0.5 }')
    if [ -z "$levels" ]; then
        echo "frame $frame: cannot compare: $error"
        failed=1
    elif [ "$levels" -gt "$limit" ]; then
        echo "frame $frame: differs by up to $levels levels (limit $limit)"
        failed=1
    else
        echo "frame $frame: differs by up to $levels levels"
    fi
done
echo "pictures: $pictures"
exit $failed
