// Legal move filter, the look-up of a move given by its squares, and perft.
#include "makeunmake/makeunmake.h"

#include "moves/moves.h"

bool moveLeavesKingAttacked(Position& pos, int ply, const ScoredMove& move, std::uint8_t side) {
  makeMove(pos, ply, move, side);
  const bool attacked = inCheck(pos, side);
  unmakeMove(pos, ply, move.move, side);
  return attacked;
}

void filterLegalMoves(MoveList& list, Position& pos, int ply, std::uint8_t side) {
  if (list.count == 0) return;
  int kept = 0;
  for (list.cursor = 0; list.cursor < list.count; list.cursor++) {
    const ScoredMove entry = list.entries[list.cursor];
    if (!moveLeavesKingAttacked(pos, ply, entry, side)) list.entries[kept++] = entry;
  }
  list.count = kept;
}

MoveLookup findLegalMove(Position& pos, int ply, std::uint8_t side, Move wanted, ScoredMove& found) {
  const int promotion = movePromotion(wanted);
  if (promotion != NoKind && (promotion < Knight || promotion > Queen)) return MoveLookup::NoSuchMove;
  MoveList list;
  generateAllMoves(pos, ply, side, list);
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
    if (moveLeavesKingAttacked(pos, ply, candidate, side)) return MoveLookup::LeavesKingAttacked;
    found = candidate;
    return MoveLookup::Legal;
  }
  return MoveLookup::NoSuchMove;
}

namespace {

// The mover's men that stand alone between their king and an enemy slider on the same line. A man
// seen from both ends of such a line is the one man between them; sliders off the king's lines are
// not asked, since their lines and the king's cross elsewhere.
template <Bitboard (*AttacksFrom)(const Position&, int)>
Bitboard pinnedOnLines(const Position& pos, int king, Bitboard own, Bitboard sliders) {
  if (!sliders) return 0;
  const Bitboard seenFromKing = AttacksFrom(pos, king) & own;
  Bitboard pinned = 0;
  for (Bitboard walk = inScanOrder(sliders); walk;) pinned |= seenFromKing & AttacksFrom(pos, takeNextSquare(walk));
  return pinned;
}

template <std::uint8_t Side>
Bitboard pinnedMen(const Position& pos, int king) {
  const Bitboard* enemy = pos.manSets + Side;  // the other colour's sets, as in the check test
  const Bitboard own = piecesOf(pos, Side);
  const Bitboard queens = enemy[WhiteQueens];
  return pinnedOnLines<rookAttacks>(pos, king, own, (enemy[WhiteRooks] | queens) & StraightLines.squares[king]) |
         pinnedOnLines<bishopAttacks>(pos, king, own, (enemy[WhiteBishops] | queens) & DiagonalLines.squares[king]);
}

// The legal moves of a generated list, counted without making the common ones. Out of check a king
// that steps off its square opens no line onto its new one (no slider reached the old one), castling
// was tested square by square when generated, and any other man but one pinned, moving off its line,
// leaves its king as safe as it was. In check, and for en passant (two men leave one line), the move
// is made and the king tested.
template <std::uint8_t Side>
std::uint64_t countLegalMoves(Position& pos, int ply, const MoveList& list) {
  std::uint64_t legal = 0;
  if (inCheck(pos, Side)) {
    for (int i = 0; i < list.count; i++) legal += !moveLeavesKingAttacked(pos, ply, list.entries[i], Side);
    return legal;
  }
  const int king = kingSquareOf(pos, Side);
  const Bitboard pinned = pinnedMen<Side>(pos, king);
  for (int i = 0; i < list.count; i++) {
    const Move move = list.entries[i].move;
    const int from = moveFrom(move);
    const int to = moveTo(move);
    if (from == king) {
      legal += moveIsCastle(move) || !isSquareAttacked(pos, to, Side ^ 1);
    } else if (moveIsEnPassant(move)) {
      legal += !moveLeavesKingAttacked(pos, ply, list.entries[i], Side);
    } else {
      legal += !(pinned & SquareMask[from]) || pos.direction[king][to] == pos.direction[king][from];
    }
  }
  return legal;
}

// The side is fixed at compile time, so that make, unmake and the check test need no colour dispatch.
template <std::uint8_t Side, LeafCount How>
std::uint64_t countLeafNodesAs(Position& pos, int ply, int depth) {
  MoveList& list = pos.moveLists[ply];
  generateAllMoves(pos, ply, Side, list);
  if (How == LeafCount::Bulk && depth == 1) return countLegalMoves<Side>(pos, ply, list);
  std::uint64_t nodes = 0;
  for (int i = 0; i < list.count; i++) {
    const ScoredMove& entry = list.entries[i];
    makeMove(pos, ply, entry, Side);
    if (!inCheck(pos, Side)) nodes += depth == 1 ? 1 : countLeafNodesAs<Side ^ 1, How>(pos, ply + 1, depth - 1);
    unmakeMove(pos, ply, entry.move, Side);
  }
  return nodes;
}

template <LeafCount How>
std::uint64_t countLeafNodesFor(Position& pos, int ply, int depth, std::uint8_t side) {
  return side ? countLeafNodesAs<White, How>(pos, ply, depth) : countLeafNodesAs<Black, How>(pos, ply, depth);
}

}  // namespace

std::uint64_t countLeafNodes(Position& pos, int ply, int depth, std::uint8_t side, LeafCount how) {
  if (depth <= 0) return 1;
  return how == LeafCount::Bulk ? countLeafNodesFor<LeafCount::Bulk>(pos, ply, depth, side)
                                : countLeafNodesFor<LeafCount::MakeEach>(pos, ply, depth, side);
}
