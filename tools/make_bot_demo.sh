#!/bin/sh
# Makes the README's animated picture of a computer-player round, docs/bot-round.gif, from the
# game's own frames: four computer players (hard, normal, normal, easy) play one seeded round on
# the fixed 60 frames-per-second clock, the benchmark program saves every few frames, and
# ImageMagick turns them into a looping GIF.
#
#   tools/make_bot_demo.sh [SECONDS] [SEED] [BUILD_FOLDER]
#
# SECONDS of the round to show (16 unless given), SEED of the computer players' generator (3).
# Builds the benchmark program in build-bench (as make bench does), or in BUILD_FOLDER when one
# configured with -DQUORVEL_BENCH=ON is given. Needs xvfb-run and ImageMagick's mogrify and
# convert. Run from anywhere. The picture must stay under 3 MB: check the size it prints.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_SHOWN=${1:-16}
SEED=${2:-3}
BUILD=${3:-}
OUT=$ROOT/docs/bot-round.gif
EVERY=5          # one frame in five: 12 pictures a second
DELAY=8          # hundredths of a second per picture, about 12 a second

if [ -z "$BUILD" ]; then
    BUILD=$ROOT/build-bench
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF > /dev/null
fi
case "$BUILD" in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac
cmake --build "$BUILD" -j"$(nproc)" --target quorvel_bench_bots > /dev/null

FRAMES=$(mktemp -d /tmp/quorvel-bot-frames-XXXXXX)
trap 'rm -rf "$FRAMES"' EXIT
cd "$ROOT"
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24 -noreset" \
    "$BUILD/bench/quorvel_bench_bots" --record "$FRAMES" --seconds "$SECONDS_SHOWN" --every "$EVERY" --seed "$SEED"

# Under a third of the size (picture by picture, to stay within ImageMagick's memory limits),
# then a shared palette of 40 colours without dithering (the noise of dithered concrete would
# change every picture everywhere), and only the changed parts of each picture kept.
mogrify -resize 352x198 "$FRAMES"/frame-*.png
convert -delay "$DELAY" -loop 0 "$FRAMES"/frame-*.png +dither -colors 40 -layers Optimize "$OUT"
echo "bot demo: $OUT, $(du -k "$OUT" | cut -f1) kB"
