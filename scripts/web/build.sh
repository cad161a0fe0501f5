#!/usr/bin/env bash
# Builds the game for the browser into build-web/ (build-web/play/ is what
# rummy-server serves under /play/). The libraries come from
# scripts/web/build-deps.sh, built once per machine into the user's cache.
#
#   scripts/web/build.sh [-jN]
set -euo pipefail
jobs=-j4
[[ $# -gt 0 ]] && jobs=$1
cd "$(dirname "$0")/../.."

prefix=$(scripts/web/build-deps.sh "$jobs" | tee /dev/stderr | tail -1)
# emscripten's JavaScript passes find Debian's acorn there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [[ ! -f build-web/CMakeCache.txt ]] || ! grep -q "RUMMY_WEB_PREFIX:PATH=$prefix\$" build-web/CMakeCache.txt; then
    emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUMMY_WEB_PREFIX="$prefix"
fi
cmake --build build-web "$jobs"
echo "browser build: build-web/play/ (rummy-server serves it under /play/)"
