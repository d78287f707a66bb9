#!/usr/bin/env bash
# Builds the compile fuzz target with clang (libFuzzer + AddressSanitizer) and runs it.
#   bench/fuzz.sh [seconds]   (default 60)
# Crashing inputs land in bench/fuzz/crashes/; each one belongs in a regression test.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
SECONDS_TO_RUN=${1:-60}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DVELMORA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target compile_fuzz
mkdir -p "$ROOT/bench/fuzz/crashes" "$BUILD/corpus"
cp -n "$ROOT"/bench/fuzz/corpus/* "$BUILD/corpus/" 2>/dev/null || true
"$BUILD/bench/compile_fuzz" "$BUILD/corpus" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$ROOT/bench/fuzz/crashes/"
