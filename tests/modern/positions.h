// Positions for the evaluation tests: a position with its colours exchanged, and positions of random legal games.
#pragma once

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

// The same game with colours exchanged: ranks mirrored, men's colours, the side to move, the castling
// rights and the en-passant square all swapped.
inline std::string flippedFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, enPassant, rest;
  in >> placement >> side >> castling >> enPassant;
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::istringstream rows(placement);
  for (std::string row; std::getline(rows, row, '/');) ranks.insert(ranks.begin(), row);
  std::string flipped;
  for (const std::string& row : ranks) {
    if (!flipped.empty()) flipped += '/';
    for (char c : row) flipped += std::isupper(c) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
  }
  std::string rights;
  for (char c : std::string("KQkq")) {
    const char swapped = std::isupper(c) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
    if (castling.find(swapped) != std::string::npos) rights += c;
  }
  if (rights.empty()) rights = "-";
  if (enPassant != "-") enPassant[1] = enPassant[1] == '3' ? '6' : '3';
  return flipped + (side == "w" ? " b " : " w ") + rights + " " + enPassant + rest;
}

// Positions of random legal games from the initial position: every phase, odd structures, promotions.
inline std::vector<std::string> randomGamePositions(unsigned seed, int games, int plies) {
  std::vector<std::string> fens;
  std::mt19937 generator(seed);
  for (int game = 0; game < games; game++) {
    std::uint8_t side = White;
    const char* error = "";
    loadFen(thePosition, StartFen, side, &error);
    for (int ply = 0; ply < plies; ply++) {
      MoveList& list = thePosition.moveLists[RootPly];
      generateAllMoves(thePosition, RootPly, side, list);
      filterLegalMoves(list, thePosition, RootPly, side);
      if (list.count == 0 || thePosition.moveCount >= MAX_GAME_MOVES) break;
      makeGameMove(thePosition, list.entries[generator() % static_cast<unsigned>(list.count)], side);
      side ^= 1;
      fens.push_back(fenOf(thePosition, side));
    }
  }
  return fens;
}

