// Shared set-up for the search tests: positions from FEN, the engine flags and search limits, legal moves.
#pragma once

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "frontend/frontend_fixture.h"
#include "book/book.h"
#include "frontend/frontend.h"
#include "frontend/inputreader.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "search/search.h"

namespace search_test {

constexpr std::int32_t UnlimitedBudget = 1000000;

// The classic budget: a thirtieth of the clock in whole seconds, at least 1; a fixed move time less its
// margin. Checked on the time manager alone and through a whole search.
struct BudgetCase {
  std::int32_t clock;
  std::int32_t moveTime;
  std::int32_t budget;
};
// What a failure names of the case, rather than its bytes.
inline void PrintTo(const BudgetCase& c, std::ostream* out) {
  *out << "clock " << c.clock << ", move time " << c.moveTime << ", budget " << c.budget;
}
inline const BudgetCase ClassicBudgetCases[] = {{30000, 0, 1000}, {5999, 0, 100},    {3000, 0, 100},
                                                {2999, 0, 1},     {0, 0, 1},         {30000, 300, 260},
                                                {30000, 200, 170}, {30000, 12, 1},   {30000, 2, 1}};

using frontend_test::readJournal;

// Whole-text match where '#' stands for one digit, '@' for a number (optional minus sign and one or
// more digits) and '?' for any one character; everything else must be equal.
inline bool matchesPattern(const std::string& text, const std::string& pattern) {
  std::size_t t = 0;
  for (const char p : pattern) {
    if (p == '@') {
      if (t < text.size() && text[t] == '-') ++t;
      const std::size_t digitsStart = t;
      while (t < text.size() && std::isdigit(static_cast<unsigned char>(text[t]))) ++t;
      if (t == digitsStart) return false;
    } else if (p == '#') {
      if (t >= text.size() || !std::isdigit(static_cast<unsigned char>(text[t]))) return false;
      ++t;
    } else {
      if (t >= text.size() || (p != '?' && text[t] != p)) return false;
      ++t;
    }
  }
  return t == text.size();
}

inline long countOccurrences(const std::string& text, const std::string& piece) {
  long count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

// The lines of a text, each with its newline.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

// Puts the read end of a fresh pipe on descriptor 0 and forgets any buffered input. Returns the
// pipe's write end, or -1; savedStdin receives a copy of the old descriptor 0 for restoreStdin.
inline int redirectStdinToPipe(int& savedStdin) {
  savedStdin = dup(0);
  int fds[2];
  if (savedStdin < 0 || pipe(fds) != 0) return -1;
  if (dup2(fds[0], 0) != 0) return -1;
  close(fds[0]);
  resetInputBuffer();
  return fds[1];
}

// Closes the pipe's write end (when still open) and puts the old standard input back.
inline void restoreStdin(int savedStdin, int& writeEnd) {
  if (writeEnd >= 0) close(writeEnd);
  writeEnd = -1;
  dup2(savedStdin, 0);
  close(savedStdin);
  resetInputBuffer();
}

// Every test starts from console play with a fresh journal, no table, no book and no input poll,
// and leaves the flags, limits and position as the other tests expect them.
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedBookEntryCount = openingBook.entryCount;
    openingBook.entryCount = 0;
    restoreDefaults();
    limits.ignoreInput = true;
    limits.bookProbe = bookChooseMove;  // the book may answer, as in a game (it holds nothing unless a test fills it)
    // Interior searches called directly read the record of the search under way.
    searchLimits = limits;
    searchClock.budget = UnlimitedBudget;  // interior searches called directly must not time out
    searchClock.thinkStart = readClock();
    std::remove("Tarzo.log");
  }

  void TearDown() override {
    delete table;
    table = nullptr;
    openingBook.entryCount = savedBookEntryCount;
    restoreDefaults();
    resetPosition(thePosition);
    setupPosition(thePosition);
  }

  // The flags and limits as a new engine has them.
  static void restoreDefaults() {
    resetFrontEnd();
    searchLimits = SearchLimits{};
    transTable = nullptr;
    resetSearchProgress();
    resetSearchStatistics();
    // The reports go to the session, as in a game: the tests read its lines.
    searchListener = &sessionListener();
  }

  // A whole search of the loaded position under the test's limits, asked for now.
  std::int32_t search() {
    limits.startTime = readClock();
    return iterativeDeepening(thePosition, side, limits);
  }

  void load(const char* fen) {
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, fen, side, &error)) << fen << ": " << error;
  }

  void useTable() {
    table = new TTableTrans(1);
    transTable = table;
  }

  // The legal moves of the side to move, from a list of its own (the search's lists stay untouched).
  MoveList legalMoves() {
    MoveList list{};
    generateAllMoves(thePosition, RootPly, side, list);
    filterLegalMoves(list, thePosition, RootPly, side);
    return list;
  }

  bool isLegal(Move move) {
    const MoveList list = legalMoves();
    for (int i = 0; i < list.count; ++i) {
      if (list.entries[i].move == move) return true;
    }
    return false;
  }

  // The legal move with these squares, as the generator builds it; 0 when there is none.
  Move findMove(const char* text) {
    const int from = ('8' - text[1]) * 8 + (text[0] - 'a');
    const int to = ('8' - text[3]) * 8 + (text[2] - 'a');
    const MoveList list = legalMoves();
    for (int i = 0; i < list.count; ++i) {
      if (moveFrom(list.entries[i].move) == from && moveTo(list.entries[i].move) == to) return list.entries[i].move;
    }
    return 0;
  }

  std::string moveText(Move move) {
    char text[MOVE_TEXT_SIZE];
    moveToText(ScoredMove{move, 0}, text);
    return text;
  }

  std::uint8_t side = White;
  SearchLimits limits;  // the poll never reads input unless a test asks for it
  TTableTrans* table = nullptr;
  std::int32_t savedBookEntryCount = 0;
};

}  // namespace search_test
