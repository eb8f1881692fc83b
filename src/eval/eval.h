// Static evaluation: material, square tables, pawn structure, rooks and king safety, from White's point of view.
#pragma once

#include <cstdint>

#include "board/board.h"

// Adds 1 to nodeCount on every call.
std::int32_t evaluate(const Position& pos);
