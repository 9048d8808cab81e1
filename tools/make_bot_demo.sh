#!/bin/sh
# Makes the README's animated picture of a computer-player round, docs/bot-round.gif, from the
# game's own frames: four computer players (hard, normal, normal, easy) play one seeded round on
# the fixed 60 frames-per-second clock, the benchmark program saves every few frames, and
# ImageMagick turns them into a looping GIF.
#
#   tools/make_bot_demo.sh [SECONDS] [SEED]
#
# SECONDS of the round to show (20 unless given), SEED of the computer players' generator (3).
# Builds the benchmark programs in build-bench (as make bench does) and needs xvfb-run and
# ImageMagick's convert. Run from anywhere.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_SHOWN=${1:-20}
SEED=${2:-3}
BUILD=$ROOT/build-bench
OUT=$ROOT/docs/bot-round.gif
EVERY=5          # one frame in five: 12 pictures a second
DELAY=8          # hundredths of a second per picture, about 12 a second

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF > /dev/null
cmake --build "$BUILD" -j"$(nproc)" --target quorvel_bench_bots > /dev/null

FRAMES=$(mktemp -d /tmp/quorvel-bot-frames-XXXXXX)
trap 'rm -rf "$FRAMES"' EXIT
cd "$ROOT"
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24 -noreset" \
    "$BUILD/bench/quorvel_bench_bots" --record "$FRAMES" --seconds "$SECONDS_SHOWN" --every "$EVERY" --seed "$SEED"

# A third of the size (picture by picture, to stay within ImageMagick's memory limits), then a
# shared palette of 64 colours and only the changed parts of each picture kept.
mogrify -resize 480x270 "$FRAMES"/frame-*.png
convert -delay "$DELAY" -loop 0 "$FRAMES"/frame-*.png -colors 64 -layers Optimize "$OUT"
echo "bot demo: $OUT, $(du -k "$OUT" | cut -f1) kB"
