// Make and unmake: apply and retract moves on the global position, keeping keys, material and rotated boards in step.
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

// The side that made a move just made: the colour of the man it left on its destination.
inline std::uint8_t moverOf(const Position& pos, Move move) { return pos.board[moveTo(move)] > 0 ? White : Black; }
