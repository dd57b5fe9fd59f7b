#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the runtime on the
# sample game. With --debug first: on build/samples/game-debug, the same game
# with its debug information (code.DebugA, code.DebugV) beside the image, so
# the menu bar offers the developer tools; build/samples/game stays without it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
folder=game
if [ "${1:-}" = "--debug" ]; then
  folder=game-debug
  shift
fi
bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
game="$root/build/samples/$folder"
[ -d "$game" ] && cd "$game"
exec "$root/build/bin/moorvale" "$@"
