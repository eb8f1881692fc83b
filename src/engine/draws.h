// Draws by rule, which both searches and the game driver share: repetition, fifty moves and insufficient material.
#pragma once

#include <cstdint>

#include "board/board.h"

// In the tree: the position repeats one since the last irreversible move, or the fifty moves are up, or
// nobody can mate.
bool isDrawInTree(const Position& pos, std::uint8_t side);
enum DrawState : std::int32_t { NoDraw = 0, DrawByRepetition = 1, DrawByMaterial = 2, DrawByFiftyMoves = 5 };
// The game's claim, by the rules of chess; it tries captures en passant at the root ply and takes them back.
std::int32_t gameDrawState(Position& pos, std::uint8_t side);
