// Set updates shared by make and unmake: one square in or out of the occupied set and its three rotations.
#pragma once

#include "board/board.h"

inline Bitboard bitOf(int sq) { return Bitboard{1} << sq; }

inline void addToOccupancy(Position& pos, int sq) {
  pos.occupied |= bitOf(sq);
  pos.occupiedR90 |= bitOf(rotR90Bit[sq]);
  pos.occupiedA1H8 |= bitOf(rotA1H8Bit[sq]);
  pos.occupiedA8H1 |= bitOf(rotA8H1Bit[sq]);
}

inline void removeFromOccupancy(Position& pos, int sq) {
  pos.occupied &= ~bitOf(sq);
  pos.occupiedR90 &= ~bitOf(rotR90Bit[sq]);
  pos.occupiedA1H8 &= ~bitOf(rotA1H8Bit[sq]);
  pos.occupiedA8H1 &= ~bitOf(rotA8H1Bit[sq]);
}

// Removes from and adds to; for an ordinary capture to was occupied and stays so.
inline void moveInOccupancy(Position& pos, int from, int to) {
  removeFromOccupancy(pos, from);
  addToOccupancy(pos, to);
}

// Castling as make and unmake both recognise it: the king's two-square step from its home square.
struct CastleRookPath {
  int from;
  int to;
};
inline bool isCastlingStep(std::uint8_t white, int from, int to) {
  return white ? (from == 60 && (to == 62 || to == 58)) : (from == 4 && (to == 6 || to == 2));
}
// The castling rook's move between two squares (make goes from home, unmake back to it).
inline void moveCastleRook(Position& pos, std::uint8_t white, int from, int to) {
  const int rookSet = white ? WhiteRooks : BlackRooks;
  const Bitboard rookMask = bitOf(from) | bitOf(to);
  moveInOccupancy(pos, from, to);
  piecesOf(pos, white) ^= rookMask;
  pos.manSets[rookSet] ^= rookMask;
  pos.board[to] = static_cast<std::int8_t>(white ? Rook : -Rook);
  pos.board[from] = 0;
  pos.hashKey ^= ZobristKeys[rookSet][from] ^ ZobristKeys[rookSet][to];
}

// Rook squares of the castling whose king arrives on kingTo: h1->f1, a1->d1, h8->f8, a8->d8.
inline CastleRookPath castleRookPath(int kingTo) {
  return kingTo == 62 ? CastleRookPath{63, 61}
       : kingTo == 58 ? CastleRookPath{56, 59}
       : kingTo == 6  ? CastleRookPath{7, 5}
                      : CastleRookPath{0, 3};
}
