// Make and unmake on the global position (keys, material and rotated boards in step), and what is built on them: legality, look-up, line prefixes, perft.
#pragma once

#include <cstdint>

#include "board/board.h"

void makeMove(Position& pos, int ply, const ScoredMove& move, std::uint8_t side);
void unmakeMove(Position& pos, int ply, Move move, std::uint8_t side);

// Game level: make at ply 1 and copy ply 2's state down to ply 1; the state before the move goes into
// the game record, so that any number of take-backs stays exact.
void makeGameMove(Position& pos, const ScoredMove& move, std::uint8_t side);
// Undoes the last game move and answers in mover the side that made it, which is to move again; false
// (nothing changed) when the history is empty.
bool takeBackMove(Position& pos, std::uint8_t& mover);

// The side that made a move just made: the colour of the man it left on its destination, or for a
// castling (whose word may name the rook's home, empty since) the home rank it was made on.
inline std::uint8_t moverOf(const Position& pos, Move move) {
  if (moveIsCastle(move)) return rowOf(moveFrom(move)) == rowOf(mirrorSquare(0)) ? White : Black;
  return pos.board[moveTo(move)] > 0 ? White : Black;
}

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
