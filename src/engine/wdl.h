// The win-draw-loss model: a score and the material on the board turned into per-mille chances for the side to move.
#pragma once

#include <cstdint>

#include "board/board.h"

// Pawns 1, knights and bishops 3, rooks 5, queens 9, both sides together: 78 at the start.
int wdlMaterial(const Position& pos);
