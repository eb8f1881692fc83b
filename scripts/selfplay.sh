#!/usr/bin/env bash
# Makes the tuner's training data: self-play games in parallel processes, their quiet positions joined into one file.
set -euo pipefail

usage() {
  cat >&2 <<'USAGE'
usage: scripts/selfplay.sh [-g GAMES] [-n NODES] [-j JOBS] [-s SEED] [-t TOOL] OUTPUT
  Plays GAMES games in all (default 2400) at NODES nodes a move (default 5000), the modern search with
  its own evaluation on both sides, split over JOBS processes (default 2) with seeds SEED, SEED+1, ...
  (default 1), openings from data/openings.txt, and writes their quiet positions as "FEN;result"
  lines to OUTPUT. TOOL defaults to build/tarzo-tool.
USAGE
  exit 2
}

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
games=2400
nodes=5000
jobs=2
seed=1
tool="$root/build/tarzo-tool"
while getopts "g:n:j:s:t:h" option; do
  case "$option" in
    g) games="$OPTARG" ;;
    n) nodes="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    s) seed="$OPTARG" ;;
    t) tool="$OPTARG" ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -eq 1 && "$games" =~ ^[1-9][0-9]*$ && "$jobs" =~ ^[1-9][0-9]*$ && "$seed" =~ ^[0-9]+$ ]] || usage
output="$1"

parts="$(mktemp -d)"
trap 'rm -rf "$parts"' EXIT
pids=()
for ((job = 0; job < jobs; job++)); do
  share=$(( games / jobs + (job < games % jobs ? 1 : 0) ))
  (( share > 0 )) || continue
  "$tool" selfplay --games "$share" --nodes "$nodes" --seed $(( seed + job )) \
    --openings "$root/data/openings.txt" --output "$parts/part$job.txt" 2>"$parts/log$job.txt" &
  pids+=("$!")
done
for pid in "${pids[@]}"; do wait "$pid"; done
cat "$parts"/part*.txt > "$output"
tail -qn1 "$parts"/log*.txt >&2
echo "$(wc -l < "$output") positions in $output" >&2
