// Make and unmake: apply and retract moves on the global position, keeping keys, material and rotated boards in step.
#pragma once

#include <cstdint>

#include "board/board.h"

void makeMove(Position& pos, int ply, const ScoredMove& move, std::uint8_t side);
void unmakeMove(Position& pos, int ply, Move move, std::uint8_t side);

// Game level: make at ply 1 and copy ply 2's state down to ply 1.
void makeGameMove(Position& pos, const ScoredMove& move, std::uint8_t side);
// Undoes the last game move and flips sideToMove; false (nothing changed) when the history is empty.
bool takeBackMove(Position& pos);
