#!/usr/bin/env bash
# Profile-guided Release build: an instrumented build runs bench and perft, a second build uses the profile.
# Usage: scripts/pgo-build.sh [BUILD_DIR]   (default build-pgo; the plain build in build/ is untouched)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build-pgo}" && cd "${1:-$root/build-pgo}" && pwd)"
profiles="$out/profiles"

if ! echo 'int main() { return 0; }' | g++ -x c++ -fprofile-generate -o /dev/null - >/dev/null 2>&1; then
  echo "pgo-build.sh: the compiler cannot instrument for profiles; use the plain build" >&2
  exit 1
fi

rm -rf "$profiles"
mkdir -p "$profiles"
# Both builds in one directory: the profile of an object is found by the object's path.
echo "1/3 instrumented build in $out"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-fprofile-generate -fprofile-update=single -fprofile-dir=$profiles" >/dev/null
cmake --build "$out" -j2 --target tarzo-tool >/dev/null

# The training run: the search (bench) and the move generator with make and unmake at every node (perft),
# from a directory without a key file.
echo "2/3 training run: bench and perft 5"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && "$out/tarzo-tool" bench >/dev/null && "$out/tarzo-tool" perft startpos 5 --make-leaves >/dev/null)

echo "3/3 optimised build in $out"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-fprofile-use -fprofile-correction -Wno-missing-profile -fprofile-dir=$profiles" >/dev/null
cmake --build "$out" -j2 --target tarzo tarzo-tool >/dev/null
echo "built $out/tarzo and $out/tarzo-tool; compare with scripts/bench.sh $out/tarzo-tool build/tarzo-tool"
