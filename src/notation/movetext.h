// Move text: reading a move as a person or an interface types it, and writing moves and lines in coordinates.
#pragma once

#include <cstdint>

#include "board/board.h"

// Text buffers: a move in coordinates ("e2e4", "e7e8n") and its terminator; a variation of such moves.
constexpr int MOVE_SQUARES_LENGTH = 4;  // the two squares; a promotion letter may follow
constexpr int MOVE_TEXT_SIZE = MOVE_SQUARES_LENGTH + 2;  // also holds O-O-O
constexpr int VARIATION_SIZE = 256;

// Move text parsing
bool parseCoordinateMove(Position& pos, const char* text, int ply, std::uint8_t side, ScoredMove& result);
bool parseAlgebraicMove(Position& pos, const char* text, int ply, std::uint8_t side, ScoredMove& result);
// True when the text is shaped as a standard algebraic move as a person types it (Nf3, exd5, R1a3,
// O-O, 0-0-0, e8=Q, with "+" or "#"); false for the coordinate form and every other word.
bool isAlgebraicMoveText(const char* text);

// Why parseAlgebraicMove refused a text. The front end implements the report: one journal line
// ("Illegal move: e9", "Illegal move (ambiguous): Nd2", "Illegal move (unrecognizable): ...").
enum class MoveTextFault { Unrecognizable, NoSuchMove, Ambiguous };
void reportMoveTextFault(MoveTextFault fault, const char* text);

// How Chess960 castling is written from now on: O-O and O-O-O (the console, xboard), or the move's two
// squares, the king taking its own rook (UCI). Standard chess always writes the king's squares (e1g1).
void writeCastlingInWords(bool words);
// Move and variation text. A move is its two squares, with the letter of a knight, bishop or rook it
// promotes to ("e7e8n"); a queen is not named ("e7e8").
void moveToText(const ScoredMove& move, char* text);
// Entries 1..row.count of a principal-variation row; count moves of a line, first move first.
void variationToText(char* text, const MoveList& row);
void variationToText(char* text, const Move* moves, int count);
