#!/usr/bin/env bash
# Times perft and bench of one or more tarzo-tool builds, and Stockfish's perft where installed: medians of several runs.
set -euo pipefail

usage() {
  cat >&2 <<'EOF'
usage: scripts/bench.sh [-r RUNS] [-d DEPTH] [TOOL ...]
  Runs "tarzo-tool perft startpos DEPTH" (default 6) and "tarzo-tool bench" RUNS times (default 5) for each
  TOOL (default build/tarzo-tool), and "perft startpos DEPTH --make-leaves" where the tool has it, the runs
  of all tools interleaved so that a changing machine load hits them alike, and "go perft DEPTH" of
  Stockfish ($STOCKFISH, /usr/games/stockfish or stockfish on PATH) when there is one. Prints the median wall, user CPU and system CPU seconds and nodes per CPU second
  (user + system), and Stockfish's perft time against each tool's in user CPU and in user + system CPU.
EOF
  exit 2
}

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=5
depth=6
while getopts "r:d:h" option; do
  case "$option" in
    r) runs="$OPTARG" ;;
    d) depth="$OPTARG" ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ "$runs" =~ ^[1-9][0-9]*$ && "$depth" =~ ^[1-9][0-9]?$ ]] || usage

tools=()
makesLeaves=()  # per tool: 1 when its perft takes --make-leaves (builds before it counted only that way)
for tool in "${@:-$root/build/tarzo-tool}"; do
  [ -x "$tool" ] || { echo "not an executable: $tool" >&2; exit 1; }
  tools+=("$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")")
  if "$tool" perft startpos 1 --make-leaves >/dev/null 2>&1; then makesLeaves+=(1); else makesLeaves+=(0); fi
done

stockfish="${STOCKFISH:-}"
if [ -z "$stockfish" ]; then
  if [ -x /usr/games/stockfish ]; then stockfish=/usr/games/stockfish
  else stockfish="$(command -v stockfish || true)"; fi
fi

# A scratch directory: a book key file (bookc.bin) in the working directory would change the bench.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# Runs a command, appends "wall user system user+system" to the file named first; its standard output
# goes to $scratch/out.
timed() {
  local times="$1"
  shift
  local TIMEFORMAT="%R %U %S"
  { time "$@" >"$scratch/out" 2>/dev/null; } 2>"$scratch/time"
  awk '{ printf "%.3f %.3f %.3f %.3f\n", $1, $2, $3, $2 + $3 }' "$scratch/time" >>"$times"
}

stockfishPerft() { printf 'position startpos\ngo perft %s\nquit\n' "$depth" | "$stockfish"; }

# Median of one column of a file of numbers.
median() {
  sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for ((run = 1; run <= runs; run++)); do
  for i in "${!tools[@]}"; do
    timed "perft.$i" "${tools[$i]}" perft startpos "$depth"
    awk '/^nodes /{ print $2 }' out >"perftnodes.$i"
    if [ "${makesLeaves[$i]}" = 1 ]; then
      timed "perftmake.$i" "${tools[$i]}" perft startpos "$depth" --make-leaves
      awk '/^nodes /{ print $2 }' out >"perftmakenodes.$i"
    fi
    timed "bench.$i" "${tools[$i]}" bench
    awk '/^bench nodes /{ print $3 }' out >"benchnodes.$i"
  done
  if [ -n "$stockfish" ]; then
    timed stockfish stockfishPerft
    awk '/^Nodes searched/{ print $3 }' out >stockfishnodes
  fi
  printf '.' >&2
done
printf '\n' >&2

# One result line: name, median wall, user and system seconds, nodes and nodes per CPU second.
report() {
  awk -v name="$1" -v wall="$(median "$2" 1)" -v user="$(median "$2" 2)" -v sys="$(median "$2" 3)" \
    -v cpu="$(median "$2" 4)" -v nodes="$3" \
    'BEGIN { printf "%-44s %7.3f %7.3f %7.3f %12s %12.0f\n", name, wall, user, sys, nodes, (cpu > 0 ? nodes / cpu : 0) }'
}

# How many times the tool's median CPU time (column 2: user, 4: user + system) is Stockfish's.
ratio() { awk -v t="$(median "$1" "$2")" -v s="$(median stockfish "$2")" 'BEGIN { printf "%.2fx", (s > 0 ? t / s : 0) }'; }

echo "Medians of $runs runs, in seconds; node rates per CPU second (user + system)."
printf '%-44s %7s %7s %7s %12s %12s\n' "" wall user system nodes nodes/s
for i in "${!tools[@]}"; do
  name="${tools[$i]#"$root/"}"
  report "$name perft $depth" "perft.$i" "$(cat "perftnodes.$i")"
  if [ "${makesLeaves[$i]}" = 1 ]; then
    report "$name perft $depth --make-leaves" "perftmake.$i" "$(cat "perftmakenodes.$i")"
  fi
  report "$name bench" "bench.$i" "$(cat "benchnodes.$i")"
done
if [ -n "$stockfish" ]; then
  report "$stockfish go perft $depth" stockfish "$(cat stockfishnodes)"
  for i in "${!tools[@]}"; do
    echo "perft time of ${tools[$i]#"$root/"} over Stockfish's: $(ratio "perft.$i" 2) in user CPU," \
      "$(ratio "perft.$i" 4) in user + system CPU"
    if [ "${makesLeaves[$i]}" = 1 ]; then
      echo "  with --make-leaves: $(ratio "perftmake.$i" 2) in user CPU, $(ratio "perftmake.$i" 4) in user + system CPU"
    fi
  done
else
  echo "Stockfish is not installed: no perft comparison."
fi
