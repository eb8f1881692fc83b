// Static exchange evaluation of a capture sequence on one square, with x-ray attackers.
#include "moves/moves.h"

namespace {

// Index in Position::rays of each step from -9 to 9, found at step + 9; -1 for a step that is no line.
struct RayIndexTable {
  int byStep[19];
};
constexpr RayIndexTable buildRayIndexes() {
  RayIndexTable table{};
  for (int& index : table.byStep) index = -1;
  for (int d = 0; d < 8; ++d) table.byStep[RaySteps[d] + 9] = d;
  return table;
}
constexpr RayIndexTable RayIndexes = buildRayIndexes();

int rayIndex(int step) { return step >= -9 && step <= 9 ? RayIndexes.byStep[step + 9] : -1; }

int kindOn(const Position& pos, int sq) {
  const int code = pos.board[sq];
  return code < 0 ? -code : code;
}

// The cheapest attacker of the side, pawns first and the king last; empty when the side has none.
Bitboard cheapestAttacker(const Position& pos, Bitboard attackers, std::uint8_t side) {
  for (int kind = Pawn; kind <= King; ++kind) {
    const Bitboard set = attackers & pos.manSets[manSetIndex(kind, side)];
    if (set) return set;
  }
  return 0;
}

}  // namespace

Bitboard addXrayAttackers(const Position& pos, Bitboard attackers, int sq, int step) {
  const int forward = rayIndex(step);
  if (forward < 0) return attackers;
  const bool straight = step == 1 || step == -1 || step == 8 || step == -8;
  // The men on the ray that leads away from the target, behind sq; the first of them is the nearest
  // to sq, the lowest square when the ray runs to higher numbers (step < 0) and the highest otherwise.
  const Bitboard menBehind = pos.rays[rayIndex(-step)][sq] & pos.occupied;
  if (!menBehind) return attackers;
  const int behind = step < 0 ? __builtin_ctzll(menBehind) : highestSquare(menBehind);
  const int kind = kindOn(pos, behind);
  const bool slidesThisWay = kind == Queen || kind == (straight ? Rook : Bishop);
  return slidesThisWay ? attackers | SquareMask[behind] : attackers;
}

std::int32_t staticExchange(const Position& pos, int from, int to, std::uint8_t side) {
  std::int32_t value = PieceValue[kindOn(pos, to)];
  int victim = kindOn(pos, from);  // the man standing on the target, next to be taken
  std::int32_t sign = 1;
  std::uint8_t toMove = side ? Black : White;

  Bitboard attackers = attackersOfBoth(pos, to) & ~SquareMask[from];
  if (pos.direction[from][to] != 0) attackers = addXrayAttackers(pos, attackers, from, pos.direction[from][to]);

  // Every possible recapture is counted: neither side may stand pat.
  while (attackers) {
    sign = -sign;
    const Bitboard cheapest = cheapestAttacker(pos, attackers, toMove);
    if (!cheapest) break;
    const int sq = findBit(cheapest);
    value += sign * PieceValue[victim];
    victim = kindOn(pos, sq);
    toMove = toMove ? Black : White;
    attackers &= ~SquareMask[sq];
    if (pos.direction[sq][to] != 0) attackers = addXrayAttackers(pos, attackers, sq, pos.direction[sq][to]);
  }
  return value;
}
