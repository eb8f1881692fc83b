// Set updates shared by make and unmake: one square in or out of the occupied set and its three rotations.
#pragma once

#include "board/board.h"
#include "moves/moves.h"

inline Bitboard bitOf(unsigned sq) { return Bitboard{1} << sq; }

// The occupied set in its four orientations, worked on as a local copy and stored back once per move.
struct OccupancySets {
  Bitboard plain;
  Bitboard r90;
  Bitboard a1h8;
  Bitboard a8h1;
};

// Each square's own bit in the four orientations.
struct SquareOccupancyTable {
  OccupancySets sets[64];
};
extern const SquareOccupancyTable SquareOccupancy;

inline OccupancySets loadOccupancy(const Position& pos) {
  return OccupancySets{pos.occupied, pos.occupiedR90, pos.occupiedA1H8, pos.occupiedA8H1};
}

inline void storeOccupancy(Position& pos, const OccupancySets& sets) {
  pos.occupied = sets.plain;
  pos.occupiedR90 = sets.r90;
  pos.occupiedA1H8 = sets.a1h8;
  pos.occupiedA8H1 = sets.a8h1;
  pos.emptySquares = ~sets.plain;
}

inline void addSquare(OccupancySets& sets, unsigned sq) {
  const OccupancySets& bit = SquareOccupancy.sets[sq];
  sets.plain |= bit.plain;
  sets.r90 |= bit.r90;
  sets.a1h8 |= bit.a1h8;
  sets.a8h1 |= bit.a8h1;
}

inline void removeSquare(OccupancySets& sets, unsigned sq) {
  const OccupancySets& bit = SquareOccupancy.sets[sq];
  sets.plain &= ~bit.plain;
  sets.r90 &= ~bit.r90;
  sets.a1h8 &= ~bit.a1h8;
  sets.a8h1 &= ~bit.a8h1;
}

// Removes from and adds to; for an ordinary capture to was occupied and stays so.
inline void moveSquare(OccupancySets& sets, unsigned from, unsigned to) {
  removeSquare(sets, from);
  addSquare(sets, to);
}

// Castling as make and unmake both recognise it: the king's two-square step from its home square.
struct CastleRookPath {
  int from;
  int to;
};
// The move word's square and kind fields are compared at once: one test, almost never true, instead of
// a test per field. The two arrival squares differ only in bit 2, which the test sets in both.
template <std::uint8_t MoverIsWhite>
inline bool isCastlingStep(Move move) {
  constexpr Move Fields = SquareFieldMask | (SquareFieldMask << MoveToShift) | (KindFieldMask << MovePieceShift);
  constexpr Move EitherArrival = Move{4} << MoveToShift;
  constexpr Move ShortCastling = MoverIsWhite ? encodeMove(60, 62, King) : encodeMove(4, 6, King);
  static_assert((MoverIsWhite ? encodeMove(60, 58, King) : encodeMove(4, 2, King)) == (ShortCastling & ~EitherArrival),
                "the long castling's king arrives on the short one's square less bit 2");
  return ((move & Fields) | EitherArrival) == ShortCastling;
}
// The castling rook's move between two squares (make goes from home, unmake back to it).
template <std::uint8_t MoverIsWhite>
inline void moveCastleRook(Position& pos, OccupancySets& occupancy, std::uint64_t& key, int from, int to) {
  constexpr int rookSet = MoverIsWhite ? WhiteRooks : BlackRooks;
  const Bitboard rookMask = bitOf(from) | bitOf(to);
  moveSquare(occupancy, from, to);
  piecesOf(pos, MoverIsWhite) ^= rookMask;
  pos.manSets[rookSet] ^= rookMask;
  pos.board[to] = static_cast<std::int8_t>(MoverIsWhite ? Rook : -Rook);
  pos.board[from] = 0;
  key ^= ZobristKeys[rookSet][from] ^ ZobristKeys[rookSet][to];
}

// Rook squares of the castling whose king arrives on a square, read from the castling table once, at
// compile time: h1->f1, a1->d1, h8->f8, a8->d8.
struct CastleRookPathTable {
  CastleRookPath byKingTo[64];
};
constexpr CastleRookPathTable buildCastleRookPaths() {
  CastleRookPathTable table{};
  for (const auto& rules : CastleRules) {
    for (const CastleRule& rule : rules) table.byKingTo[rule.kingTo] = CastleRookPath{rule.rookHome, rule.rookTo};
  }
  return table;
}
inline constexpr CastleRookPathTable CastleRookPaths = buildCastleRookPaths();

inline CastleRookPath castleRookPath(int kingTo) { return CastleRookPaths.byKingTo[kingTo]; }
