// Move generation with every promotion, and the threshold exchange test, for the modern search.
#pragma once

#include <cstdint>

#include "board/board.h"

// Captures and every promotion (the four kinds, queen first); pseudo-legal.
void generateNoisyMoves(const Position& pos, int ply, std::uint8_t side, MoveList& list);
// Moves that neither capture nor promote; pseudo-legal.
void generateQuietOnly(const Position& pos, int ply, std::uint8_t side, MoveList& list);
// Both, noisy first: unlike the classic generateAllMoves (moves/moves.h), every promotion kind.
void generateAllMovesEveryPromotion(const Position& pos, int ply, std::uint8_t side, MoveList& list);

inline bool isNoisy(Move move) { return moveCaptured(move) != NoKind || movePromotion(move) != NoKind; }

// Legal leaves depth plies below the position, every promotion counted (the published perft counts).
// Uses the position's plies ply .. ply + depth; the position is left as it was.
std::uint64_t countLeavesAllPromotions(Position& pos, int ply, int depth, std::uint8_t side);

// Whether the exchange the move starts on its destination wins at least threshold centipawns for the
// mover, both sides taking back with their cheapest man and either side free to stop.
bool exchangeAtLeast(const Position& pos, Move move, std::int32_t threshold);
