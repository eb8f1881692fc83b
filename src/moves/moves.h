// Move generation, attack queries, exchange evaluation, stored-move validation and the legal filter.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "moves/move.h"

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

// Attacks to a square
// 0 when not attacked, else the first attacking kind found (pawn, knight, bishop, rook, queen, king).
int isSquareAttacked(const Position& pos, int sq, std::uint8_t byWhite);
Bitboard attackersOf(const Position& pos, int sq, std::uint8_t ofWhite);
// The attackers of both colours together (the exchange evaluation's starting set).
Bitboard attackersOfBoth(const Position& pos, int sq);
int inCheck(const Position& pos, std::uint8_t side);

// Exchange evaluation
std::int32_t staticExchange(const Position& pos, int from, int to, std::uint8_t side);
Bitboard addXrayAttackers(const Position& pos, Bitboard attackers, int sq, int step);

// Stored-move validation: 1 when the remembered move is pseudo-legal here, else 0.
int isStoredMoveValid(const Position& pos, int ply, std::uint8_t side, Move move);

// Makes the move, tests the mover's king and takes the move back.
bool moveLeavesKingAttacked(Position& pos, int ply, const ScoredMove& move, std::uint8_t side);
// Legal filter: keeps, in order, the moves that do not leave the mover's king attacked.
void filterLegalMoves(MoveList& list, Position& pos, int ply, std::uint8_t side);

// How many moves of line, from its first, can be played one after the other from the position at ply
// with side to move; each is made at its own ply and taken back, so the position is left as it was.
int legalLineLength(Position& pos, int ply, std::uint8_t side, const ScoredMove* line, int count);
// Move look-up for moves given as text: the generated move of side with the squares of wanted, its
// promotion (generated as a queen) made the kind wanted names, a queen when it names none. A move that
// would take a king, or that names a kind but does not promote, is no such move.
enum class MoveLookup { Legal, NoSuchMove, LeavesKingAttacked };
MoveLookup findLegalMove(Position& pos, int ply, std::uint8_t side, Move wanted, ScoredMove& found);

// Perft: legal leaves depth plies below the position (make, skip when the mover's king is attacked, unmake).
// Bulk counts the last ply's legal moves mostly without making them; MakeEach makes every leaf, which
// also walks make and unmake over the whole tree. Both give the same count.
// Uses the move lists of plies ply .. ply + depth - 1, so ply + depth must stay within MAX_PLY.
enum class LeafCount { Bulk, MakeEach };
std::uint64_t countLeafNodes(Position& pos, int ply, int depth, std::uint8_t side, LeafCount how = LeafCount::Bulk);
