#!/bin/bash
# Soak run: the game plays unattended on a virtual display while random key presses steer the
# cubes (short holds, idle spells, pauses, resets, party mode, shoot-ups, new rounds). Resident
# memory is sampled all along; at the end the game is quit with Escape.
#
#   tools/soak.sh [SECONDS] [GAME_BINARY] [OUTPUT_FOLDER]
#
# SECONDS is game time (the sum of the frame times, which the game takes from the wall clock), 1800
# unless given; GAME_BINARY defaults to build/quorvel; OUTPUT_FOLDER (game log, memory samples,
# key log, summary) defaults to a new folder under /tmp. Run from anywhere; the game runs in the
# repository root, where its data folder is. SOAK_SEED fixes the random key sequence (default 1).
#
# Passes (exit 0) when the game ran the whole time, quit through its normal shut-down with status
# 0, printed no "An OpenGl Error has occured!" line, and its resident memory at the end (the
# median of the last minute's samples) is no more than 1 MB (1024 kB) above its value after the
# first minute of game time (the median of the second minute's samples). The highest sample is
# reported beside them.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
DURATION=${1:-1800}
BINARY=${2:-$ROOT/build/quorvel}
OUT=${3:-}
SEED=${SOAK_SEED:-1}
SAMPLE_EVERY=5         # seconds between two memory samples
BASELINE_AFTER=60      # seconds of game time; the minute after it gives the reference memory
ALLOWED_GROWTH_KB=1024

case "$BINARY" in /*) ;; *) BINARY=$(pwd)/$BINARY ;; esac
if [ ! -x "$BINARY" ]; then
    echo "soak: no game binary at $BINARY (build it first: make build)"
    exit 2
fi
if [ -z "$OUT" ]; then
    OUT=$(mktemp -d /tmp/quorvel-soak-XXXXXX)
fi
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

# Without a display, start a virtual one and come back in here.
if [ -z "${SOAK_ON_DISPLAY:-}" ]; then
    export SOAK_ON_DISPLAY=1 ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
    exec xvfb-run -a -f "$OUT/xauthority" -s "-screen 0 1280x720x24 -noreset" "$0" "$DURATION" "$BINARY" "$OUT"
fi

GAME_LOG=$OUT/game.log
RSS_LOG=$OUT/rss.csv
KEY_LOG=$OUT/keys.log
SUMMARY=$OUT/summary.txt
RANDOM=$SEED

now() { date +%s.%N; }
signed() { case "$1" in -*) echo "$1" ;; *) echo "+$1" ;; esac; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }
# A random sleep of MIN..MAX milliseconds.
nap() { sleep "$(awk -v ms=$(($1 + RANDOM % ($2 - $1 + 1))) 'BEGIN { printf "%.3f", ms / 1000 }')"; }

cd "$ROOT"
"$BINARY" --play > "$GAME_LOG" 2>&1 &
GAME=$!
SAMPLER=""
# Whatever ends this script also ends the game and the sampler it started.
cleanup() {
    [ -n "$SAMPLER" ] && kill "$SAMPLER" 2>/dev/null
    kill "$GAME" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Game time starts with the first frame, right after start-up.
for _ in $(seq 600); do
    grep -q -- "------FINISHED INITIALIZATION------" "$GAME_LOG" && break
    kill -0 "$GAME" 2>/dev/null || break
    sleep 0.1
done
START=$(now)
WINDOW=""
for _ in $(seq 100); do
    WINDOW=$(xdotool search --name "Quorvel" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && break
    sleep 0.1
done
if [ -z "$WINDOW" ] || ! kill -0 "$GAME" 2>/dev/null; then
    echo "soak: the game did not come up; see $GAME_LOG"
    kill "$GAME" 2>/dev/null
    exit 1
fi
xdotool windowfocus --sync "$WINDOW" 2>/dev/null

# Memory sampler: game seconds and VmRSS in kB, every few seconds while the game lives.
# The title carries the frame rate of one recent frame.
echo "seconds,vmrss_kb,fps" > "$RSS_LOG"
(
    while kill -0 "$GAME" 2>/dev/null; do
        value=$(rss_kb "$GAME")
        fps=$(xdotool getwindowname "$WINDOW" 2>/dev/null | sed -n 's/.*FPS: //p')
        [ -n "$value" ] && echo "$(elapsed "$START"),$value,$fps" >> "$RSS_LOG"
        sleep "$SAMPLE_EVERY"
    done
) &
SAMPLER=$!

press() {  # press HOLD_MS KEY...: hold the keys together, then let go
    local hold=$1
    shift
    echo "$(elapsed "$START") $hold $*" >> "$KEY_LOG"
    xdotool keydown "$@" 2>/dev/null
    sleep "$(awk -v ms="$hold" 'BEGIN { printf "%.3f", ms / 1000 }')"
    xdotool keyup "$@" 2>/dev/null
}

STEERING=(w a s d i j k l Up Down Left Right KP_8 KP_2 KP_4 KP_6)
DEADLINE=$(awk -v s="$START" -v d="$DURATION" 'BEGIN { printf "%.3f", s + d }')
while kill -0 "$GAME" 2>/dev/null; do
    awk -v d="$DEADLINE" -v n="$(now)" 'BEGIN { exit !(n >= d) }' && break
    roll=$((RANDOM % 100))
    if [ $roll -lt 70 ]; then
        # One to four steering keys of any players held together for a short while.
        keys=()
        for _ in $(seq $((1 + RANDOM % 4))); do
            keys+=("${STEERING[RANDOM % ${#STEERING[@]}]}")
        done
        press $((80 + RANDOM % 520)) "${keys[@]}"
    elif [ $roll -lt 80 ]; then
        nap 300 3000                                   # nobody touches the keyboard
    elif [ $roll -lt 84 ]; then
        press 200 p; nap 500 3000                      # pause, then continue with P or Space
        if [ $((RANDOM % 2)) -eq 0 ]; then press 200 p; else press 200 space; fi
    elif [ $roll -lt 88 ]; then
        press 200 BackSpace                            # shoot-up
    elif [ $roll -lt 91 ]; then
        press 200 F7                                   # party mode on or off
    elif [ $roll -lt 94 ]; then
        press 200 space                                # next round once a cube has won
    elif [ $roll -lt 96 ]; then
        press 200 r                                    # new round at once
    else
        press 200 F1                                   # help overlay on or off
    fi
    nap 20 200
done

GAME_SECONDS=$(elapsed "$START")
FINAL_RSS=$(rss_kb "$GAME")
[ -n "$FINAL_RSS" ] && echo "$GAME_SECONDS,$FINAL_RSS," >> "$RSS_LOG"
# Escape closes the help overlay first when a random F1 left it open; a second one quits.
press 300 Escape
for attempt in 1 2; do
    for _ in $(seq 150); do
        kill -0 "$GAME" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$GAME" 2>/dev/null && [ "$attempt" -eq 1 ] && press 300 Escape
done
if kill -0 "$GAME" 2>/dev/null; then
    echo "soak: the game did not quit after Escape"
    kill "$GAME"
fi
wait "$GAME"
STATUS=$?
kill "$SAMPLER" 2>/dev/null
wait "$SAMPLER" 2>/dev/null

GL_ERRORS=$(grep -c "An OpenGl Error has occured!" "$GAME_LOG")
ROUNDS=$(grep -c -e "New Round" -e "Game reset" "$GAME_LOG")
# The reference is the median of the second minute's samples and the end value the median of the
# last minute's: a leak lifts the end, while a block that the allocator takes for a moment and
# gives back (a pause text, a sound starting), or the renderer's buffers still growing to the
# busiest frame in the first minutes, does not decide the result. The single sample at the end of
# the first minute is reported beside them.
RESULT=$(awk -F, -v after="$BASELINE_AFTER" -v allowed="$ALLOWED_GROWTH_KB" '
    function median(list, count,    i, j, v) {
        for (i = 2; i <= count; i++) { v = list[i]; for (j = i - 1; j >= 1 && list[j] > v; j--) list[j + 1] = list[j]; list[j + 1] = v }
        return list[int((count + 1) / 2)]
    }
    NR == 1 { next }
    { t[++n] = $1 + 0; kb[n] = $2 + 0 }
    END {
        for (i = 1; i <= n; i++) if (t[i] >= after) { first = kb[i]; firstT = t[i]; break }
        if (first == "") { print "rss_ok=0 first_kb=0 reference_kb=0 final_kb=0 max_kb=0 growth_final_kb=0 growth_max_kb=0"; exit }
        m = 0
        for (i = 1; i <= n; i++) if (t[i] >= after && t[i] < after + 60) ref[++m] = kb[i]
        base = median(ref, m)
        top = base
        for (i = 1; i <= n; i++) if (t[i] >= after && kb[i] > top) top = kb[i]
        m = 0
        for (i = 1; i <= n; i++) if (t[i] >= t[n] - 60 && t[i] >= after) last[++m] = kb[i]
        if (m == 0) last[++m] = kb[n]
        final = median(last, m)
        printf "rss_ok=%d first_kb=%d reference_kb=%d final_kb=%d max_kb=%d growth_final_kb=%d growth_max_kb=%d\n",
               (final - base <= allowed) ? 1 : 0, first, base, final, top, final - base, top - base
    }' "$RSS_LOG")
eval "$RESULT"
FRAME_RATE=$(awk -F, 'NR > 1 && $3 != "" { print $3 + 0 }' "$RSS_LOG" | sort -g |
    awk '{ v[++n] = $1; sum += $1 }
         END { if (!n) { print "no samples"; exit }
               printf "mean %.1f fps, median %.1f fps over %d samples\n", sum / n, v[int((n + 1) / 2)], n }')

PASS=1
[ "$STATUS" -eq 0 ] || PASS=0
grep -q "Bye, see you around!" "$GAME_LOG" || PASS=0
[ "$GL_ERRORS" -eq 0 ] || PASS=0
[ "$rss_ok" -eq 1 ] || PASS=0
awk -v g="$GAME_SECONDS" -v d="$DURATION" 'BEGIN { exit !(g + 1 >= d) }' || PASS=0

{
    echo "soak: $GAME_SECONDS s of game time (asked: $DURATION s), seed $SEED, binary $BINARY"
    echo "soak: exit status $STATUS; OpenGL error lines: $GL_ERRORS; rounds started: $ROUNDS; key actions: $(wc -l < "$KEY_LOG")"
    echo "soak: resident memory after the first minute: ${reference_kb} kB (median of the second minute; the sample at" \
         "${BASELINE_AFTER} s: ${first_kb} kB); over the last minute (median): ${final_kb} kB ($(signed "$growth_final_kb") kB," \
         "allowed +$ALLOWED_GROWTH_KB kB); highest sample: ${max_kb} kB ($(signed "$growth_max_kb") kB)"
    echo "soak: frame rate from the window title: $FRAME_RATE"
    echo "soak: logs in $OUT"
    [ $PASS -eq 1 ] && echo "soak: PASS" || echo "soak: FAIL"
} | tee "$SUMMARY"
[ $PASS -eq 1 ]
