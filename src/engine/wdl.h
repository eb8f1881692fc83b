// The win-draw-loss model: a score and the material on the board turned into per-mille chances for the side to move.
#pragma once

#include <cstdint>

#include "board/board.h"

// Per mille for the side to move; the three always sum to 1000.
struct WinDrawLoss {
  int win = 0;
  int draw = 0;
  int loss = 0;
};

// Pawns 1, knights and bishops 3, rooks 5, queens 9, both sides together: 78 at the start.
int wdlMaterial(const Position& pos);

// The chances at a reported score (centipawns or mate) with this much material on the board. Under a mate
// score the side that mates wins outright.
WinDrawLoss winDrawLoss(std::int32_t score, int material);

// The two curves' parameters at a material: the score where the win chance is one half, and the score span
// that multiplies the odds by e.
double wdlWinScore(int material);
double wdlWinSpread(int material);
