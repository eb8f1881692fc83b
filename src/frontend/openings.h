// Varied game starts for self-play and data generation: opening lines, random plies after them, a check that
// the start is still undecided, and the genfens command that prints such starts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/report.h"
#include "makeunmake/makeunmake.h"

// The opening text's lines as move words, headers and move numbers dropped; empty when the file cannot be read.
std::vector<std::vector<std::string>> readOpeningLines(const char* path);
// Plays the line's moves on the game position as far as they are legal.
void playOpeningLine(const std::vector<std::string>& line, std::uint8_t& side);
// The legal moves of the game position for side.
void gameLegalMoves(std::uint8_t side, MoveList& list);
// Plays that many random legal moves on the game position, drawn by any standard random engine; false when
// a position without legal moves came first.
template <class RandomEngine>
bool playRandomPlies(int plies, RandomEngine& random, std::uint8_t& side) {
  MoveList list;
  for (int ply = 0; ply < plies; ply++) {
    gameLegalMoves(side, list);
    if (list.count == 0) return false;
    makeGameMove(thePosition, list.entries[random() % static_cast<unsigned>(list.count)], side);
    side ^= 1;
  }
  return true;
}
// A search of the game position with no output, no input and no clock: to a node count, and with softNodes > 0
// no new iteration past that many.
SearchResult quietSearch(std::uint8_t side, std::int32_t nodes, std::int32_t softNodes = 0);
// The modern search's score of the game position at a small fixed node count (the side to move's view).
std::int32_t quickScore(std::uint8_t side);

// A start is undecided when a quick search scores it within this bound.
constexpr std::int32_t UndecidedScoreBound = 400;
// Whether the quick search scores the game position within that bound.
bool scoresUndecided(std::uint8_t side);
// The random plies played after a book position or opening line: 2 to 4.
int randomPliesAfterBook(std::mt19937_64& random);
// From the start position, the number of random plies is drawn between these.
constexpr int FewestRandomPlies = 8;
constexpr int MostRandomPlies = 9;

// Sets the game position to a varied, legal, undecided start: a FEN drawn from book (when it is not empty)
// or the start position, then FewestRandomPlies..MostRandomPlies random plies (2..4 after a book FEN).
// False when no such start was found in a bounded number of tries.
bool randomStart(const std::vector<std::string>& bookFens, std::mt19937_64& random, std::uint8_t& side);

// "genfens N seed S book FILE|None": N lines "info string genfens FEN" of random starts, the same for a seed.
// Writes a refusal to err and answers false when the arguments or the book cannot be read.
bool runGenfens(const std::vector<std::string>& words, std::FILE* out, std::FILE* err);
