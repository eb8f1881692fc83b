// Legal move filter: drops the moves that leave the mover's king attacked.
#include "moves/moves.h"

#include "makeunmake/makeunmake.h"

void filterLegalMoves(MoveList& list, Position& pos, int ply, std::uint8_t side) {
  if (list.count == 0) return;
  int kept = 0;
  for (list.cursor = 0; list.cursor < list.count; list.cursor++) {
    const ScoredMove entry = list.entries[list.cursor];
    makeMove(pos, ply, entry, side);
    const int leavesKingAttacked = inCheck(pos, side);
    unmakeMove(pos, ply, entry.move, side);
    if (!leavesKingAttacked) list.entries[kept++] = entry;
  }
  list.count = kept;
}

std::uint64_t countLeafNodes(Position& pos, int ply, int depth, std::uint8_t side) {
  if (depth <= 0) return 1;
  MoveList& list = pos.moveLists[ply];
  list.count = 0;
  generateCaptures(pos, ply, side, list);
  generateQuietMoves(pos, ply, side, list);
  const std::uint8_t opponent = side ? 0 : 1;
  std::uint64_t nodes = 0;
  for (int i = 0; i < list.count; i++) {
    const ScoredMove& entry = list.entries[i];
    makeMove(pos, ply, entry, side);
    if (!inCheck(pos, side)) nodes += depth == 1 ? 1 : countLeafNodes(pos, ply + 1, depth - 1, opponent);
    unmakeMove(pos, ply, entry.move, side);
  }
  return nodes;
}
