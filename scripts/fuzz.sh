#!/usr/bin/env bash
# Runs the session fuzzer for a while: libFuzzer under AddressSanitizer when clang has it, else the
# fuzzer's own random driver under the sanitizers of the default compiler. Usage: scripts/fuzz.sh [SECONDS]
# It ends with the inputs run and their rate; its status is non-zero when it found something.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
# A table or book of more than this many megabytes is refused as the engine refuses one it cannot have,
# at once, rather than cleared page by page (the fuzzer's own are 1 MB and 16 MB).
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=0:max_allocation_size_mb=64"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

if command -v clang++ >/dev/null 2>&1 &&
   echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer,address -o /dev/null - >/dev/null 2>&1; then
  build="$root/build-libfuzzer"
  # The engine's comparisons of integers are not traced: twice the inputs a second for the same edges, and
  # its comparisons of words still reach libFuzzer through the sanitizer's string hooks.
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTARZO_TESTS=ON -DTARZO_SANITIZE=ON -DTARZO_LIBFUZZER=ON -DTARZO_MAKE_CHECKS=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp" >/dev/null
  cmake --build "$build" -j2 --target tarzo-fuzz >/dev/null
  # The seed sessions of the repository, then what earlier runs kept.
  corpus="$build/fuzz-corpus"
  mkdir -p "$corpus"
  cp "$root"/tools/fuzz/corpus/* "$corpus/"
  echo "libFuzzer for $seconds s (corpus in $corpus)"
  "$build/tarzo-fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/" -dict="$root/tools/fuzz/session.dict" "$corpus" 2>&1 | tee "$log" || true
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)"
  echo "tarzo-fuzz: ${runs:-0} inputs in $seconds s, ${rate:-0} inputs a second, ${coverage:-cov: 0} edges"
  if grep -q -E '^==[0-9]+==ERROR|tarzo-fuzz: invariant broken|deadly signal|Test unit written' "$log"; then
    echo "tarzo-fuzz: a finding; its input is in $build (replay: $build/tarzo-fuzz FILE)" >&2
    exit 1
  fi
else
  build="$root/build-asan"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARZO_TESTS=ON -DTARZO_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized >/dev/null
  cmake --build "$build" -j2 --target tarzo-fuzz >/dev/null
  echo "random sessions for $seconds s"
  # The driver ends with its count and rate; a broken invariant aborts it, and the script with it.
  "$build/tarzo-fuzz" --seconds "$seconds" --seed "$RANDOM"
fi
