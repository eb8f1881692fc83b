// Legal move filter, the look-up of a move given by its squares, and perft.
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

MoveLookup findLegalMove(Position& pos, int ply, std::uint8_t side, Move wanted, ScoredMove& found) {
  const int promotion = movePromotion(wanted);
  if (promotion != NoKind && (promotion < Knight || promotion > Queen)) return MoveLookup::NoSuchMove;
  MoveList list;
  list.count = 0;
  generateCaptures(pos, ply, side, list);
  generateQuietMoves(pos, ply, side, list);
  for (int i = 0; i < list.count; i++) {
    Move move = list.entries[i].move;
    if (moveFrom(move) != moveFrom(wanted) || moveTo(move) != moveTo(wanted)) continue;
    // A king is never taken on the board: such a move exists only in a position set up illegally.
    if (moveCaptured(move) == King) return MoveLookup::NoSuchMove;
    if (movePromotion(move) != NoKind) {
      move = withPromotion(move, promotion != NoKind ? promotion : Queen);
    } else if (promotion != NoKind) {
      return MoveLookup::NoSuchMove;
    }
    const ScoredMove candidate{move, 0};
    makeMove(pos, ply, candidate, side);
    const bool leavesKingAttacked = inCheck(pos, side);
    unmakeMove(pos, ply, move, side);
    if (leavesKingAttacked) return MoveLookup::LeavesKingAttacked;
    found = candidate;
    return MoveLookup::Legal;
  }
  return MoveLookup::NoSuchMove;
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
