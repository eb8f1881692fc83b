#!/usr/bin/env bash
# Runs the session fuzzer for a while: libFuzzer under AddressSanitizer when clang has it, else the
# fuzzer's own random driver under the sanitizers of the default compiler. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=0"

if command -v clang++ >/dev/null 2>&1 &&
   echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer,address -o /dev/null - >/dev/null 2>&1; then
  build="$root/build-libfuzzer"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTARZO_TESTS=ON -DTARZO_SANITIZE=ON -DTARZO_LIBFUZZER=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
  cmake --build "$build" -j2 --target tarzo-fuzz >/dev/null
  corpus="$build/fuzz-corpus"
  mkdir -p "$corpus"
  printf 'xboard\nprotover 2\nnew\nforce\ne2e4\ne7e5\ngo\nundo\nremove\nquit\n' >"$corpus/xboard"
  printf 'uci\nposition startpos moves e2e4 e7e5\ngo depth 3\nisready\nquit\n' >"$corpus/uci"
  echo "libFuzzer for $seconds s (corpus in $corpus)"
  "$build/tarzo-fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=20 -print_final_stats=1 \
    -dict="$root/tools/fuzz/session.dict" "$corpus"
else
  build="$root/build-asan"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARZO_TESTS=ON -DTARZO_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized >/dev/null
  cmake --build "$build" -j2 --target tarzo-fuzz >/dev/null
  echo "random sessions for $seconds s"
  "$build/tarzo-fuzz" --seconds "$seconds" --seed "$RANDOM"
fi
