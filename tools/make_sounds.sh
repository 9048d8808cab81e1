#!/usr/bin/env bash
# Writes every sound of the game into Quorvel/Audiofiles/: spoken lines from espeak-ng, effects
# from sox (pitch contours from make_sounds_helper.py). Deterministic: the same files on every run.
# Needs espeak-ng, sox and python3 (sh tools/install-deps.sh --tools). Run from anywhere:
#   bash tools/make_sounds.sh [OUTPUT-FOLDER]      (default: the game's Quorvel/Audiofiles)
# Every file is checked at the end against the only header the game's reader accepts (RIFF, WAVE,
# a 16-byte fmt chunk, then data: 22050 Hz mono 16-bit PCM); the old folder is only replaced when
# the whole new set passes.
[ -n "${BASH_VERSION:-}" ] || exec bash "$0" "$@"
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
HELPER="$ROOT/tools/make_sounds_helper.py"
OUT=${1:-"$ROOT/Quorvel/Audiofiles"}
OUT=${OUT%/}
NEW="$(dirname "$OUT")/.$(basename "$OUT").new"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK" "$NEW"' EXIT

for tool in espeak-ng sox python3; do
    command -v "$tool" > /dev/null || { echo "make_sounds: $tool is missing (sh tools/install-deps.sh --tools)" >&2; exit 1; }
done

# The output folder is replaced as a whole: never one that holds anything but sounds.
if [ -d "$OUT" ] && [ -n "$(find "$OUT" -type f ! -name '*.wav' -print -quit)" ]; then
    echo "make_sounds: $OUT holds files that are not sounds; not replacing it" >&2
    exit 1
fi

rm -rf "$NEW"
# One folder for every party sound: "PartyMode" (the game loads the shoot-up sound from it too).
mkdir -p "$NEW/Traps" "$NEW/Collision" "$NEW/Help" "$NEW/GameOver" "$NEW/PartyMode"

FORMAT=(-r 22050 -b 16 -c 1 -e signed-integer)
TRIM=(silence 1 0.01 0.4% reverse silence 1 0.01 0.4% reverse)

# sox in repeatable mode (fixed seeds for noise and dither), warnings only on failure
sx() { sox -R -V1 "$@"; }

# effect NAME SOX-EFFECTS...: a sound made by sox's synthesiser alone
effect() {
    local name=$1; shift
    sx -n "${FORMAT[@]}" "$NEW/$name" "$@"
}

# tone FILE WAVE SECONDS CONTOUR VIBRATO [SOX-EFFECTS...]: a pitch-contoured tone (see the helper)
tone() {
    local file=$1 shape=$2 seconds=$3 contour=$4 vibrato=$5; shift 5
    python3 "$HELPER" tone "$WORK/raw.wav" "$shape" "$seconds" "$contour" "$vibrato"
    sx "$WORK/raw.wav" "${FORMAT[@]}" "$file" "$@"
}

# speak FILE VOICE PITCH SPEED TEXT [SOX-EFFECTS...]: one spoken line, silence trimmed at both ends,
# normalised. TEXT may hold espeak phonemes in [[...]] for words English spelling cannot carry.
speak() {
    local file=$1 voice=$2 pitch=$3 speed=$4 text=$5; shift 5
    espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$WORK/speech.wav" "$text"
    sx "$WORK/speech.wav" "${FORMAT[@]}" "$file" "${TRIM[@]}" "$@" norm -1 pad 0.01 0.04
}
say() { local name=$1; shift; speak "$NEW/$name" "$@"; }

# jingle FILE WAVE NOTE-SECONDS NOTE...: a little tune, one note after the other
jingle() {
    local file=$1 shape=$2 length=$3; shift 3
    local notes=() i=0
    for note in "$@"; do
        sx -n "${FORMAT[@]}" "$WORK/note$i.wav" synth "$length" "$shape" "$note" fade q 0.005 0 "$(awk "BEGIN{print $length*0.6}")" gain -8
        notes+=("$WORK/note$i.wav")
        i=$((i + 1))
    done
    sx "${notes[@]}" "${FORMAT[@]}" "$file" norm -3
}

# join NAME PART...: parts one after the other, normalised together
join() {
    local name=$1; shift
    sx "$@" "${FORMAT[@]}" "$NEW/$name" norm -1
}

# ---- default sound: played for any group name the game does not know -----------------------
sx -n "${FORMAT[@]}" "$WORK/ding1.wav" synth 0.09 sine 988 fade q 0.004 0 0.05
sx -n "${FORMAT[@]}" "$WORK/ding2.wav" synth 0.22 sine 1319 fade q 0.004 0 0.18
join Sound.wav "$WORK/ding1.wav" "$WORK/ding2.wav"

# ---- traps ---------------------------------------------------------------------------------
# Flame thrower: a three-second roar, brown and pink noise with a flicker, swelling in and out.
effect Traps/Fire_3sec.wav synth 3 brownnoise synth 3 pinknoise mix \
    highpass 60 lowpass 1500 equalizer 180 1q +4 tremolo 13 35 tremolo 3.1 25 \
    fade h 0.6 0 0.9 norm -2
# Laser: a three-second electric hum with a slow wobble of pitch and loudness.
tone "$NEW/Traps/Lazer_3Sec.wav" saw 3 0:196,1.5:208,3:192 6:35 \
    tremolo 7.5 45 highpass 140 lowpass 3800 equalizer 1600 1q +5 \
    fade q 0.08 0 0.3 norm -3

# Hits: short thumps, a falling tone under a burst of noise; each one a different body.
hit() { # n seconds wave from to noise cutoff
    effect "Traps/Hit$1.wav" synth "$2" "$3" "$4-$5" synth "$2" "$6" mix \
        highpass 30 lowpass "$7" fade p 0.002 0 "$(awk "BEGIN{print $2-0.004}")" norm -1
}
hit 1 0.18 sine 170 45 brownnoise 1800
hit 2 0.22 sine 140 40 pinknoise 2500
hit 3 0.15 square 220 60 brownnoise 1200
hit 4 0.26 sine 110 35 brownnoise 900
hit 5 0.12 triangle 300 80 whitenoise 3500
hit 6 0.20 sine 200 50 pinknoise 1500
hit 7 0.30 sine 90 30 brownnoise 700
hit 8 0.14 square 260 70 pinknoise 2000
hit 9 0.20 triangle 180 45 whitenoise 2800

# Cute hits: little blips and plinks.
tone "$NEW/Traps/HitNiedlich1.wav" sine 0.14 0:900,0.14:1800 0:0 fade q 0.004 0 0.06 norm -2
sx -n "${FORMAT[@]}" "$WORK/bi.wav" synth 0.07 sine 1200/1600 fade q 0.003 0 0.03 pad 0 0.03
sx -n "${FORMAT[@]}" "$WORK/bip.wav" synth 0.09 sine 1500/2100 fade q 0.003 0 0.05
join Traps/HitNiedlich2.wav "$WORK/bi.wav" "$WORK/bip.wav"
tone "$NEW/Traps/HitNiedlich3.wav" triangle 0.22 0:1400,0.22:700 30:80 fade q 0.004 0 0.1 norm -2
effect Traps/HitNiedlich4.wav synth 0.3 pluck C6 fade q 0.002 0 0.2 norm -2

# ---- collisions ----------------------------------------------------------------------------
# Boings: a quick upward glide that wobbles like a spring and dies away.
boing() { # n wave seconds from to rate cents fade
    tone "$NEW/Collision/Boing$1.wav" "$2" "$3" "0:$4,0.07:$5" "$6:$7:$8" \
        fade q 0.004 0 "$(awk "BEGIN{print $3*0.6}")" norm -1
}
boing 1 sine 0.55 180 330 12 700 0.18
boing 2 triangle 0.50 220 420 14 600 0.15
boing 3 sine 0.65 140 260 10 800 0.22
boing 4 triangle 0.45 260 520 16 500 0.12
boing 5 sine 0.60 200 300 11 900 0.25
boing 6 triangle 0.70 120 240 9 700 0.28
boing 7 sine 0.48 300 560 15 450 0.14
boing 8 triangle 0.58 170 380 13 650 0.20
boing 9 sine 0.52 240 360 18 550 0.16

# Moos: a cow's "mmm-ooo", a sawtooth that rises a little and falls, shaped by vowel formants.
# Thirteen cows: each one its own pitch, length and fall.
for n in $(seq 1 13); do
    base=$((84 + 8 * (n - 1)))                # 84 Hz ... 180 Hz
    length=$((800 + (n * 37 % 13) * 50))      # 0.8 s ... 1.4 s, shuffled over the cows
    peak=$((base + base * (10 + n % 4 * 5) / 100))
    low=$((base * (70 + n % 3 * 6) / 100))
    seconds=$(awk "BEGIN{print $length/1000}")
    rise=$(awk "BEGIN{print $length/1000*0.28}")
    cutoff=$((1000 + n % 5 * 100))
    tone "$NEW/Collision/Muh$n.wav" saw "$seconds" "0:$base,$rise:$peak,$seconds:$low" "$((4 + n % 3)):$((20 + n % 4 * 8))" \
        lowpass "$cutoff" equalizer 650 1q +6 equalizer 280 1q +3 \
        fade q 0.18 0 "$(awk "BEGIN{print $seconds*0.4}")" norm -1
done

# ---- falling out of the level --------------------------------------------------------------
tone "$NEW/Falling1.wav" sine 1.3 0:1900,1.3:320 7:30 fade q 0.02 0 0.35 norm -2
tone "$NEW/Falling2.wav" triangle 1.5 0:1500,0.2:1560,1.5:180 5:60 \
    fade q 0.02 0 0.4 echo 0.8 0.7 60 0.25 norm -2
# A scream of our own: a voice-like sawtooth that shoots up, wavers and drops away.
tone "$NEW/WilhelmScream.wav" saw 1.2 0:430,0.15:720,0.6:650,1.2:300 7:70 \
    equalizer 850 1q +10 equalizer 1250 1q +8 lowpass 3500 gain -8 overdrive 8 highpass 40 \
    fade q 0.05 0 0.4 norm -1

# ---- spoken lines --------------------------------------------------------------------------
say Help/NoHelpForYou.wav en-us+m3 45 150 "No help for you!"
say Help/ReadTheReadme.wav en-gb+f3 60 160 "Read the readme!"
say Help/SorryMateNoHelp.wav en-gb-x-rp+m2 40 165 "Sorry mate, no help today."

say StartGame.wav en-us+m1 55 160 "Let the game begin!"
say PauseGame.wav en-us+f2 50 150 "Game paused."
say ContinueGame.wav en-us+f2 60 170 "And we're back! Continue!"
say ResetGame.wav en-us+m3 50 165 "Reset! Everybody back to the start!"
say FuckinDebug.wav en-us+klatt 65 175 "Debug mode, here we go!"
say WiseDecision.wav en-gb-x-rp+m4 35 135 "Wise decision."

# Winner announcements: a short fanfare, then the sentence.
jingle "$WORK/fanfare.wav" square 0.11 C5 E5 G5 C6
for colour in Blue Red Green Yellow; do
    speak "$WORK/announce.wav" en-us+m1 60 160 "$colour wins the round!"
    join "GameOver/$colour.wav" "$WORK/fanfare.wav" "$WORK/announce.wav"
done
say GameOver/HasWonTheGame.wav en-us+m1 55 155 "has won the game!"
say GameOver/Fatality.wav en-us+m7 15 110 "Fatality!" pitch -400 reverb 50 50 60

# ---- shoot-up: a rising whoosh ---------------------------------------------------------------
sx -n "${FORMAT[@]}" "$WORK/whoosh.wav" synth 0.9 pinknoise highpass 400 lowpass 6000 fade h 0.45 0 0.45
tone "$WORK/rise.wav" sine 0.9 0:250,0.9:1500 0:0 fade h 0.3 0 0.4
sx -m -v 1 "$WORK/whoosh.wav" -v 0.35 "$WORK/rise.wav" "${FORMAT[@]}" "$NEW/PartyMode/Akua1.wav" norm -2

# ---- party mode ----------------------------------------------------------------------------
say PartyMode/PartyOn1.wav en-us+f4 80 180 "Party on!"
say PartyMode/PartyOn2.wav en-us+m3 70 190 "Let's party!"
say PartyMode/PartyOn3.wav en-us+Tweaky 75 200 "Party time, yeah!"
say PartyMode/PartyOn4.wav en-us+klatt2 60 175 "Party mode on!" pitch 200
jingle "$WORK/up.wav" pluck 0.09 C5 E5 G5
speak "$WORK/woohoo.wav" en-us+f2 90 200 "Woo hoo! Party!"
join PartyMode/PartyOn5.wav "$WORK/up.wav" "$WORK/woohoo.wav"
say PartyMode/PartyOff1.wav en-us+m2 25 130 "Party's over."
say PartyMode/PartyOff2.wav en-gb+f3 40 150 "Okay, party off. Back to work."

# Party boings: ten squeaky shouts of "hua", every one in its own voice.
say PartyMode/Hua1.wav en-us+f4 95 200 "[[hU'A:]]" pitch 400
say PartyMode/Hua2.wav en-us+m3 80 220 "[[hU'A: hU'A:]]" pitch 300
say PartyMode/Hua3.wav en-us+Tweaky 99 150 "[[hU'A::::]]"
say PartyMode/Hua4.wav en-us+klatt 90 260 "[[hU'A: hU'A: hU'A:]]" pitch 500
say PartyMode/Hua5.wav en-us+croak 70 180 "[[hw'A:]]" pitch 600
say PartyMode/Hua6.wav en-us+f2 85 240 "[[hw'A: h'A:]]" pitch 250
say PartyMode/Hua7.wav en-us+m7 99 170 "[[hU'A:]]" pitch 700 tremolo 9 40
say PartyMode/Hua8.wav en-us+klatt4 80 300 "[[hU,A: hU'A:]]" pitch 350
say PartyMode/Hua9.wav en-us+f5 99 120 "[[hw'A::]]" pitch 200 chorus 0.7 0.9 55 0.4 0.25 2 -t
say PartyMode/Hua10.wav en-us+m1 60 210 "[[j'A: hU'A:]]" pitch 800

# Party moos.
say PartyMode/Agisha1.wav en-us+f3 90 190 "Ahgeesha!" pitch 300
say PartyMode/Bambino1.wav it+m3 75 170 "Bambino!" pitch 200
say PartyMode/Sha1.wav en-us+klatt3 85 200 "Shah!" pitch 400
say PartyMode/Sha2.wav en-us+f4 90 220 "Shah la la!" pitch 300

# Party falls: a squeaky "tot" and a sad two-note "de-da".
say PartyMode/Tot1.wav de+m2 70 120 "Tot!" pitch 500
jingle "$WORK/deda.wav" square 0.22 G5 C5
join PartyMode/deda1.wav "$WORK/deda.wav"

# Party winners: a jingle and a cheerful "wie gut!", five different ones.
jingle "$WORK/j1.wav" pluck 0.1 C5 E5 G5 C6
speak "$WORK/w1.wav" de+f3 80 170 "Wie gut!" pitch 300
join PartyMode/WieGut1.wav "$WORK/j1.wav" "$WORK/w1.wav"
say PartyMode/WieGut2.wav de+f4 95 230 "Wie gut, wie gut!" pitch 400
jingle "$WORK/j3.wav" square 0.12 G4 C5 E5 G5
speak "$WORK/w3.wav" de+m3 40 150 "Wie gut!"
join PartyMode/WieGut3.wav "$WORK/j3.wav" "$WORK/w3.wav"
say PartyMode/WieGut4.wav de+klatt 70 160 "Oh, wie gut!" chorus 0.7 0.9 55 0.4 0.25 2 -t
jingle "$WORK/j5.wav" triangle 0.08 C6 G5 E5 G5 C6
speak "$WORK/w5.wav" de+m1 99 140 "Wie guuut!" pitch 600
join PartyMode/WieGut5.wav "$WORK/j5.wav" "$WORK/w5.wav"

# ---- check and install ---------------------------------------------------------------------
numbered() { local i; for ((i = $2; i <= $3; i++)); do echo "$1$i.wav"; done; }
CATALOGUE=(
    Sound.wav
    Traps/Fire_3sec.wav Traps/Lazer_3Sec.wav $(numbered Traps/Hit 1 9) $(numbered Traps/HitNiedlich 1 4)
    $(numbered Collision/Boing 1 9) $(numbered Collision/Muh 1 13)
    Falling1.wav Falling2.wav WilhelmScream.wav
    Help/NoHelpForYou.wav Help/ReadTheReadme.wav Help/SorryMateNoHelp.wav
    StartGame.wav PauseGame.wav ContinueGame.wav ResetGame.wav FuckinDebug.wav WiseDecision.wav
    PartyMode/Akua1.wav
    GameOver/Blue.wav GameOver/Red.wav GameOver/Green.wav GameOver/Yellow.wav
    GameOver/HasWonTheGame.wav GameOver/Fatality.wav
    $(numbered PartyMode/PartyOn 1 5) PartyMode/PartyOff1.wav PartyMode/PartyOff2.wav
    $(numbered PartyMode/Hua 1 10)
    PartyMode/Agisha1.wav PartyMode/Bambino1.wav PartyMode/Sha1.wav PartyMode/Sha2.wav
    PartyMode/Tot1.wav PartyMode/deda1.wav
    $(numbered PartyMode/WieGut 1 5)
)
python3 "$HELPER" check "$NEW" "${CATALOGUE[@]}"

rm -rf "$OUT"
mv "$NEW" "$OUT"
echo "make_sounds: ${#CATALOGUE[@]} sounds in $OUT ($(du -sh "$OUT" | cut -f1))"
