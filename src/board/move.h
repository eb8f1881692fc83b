// The packed move word, scored list entries and fixed-capacity move lists shared by every subsystem.
#pragma once

#include <cstdint>

using Move = std::uint32_t;

// Field layout of a Move, least significant bit first.
constexpr int MoveToShift = 6;
constexpr int MovePieceShift = 12;
constexpr int MoveCapturedShift = 16;
constexpr int MoveCastleShift = 20;
constexpr int MoveEnPassantShift = 21;
constexpr int MovePromotionShift = 22;
constexpr Move SquareFieldMask = 0x3F;
constexpr Move KindFieldMask = 0xF;

inline int moveFrom(Move m) { return static_cast<int>(m & SquareFieldMask); }
inline int moveTo(Move m) { return static_cast<int>((m >> MoveToShift) & SquareFieldMask); }
inline int movePiece(Move m) { return static_cast<int>((m >> MovePieceShift) & KindFieldMask); }
inline int moveCaptured(Move m) { return static_cast<int>((m >> MoveCapturedShift) & KindFieldMask); }
inline bool moveIsCastle(Move m) { return (m >> MoveCastleShift) & 1; }
inline bool moveIsEnPassant(Move m) { return (m >> MoveEnPassantShift) & 1; }
inline int movePromotion(Move m) { return static_cast<int>((m >> MovePromotionShift) & KindFieldMask); }

// Builds a word from its fields; bits 26..31 stay zero so equal moves compare equal as words.
constexpr Move encodeMove(int from, int to, int piece, int captured = 0, bool castle = false,
                          bool enPassant = false, int promotion = 0) {
  return static_cast<Move>(from) | (static_cast<Move>(to) << MoveToShift) |
         (static_cast<Move>(piece) << MovePieceShift) |
         (static_cast<Move>(captured) << MoveCapturedShift) |
         (static_cast<Move>(castle) << MoveCastleShift) |
         (static_cast<Move>(enPassant) << MoveEnPassantShift) |
         (static_cast<Move>(promotion) << MovePromotionShift);
}

// The same move promoting to another kind.
inline Move withPromotion(Move m, int kind) {
  return (m & ~(KindFieldMask << MovePromotionShift)) | (static_cast<Move>(kind) << MovePromotionShift);
}

struct ScoredMove {
  Move move;
  std::int32_t score;
};

// Generated moves hold at most this many entries; generators stop appending when a list is full.
constexpr int MAX_MOVES = 300;

struct MoveList {
  std::int32_t count;   // entries in use
  std::int32_t cursor;  // entry being worked on (-1 before the picker's first step)
  ScoredMove entries[MAX_MOVES];
};

// Values by kind: none, pawn, knight, bishop, rook, queen, king.
constexpr std::int32_t PieceValue[7] = {0, 100, 320, 330, 500, 900, 2000};
