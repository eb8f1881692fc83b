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

namespace {

// The side is fixed at compile time, so that make, unmake and the check test need no colour dispatch.
template <std::uint8_t Side>
std::uint64_t countLeafNodesAs(Position& pos, int ply, int depth) {
  MoveList& list = pos.moveLists[ply];
  list.count = 0;
  generateCaptures(pos, ply, Side, list);
  generateQuietMoves(pos, ply, Side, list);
  std::uint64_t nodes = 0;
  for (int i = 0; i < list.count; i++) {
    const ScoredMove& entry = list.entries[i];
    makeMove(pos, ply, entry, Side);
    if (!inCheck(pos, Side)) nodes += depth == 1 ? 1 : countLeafNodesAs<Side ^ 1>(pos, ply + 1, depth - 1);
    unmakeMove(pos, ply, entry.move, Side);
  }
  return nodes;
}

}  // namespace

std::uint64_t countLeafNodes(Position& pos, int ply, int depth, std::uint8_t side) {
  if (depth <= 0) return 1;
  return side ? countLeafNodesAs<White>(pos, ply, depth) : countLeafNodesAs<Black>(pos, ply, depth);
}
