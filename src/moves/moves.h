// Move generation, attack queries, exchange evaluation, stored-move validation and the legal filter.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "moves/move.h"

// Generation: append to list (never past MAX_MOVES); ply selects en-passant and castling state.
void generateCaptures(const Position& pos, int ply, std::uint8_t side, MoveList& list);
void generateQuietMoves(const Position& pos, int ply, std::uint8_t side, MoveList& list);

// Attacks to a square
// 0 when not attacked, else the first attacking kind found (pawn, knight, bishop, rook, queen, king).
int isSquareAttacked(const Position& pos, int sq, std::uint8_t byWhite);
Bitboard attackersOf(const Position& pos, int sq, std::uint8_t ofWhite);
int inCheck(const Position& pos, std::uint8_t side);

// Exchange evaluation
std::int32_t staticExchange(const Position& pos, int from, int to, std::uint8_t side);
Bitboard addXrayAttackers(const Position& pos, Bitboard attackers, int sq, int step);

// Stored-move validation: 1 when the remembered move is pseudo-legal here, else 0.
int isStoredMoveValid(const Position& pos, int ply, std::uint8_t side, Move move);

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
// Uses the move lists of plies ply .. ply + depth - 1, so ply + depth must stay within MAX_PLY.
std::uint64_t countLeafNodes(Position& pos, int ply, int depth, std::uint8_t side);
