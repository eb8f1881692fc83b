// Shared helpers for the move tests: positions from FEN, move text and the perft data file.
#pragma once

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace moves_test {

// Loads a FEN into the global position; the test fails at once on a refused FEN.
inline std::uint8_t setFen(const std::string& fen) {
  std::uint8_t side = White;
  const char* error = nullptr;
  EXPECT_TRUE(loadFen(thePosition, fen.c_str(), side, &error)) << fen << ": " << (error ? error : "");
  return side;
}

inline std::string squareText(int sq) { return {static_cast<char>('a' + fileOf(sq)), static_cast<char>('8' - rowOf(sq))}; }

inline std::string moveText(Move m) { return squareText(moveFrom(m)) + squareText(moveTo(m)); }

inline std::vector<std::string> listText(const MoveList& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count; i++) texts.push_back(moveText(list.entries[i].move));
  return texts;
}

inline const Move* findMove(const MoveList& list, const std::string& text) {
  for (int i = 0; i < list.count; i++) {
    if (moveText(list.entries[i].move) == text) return &list.entries[i].move;
  }
  return nullptr;
}

// Plays coordinate moves as game moves, from side on; answers the side to move after them. A move that
// is not generated fails the calling test and ends the line there.
template <typename Moves>
std::uint8_t playGameMoves(std::uint8_t side, const Moves& moves) {
  for (const char* text : moves) {
    MoveList list;
    generateAllMoves(thePosition, RootPly, side, list);
    const Move* move = findMove(list, text);
    EXPECT_NE(move, nullptr) << text;
    if (move == nullptr) break;
    makeGameMove(thePosition, ScoredMove{*move, 0}, side);
    side ^= 1;
  }
  return side;
}
inline std::uint8_t playGameMoves(std::uint8_t side, std::initializer_list<const char*> moves) {
  return playGameMoves<std::initializer_list<const char*>>(side, moves);
}

// Sanitized builds run about ten times slower: perft tests stop at smaller counts unless told otherwise.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t DefaultPerftNodeLimit = 1000000;
#else
constexpr std::uint64_t DefaultPerftNodeLimit = 0;  // no limit
#endif
inline std::uint64_t perftNodeLimit() {
  const char* text = std::getenv("TARZO_PERFT_MAX_NODES");
  return text ? std::strtoull(text, nullptr, 10) : DefaultPerftNodeLimit;
}

// One line of the perft data file: "FEN ;D1 n ;D2 n ...".
struct PerftCase {
  std::string fen;
  std::vector<std::uint64_t> counts;  // counts[d - 1] is the count at depth d
};

inline const std::string PerftDataFile = std::string(TARZO_SOURCE_DIR) + "/tests/data/perft-queen-only.epd";

// Every case of the perft data file; a missing or unreadable file fails the calling test with its name.
inline std::vector<PerftCase> readPerftCases(const std::string& file = PerftDataFile) {
  std::vector<PerftCase> cases;
  std::ifstream in(file);
  if (!in) {
    ADD_FAILURE() << "cannot read the perft data file " << file;
    return cases;
  }
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t cut = line.find(';');
    if (cut == std::string::npos) continue;
    PerftCase c;
    c.fen = line.substr(0, cut);
    while (!c.fen.empty() && c.fen.back() == ' ') c.fen.pop_back();
    std::istringstream rest(line.substr(cut));
    std::string mark;
    std::uint64_t count = 0;
    while (rest >> mark >> count) c.counts.push_back(count);
    cases.push_back(c);
  }
  return cases;
}

}  // namespace moves_test
