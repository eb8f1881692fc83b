#!/usr/bin/env bash
# Makes the win-draw-loss model's data: self-play games in chunks of files, resumable, one file per seed.
set -euo pipefail

usage() {
  cat >&2 <<'USAGE'
usage: scripts/wdl-data.sh [-c CHUNKS] [-g GAMES] [-n NODES] [-j JOBS] [-t TOOL] DIRECTORY
  Plays CHUNKS chunks (default 200) of GAMES games each (default 100) at NODES nodes a move (default 5000),
  the modern search against itself from data/openings.txt, JOBS processes at once (default 4). Chunk k is
  seeded k and written to DIRECTORY/chunk-k.txt as "score material ply result" lines, each game closed by an
  "end" line. Run again to resume: complete chunks are kept, a chunk cut short is played again from its start.
  TOOL defaults to build/tarzo-tool.
USAGE
  exit 2
}

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
chunks=200
games=100
nodes=5000
jobs=4
tool="$root/build/tarzo-tool"
while getopts "c:g:n:j:t:h" option; do
  case "$option" in
    c) chunks="$OPTARG" ;;
    g) games="$OPTARG" ;;
    n) nodes="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    t) tool="$OPTARG" ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -eq 1 && "$chunks" =~ ^[1-9][0-9]*$ && "$games" =~ ^[1-9][0-9]*$ && "$jobs" =~ ^[1-9][0-9]*$ ]] || usage
directory="$1"
mkdir -p "$directory"

# One chunk: skipped when all its games ended, else played from scratch (the same seed plays the same games).
play_chunk() {
  local chunk="$1" file="$directory/chunk-$1.txt"
  if [[ -f "$file" ]] && (( $(grep -c '^end ' "$file") == games )); then return 0; fi
  rm -f "$file" "$file.partial"
  "$tool" selfplay --games "$games" --nodes "$nodes" --seed "$chunk" --openings "$root/data/openings.txt" \
    --wdl-output "$file.partial" 2>"$directory/log-$chunk.txt"
  mv "$file.partial" "$file"
}

running=0
for ((chunk = 1; chunk <= chunks; chunk++)); do
  play_chunk "$chunk" &
  running=$((running + 1))
  if (( running >= jobs )); then
    wait -n
    running=$((running - 1))
  fi
done
wait
echo "$(cat "$directory"/chunk-*.txt | grep -c '^end ') games, $(cat "$directory"/chunk-*.txt | grep -vc '^end ') positions in $directory" >&2
