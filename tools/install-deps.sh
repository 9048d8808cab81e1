#!/bin/sh
# Installs the Debian packages that building, running and testing the game need.
# Only missing packages are installed; 'apt-get update' runs once, when needed.
set -e

PACKAGES="cmake make g++ pkg-config
libbullet-dev libprotobuf-dev protobuf-compiler libglfw3-dev libglew-dev libglm-dev
libopenal-dev libopenal1 libdevil-dev libassimp-dev libgtest-dev googletest libbenchmark-dev
xvfb xauth libgl1-mesa-dri xdotool imagemagick libenet-dev"

if [ "$1" = "--fuzz" ]; then
    # clang with libFuzzer and the sanitizer runtimes, for make fuzz.
    PACKAGES="$PACKAGES clang libclang-rt-14-dev"
fi
if [ "$1" = "--tools" ]; then
    # Extra tools for regenerating the data files and for fuzzing.
    PACKAGES="$PACKAGES espeak-ng sox python3 python3-pil fonts-dejavu-core assimp-utils clang libclang-rt-14-dev"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
if ! $SUDO apt-get install -y -qq --no-install-recommends $missing; then
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
