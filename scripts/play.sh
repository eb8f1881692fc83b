#!/usr/bin/env bash
# Builds the engine (Release) into build/ and starts it at the console in run/, its own working directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

if [ ! -x "$root/build/tarzo" ]; then
  echo "First start: building Tarzo and its opening book in build/ (a minute or two on two cores)..."
fi
# Build quietly; show the build's own output only when it fails. Later starts rebuild only what changed.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# The configuration is made once; after that the build itself re-runs it when a CMake file changes.
configure() {
  [ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
}
if ! { configure && cmake --build "$root/build" -j2 --target tarzo tarzo-book; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT

# The engine writes Tarzo.log and reads book.bin and bookc.bin in its working directory; it gets a
# copy of the book the build made, unless it already has a book of its own.
mkdir -p "$root/run"
cd "$root/run"
if [ ! -e book.bin ] && [ ! -e bookc.bin ]; then
  cp "$root/build/book/book.bin" "$root/build/book/bookc.bin" .
fi

echo "Type your moves (e2e4 or Nf3), \"help\" for the commands, \"quit\" to leave."
exec "$root/build/tarzo" "$@"
