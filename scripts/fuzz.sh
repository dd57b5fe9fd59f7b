#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# the given number of seconds (default 10), starting from its seed folder
# tests/fuzz/corpus/NAME when there is one. Every target runs headless with
# its own XDG_RUNTIME_DIR, so no lock or socket file is left in /tmp.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMOORVALE_FUZZ=ON -DMOORVALE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > build-fuzz.log
targets=$(cmake --build build-fuzz --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
if [ -z "$targets" ]; then
  echo "fuzz: no targets"
  exit 0
fi
cmake --build build-fuzz -j "$(nproc)" --target $targets
fails=0
for t in $targets; do
  name=${t#fuzz_}
  work=$(mktemp -d)
  seeds=()
  [ -d "tests/fuzz/corpus/$name" ] && seeds=("$PWD/tests/fuzz/corpus/$name")
  mkdir -m 700 "$work.run"
  if MOORVALE_PLATFORM=headless XDG_RUNTIME_DIR="$work.run" \
     build-fuzz/bin/$t -max_total_time="$secs" -rss_limit_mb=2048 -max_len=65536 "$work" "${seeds[@]}" > "$work.log" 2>&1; then
    echo "fuzz: $t clean ($(grep -c '' "$work.log") log lines)"
  else
    echo "fuzz: $t FAILED"; tail -40 "$work.log"; fails=$((fails + 1))
  fi
  rm -rf "$work" "$work.log" "$work.run"
done
[ "$fails" -eq 0 ]
