#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the runtime on the
# sample game in debug mode: build/samples/game-debug, the same game with its
# debug information (code.DebugA, code.DebugV) beside the image, so the menu
# bar offers the developer tools. build/samples/game stays without it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
game="$root/build/samples/game-debug"
cd "$game"
exec "$root/build/bin/moorvale" "$@"
