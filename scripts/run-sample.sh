#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the runtime on the sample game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
game="$root/build/samples/game"
[ -d "$game" ] && cd "$game"
exec "$root/build/bin/moorvale" "$@"
