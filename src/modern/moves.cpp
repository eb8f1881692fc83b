// Move generation with underpromotions on top of the shared generator, and the threshold exchange test.
#include "modern/moves.h"

#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

// The shared generator promotes to a queen only; each of its promotions is followed by the other three.
constexpr int Underpromotions[] = {Knight, Rook, Bishop};

// Moves list[first..] that promote get their underpromotions appended at the end of the list.
void addUnderpromotions(MoveList& list, int first) {
  const int end = list.count;
  for (int i = first; i < end; ++i) {
    const Move move = list.entries[i].move;
    if (movePromotion(move) != Queen) continue;
    for (int kind : Underpromotions) {
      if (list.count < MAX_MOVES) list.entries[list.count++] = ScoredMove{withPromotion(move, kind), 0};
    }
  }
}

// Rows from which a pawn's next step promotes: rank 7 for White (row 1), rank 2 for Black (row 6).
constexpr Bitboard WhitePromotingRank = 0x000000000000FF00ULL;
constexpr Bitboard BlackPromotingRank = 0x00FF000000000000ULL;

bool mayPushToPromotion(const Position& pos, std::uint8_t side) {
  return (pos.manSets[manSetIndex(Pawn, side)] & (side == White ? WhitePromotingRank : BlackPromotingRank)) != 0;
}

// Drops the promotions from list[first..], keeping the other moves in order.
void dropPromotions(MoveList& list, int first) {
  int kept = first;
  for (int i = first; i < list.count; ++i) {
    if (movePromotion(list.entries[i].move) == NoKind) list.entries[kept++] = list.entries[i];
  }
  list.count = kept;
}

// The cheapest man of the side among the attackers, NoKind when there is none; its square in sq.
int cheapestAttacker(const Position& pos, Bitboard attackers, std::uint8_t side, int& sq) {
  for (int kind = Pawn; kind <= King; ++kind) {
    const Bitboard set = attackers & pos.manSets[manSetIndex(kind, side)];
    if (set) {
      sq = __builtin_ctzll(set);
      return kind;
    }
  }
  return NoKind;
}

}  // namespace

void generateNoisyMoves(const Position& pos, int ply, std::uint8_t side, MoveList& list) {
  const int first = list.count;
  generateCaptures(pos, ply, side, list);
  if (mayPushToPromotion(pos, side)) {
    MoveList quiet;
    quiet.count = 0;
    generateQuietMoves(pos, ply, side, quiet);
    for (int i = 0; i < quiet.count && list.count < MAX_MOVES; ++i) {
      if (movePromotion(quiet.entries[i].move) != NoKind) list.entries[list.count++] = quiet.entries[i];
    }
  }
  addUnderpromotions(list, first);
}

void generateQuietOnly(const Position& pos, int ply, std::uint8_t side, MoveList& list) {
  const int first = list.count;
  generateQuietMoves(pos, ply, side, list);
  if (mayPushToPromotion(pos, side)) dropPromotions(list, first);
}

void generateAllMovesEveryPromotion(const Position& pos, int ply, std::uint8_t side, MoveList& list) {
  generateNoisyMoves(pos, ply, side, list);
  generateQuietOnly(pos, ply, side, list);
}

bool exchangeAtLeast(const Position& pos, Move move, std::int32_t threshold) {
  if (moveIsCastle(move)) return threshold <= 0;
  const int from = moveFrom(move);
  const int to = moveTo(move);
  const int promotion = movePromotion(move);
  // swap: what the side to capture next must win back for the exchange to fall short of threshold.
  std::int32_t swap = PieceValue[moveCaptured(move)] - threshold;
  if (promotion != NoKind) swap += PieceValue[promotion] - PieceValue[Pawn];
  if (swap < 0) return false;
  swap = PieceValue[promotion != NoKind ? promotion : movePiece(move)] - swap;
  if (swap <= 0) return true;

  const std::uint8_t mover = pos.board[from] > 0 ? White : Black;
  Bitboard attackers = attackersOfBoth(pos, to) & ~SquareMask[from];
  if (pos.direction[from][to] != 0) attackers = addXrayAttackers(pos, attackers, from, pos.direction[from][to]);
  std::uint8_t toMove = mover;
  bool moverWins = true;
  while (true) {
    toMove ^= 1;
    int sq = 0;
    const int kind = cheapestAttacker(pos, attackers, toMove, sq);
    if (kind == NoKind) break;
    moverWins = !moverWins;
    // A king takes only when the other side no longer guards the square.
    if (kind == King) return (attackers & piecesOf(pos, toMove ^ 1)) ? !moverWins : moverWins;
    swap = PieceValue[kind] - swap;
    if (swap < (moverWins ? 1 : 0)) break;
    attackers &= ~SquareMask[sq];
    if (pos.direction[sq][to] != 0) attackers = addXrayAttackers(pos, attackers, sq, pos.direction[sq][to]);
  }
  return moverWins;
}

std::uint64_t countLeavesAllPromotions(Position& pos, int ply, int depth, std::uint8_t side) {
  MoveList& list = pos.moveLists[ply];
  list.count = 0;
  generateAllMovesEveryPromotion(pos, ply, side, list);
  std::uint64_t leaves = 0;
  for (int i = 0; i < list.count; ++i) {
    const ScoredMove move = list.entries[i];
    makeMove(pos, ply, move, side);
    if (!inCheck(pos, side)) leaves += depth <= 1 ? 1 : countLeavesAllPromotions(pos, ply + 1, depth - 1, side ^ 1);
    unmakeMove(pos, ply, move.move, side);
  }
  return leaves;
}
