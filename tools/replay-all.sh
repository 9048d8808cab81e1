#!/bin/sh
# Plays every committed replay (the references and the format 1 file) with the given game on the
# fixed clock, from a scratch copy of the data folder; fails at the first that does not match.
set -eu
game=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$root/Quorvel" "$scratch/Quorvel"
printf 'width=320\nheight=180\nfullscreen=false\nloadBinaries=true\n' > "$scratch/Quorvel/config.txt"
passed=0
failed=0
for replay in "$root"/tests/replay/reference/*.replay "$root"/tests/replay/format1/*.replay; do
    if (cd "$scratch" && "$game" --replay "$replay" --fixed-step) > "$scratch/out.txt" 2>&1 &&
        grep -q '^Replay matched' "$scratch/out.txt"; then
        echo "matched: $replay"
        passed=$((passed + 1))
    else
        echo "FAILED: $replay"
        grep -A1 '^Replay\|^replay:' "$scratch/out.txt" || tail -3 "$scratch/out.txt"
        failed=$((failed + 1))
    fi
done
echo "replays: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
