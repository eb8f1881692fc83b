#!/usr/bin/env bash
# Builds the engine (Release) into build/ and starts it at the console in run/, its own working directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

# Build quietly; show the build's own output only when it fails.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$root/build" -j2 --target tarzo tarzo-tool; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

# The engine writes Tarzo.log and reads book.bin and bookc.bin in its working directory.
mkdir -p "$root/run"
cd "$root/run"

# Opening book: built once from data/openings.txt through the engine's own command, then reused.
if [ ! -f book.bin ]; then
  echo "Building the opening book in run/ (first start only)..."
  printf 'createbookstart ../data/openings.txt\nquit\n' | "$root/build/tarzo" >"$log" 2>&1 || true
  if [ ! -s book.bin ]; then
    cat "$log" >&2
    echo "The opening book could not be built; playing without it." >&2
  fi
fi

rm -f "$log"
trap - EXIT
exec "$root/build/tarzo" "$@"
