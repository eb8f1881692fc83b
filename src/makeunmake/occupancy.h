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

// Castling as make and unmake both recognise it: the word's castle flag, or the king's two-square step
// from its standard home square whether or not the word carries the flag.
// The move word's square and kind fields are compared at once: one test, almost never true, instead of
// a test per field. The two arrival squares differ only in bit 2, which the test sets in both.
template <std::uint8_t MoverIsWhite>
inline bool isCastling(Move move) {
  constexpr Move Fields = SquareFieldMask | (SquareFieldMask << MoveToShift) | (KindFieldMask << MovePieceShift);
  constexpr Move EitherArrival = Move{4} << MoveToShift;
  constexpr Move ShortCastling = MoverIsWhite ? encodeMove(60, 62, King) : encodeMove(4, 6, King);
  static_assert((MoverIsWhite ? encodeMove(60, 58, King) : encodeMove(4, 2, King)) == (ShortCastling & ~EitherArrival),
                "the long castling's king arrives on the short one's square less bit 2");
  return moveIsCastle(move) || ((move & Fields) | EitherArrival) == ShortCastling;
}
// King and rook of a castling from their squares to theirs (make goes from home, unmake back to it). Both
// leave before either arrives: in Chess960 one may land where the other stood, or the king stay put.
template <std::uint8_t MoverIsWhite>
inline void moveCastlingMen(Position& pos, int kingFrom, int kingTo, int rookFrom, int rookTo) {
  constexpr int kingSet = MoverIsWhite ? WhiteKings : BlackKings;
  constexpr int rookSet = MoverIsWhite ? WhiteRooks : BlackRooks;
  constexpr int sign = MoverIsWhite ? 1 : -1;
  const Bitboard leaving = bitOf(kingFrom) | bitOf(rookFrom);
  const Bitboard arriving = bitOf(kingTo) | bitOf(rookTo);
  OccupancySets occupancy = loadOccupancy(pos);
  removeSquare(occupancy, kingFrom);
  removeSquare(occupancy, rookFrom);
  addSquare(occupancy, kingTo);
  addSquare(occupancy, rookTo);
  storeOccupancy(pos, occupancy);
  Bitboard& own = piecesOf(pos, MoverIsWhite);
  own = (own & ~leaving) | arriving;
  pos.manSets[kingSet] = (pos.manSets[kingSet] & ~bitOf(kingFrom)) | bitOf(kingTo);
  pos.manSets[rookSet] = (pos.manSets[rookSet] & ~bitOf(rookFrom)) | bitOf(rookTo);
  pos.board[kingFrom] = 0;
  pos.board[rookFrom] = 0;
  pos.board[kingTo] = static_cast<std::int8_t>(sign * King);
  pos.board[rookTo] = static_cast<std::int8_t>(sign * Rook);
  pos.hashKey ^= ZobristKeys[kingSet][kingFrom] ^ ZobristKeys[kingSet][kingTo] ^ ZobristKeys[rookSet][rookFrom] ^
                 ZobristKeys[rookSet][rookTo];
  kingSquareOf(pos, MoverIsWhite) = kingTo;
}
