// Move generation, attack queries, exchange evaluation and stored-move validation.
#pragma once

#include <cstdint>

#include "board/board.h"

// Squares a rook (straight) or bishop (diagonal) reaches from each square on an empty board: a slider
// whose lines hold none of the men asked about needs no sliding look-up.
struct LineTable {
  Bitboard squares[64];
};
constexpr LineTable emptyBoardLines(bool diagonal) {
  LineTable table{};
  const int straightSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const int diagonalSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (int sq = 0; sq < 64; sq++) {
    for (int d = 0; d < 4; d++) {
      const int dr = diagonal ? diagonalSteps[d][0] : straightSteps[d][0];
      const int df = diagonal ? diagonalSteps[d][1] : straightSteps[d][1];
      for (int r = sq / 8 + dr, f = sq % 8 + df; r >= 0 && r < 8 && f >= 0 && f < 8; r += dr, f += df) {
        table.squares[sq] |= Bitboard{1} << (8 * r + f);
      }
    }
  }
  return table;
}
inline constexpr LineTable StraightLines = emptyBoardLines(false);
inline constexpr LineTable DiagonalLines = emptyBoardLines(true);

// Generation: append to list (never past MAX_MOVES); ply selects en-passant and castling state.
void generateCaptures(const Position& pos, int ply, std::uint8_t side, MoveList& list);
void generateQuietMoves(const Position& pos, int ply, std::uint8_t side, MoveList& list);
// Empties list and fills it with every pseudo-legal move of side: the captures, then the quiet moves
// (a pawn reaching the last rank promotes to a queen only).
void generateAllMoves(const Position& pos, int ply, std::uint8_t side, MoveList& list);
// Sorts the list's entries by score, highest first (a selection sort: equal scores keep no promised order).
void sortMoveList(MoveList& list);

// Attacks to a square
// 0 when not attacked, else the first attacking kind found (pawn, knight, bishop, rook, queen, king).
int isSquareAttacked(const Position& pos, int sq, std::uint8_t byWhite);
Bitboard attackersOf(const Position& pos, int sq, std::uint8_t ofWhite);
// The attackers of both colours together (the exchange evaluation's starting set).
Bitboard attackersOfBoth(const Position& pos, int sq);
int inCheck(const Position& pos, std::uint8_t side);
// Whether the rule's castling may be played at ply: the right held, the squares between empty (tested
// here, inline: most calls end there), the king's path unattacked; legal as generated, nothing is left to
// test after making it.
bool castlingPathIsSafe(const Position& pos, const CastleRule& rule);
inline bool castlingAllowed(const Position& pos, int ply, const CastleRule& rule) {
  return castlingRightHeld(rule, pos.board, pos.castleLost[ply]) && (pos.occupied & rule.mustBeEmpty) == 0 &&
         castlingPathIsSafe(pos, rule);
}

// Exchange evaluation
std::int32_t staticExchange(const Position& pos, int from, int to, std::uint8_t side);
Bitboard addXrayAttackers(const Position& pos, Bitboard attackers, int sq, int step);

// Stored-move validation: 1 when the remembered move is pseudo-legal here, else 0.
int isStoredMoveValid(const Position& pos, int ply, std::uint8_t side, Move move);
