// tarzo-tool epd: a test suite of positions with their best moves (EPD "bm"), searched with either search and scored.
#include "tool.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "search/search.h"

namespace {

constexpr int MaxMilliseconds = 3600000;
constexpr int MillisecondsPerCentisecond = 10;

struct SuiteLine {
  std::string fen;
  std::vector<std::string> bestMoves;
  std::string id;
};

// "FEN4 bm M1 [M2 ...]; id "X";" with the four position fields of a FEN; false when it is not one.
bool parseSuiteLine(const std::string& line, SuiteLine& out) {
  const std::size_t bm = line.find(" bm ");
  if (bm == std::string::npos) return false;
  out.fen = line.substr(0, bm) + " 0 1";
  const std::size_t end = line.find(';', bm);
  std::istringstream moves(line.substr(bm + 4, end == std::string::npos ? std::string::npos : end - bm - 4));
  out.bestMoves.clear();
  for (std::string move; moves >> move;) out.bestMoves.push_back(move);
  const std::size_t id = line.find("id \"");
  out.id = id == std::string::npos ? "" : line.substr(id + 4, line.find('"', id + 4) - id - 4);
  return !out.bestMoves.empty();
}

// The legal move the standard algebraic text names in the global position, or 0.
Move legalMoveOf(const std::string& text, std::uint8_t side) {
  ScoredMove parsed{0, 0};
  ScoredMove found{0, 0};
  if (!parseAlgebraicMove(thePosition, text.c_str(), RootPly, side, parsed)) return 0;
  return findLegalMove(thePosition, RootPly, side, parsed.move, found) == MoveLookup::Legal ? found.move : 0;
}

// Searches the global position for side with a fixed time or depth; the best move is in row 1.
void searchPosition(std::uint8_t side, int milliseconds, int depth) {
  resetFrontEndFlags();
  bookEntryCount = 0;
  SearchLimits limits;
  limits.ignoreInput = true;
  limits.useBook = false;
  limits.timeRule = TimeRule::Managed;
  if (milliseconds > 0) {
    limits.moveTime = milliseconds / MillisecondsPerCentisecond;
  } else {
    limits.depth = depth;
    limits.ignoreBudget = true;
  }
  limits.startTime = readClock();
  QuietOutput quiet;
  runChosenSearch(thePosition, side, limits);
}

}  // namespace

int epdCommand(int argc, char** argv) {
  bool modern = false;
  int milliseconds = 0;
  int depth = 0;
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--search") == 0 && i + 1 < argc) {
      if (!chooseSearch(argv[++i])) return usageError("--search takes classic or modern");
      modern = std::strcmp(chosenSearchName(), "Modern") == 0;
    } else if (std::strcmp(argv[i], "--ms") == 0 && i + 1 < argc) {
      if (!parseWholeNumber(argv[++i], 1, MaxMilliseconds, milliseconds)) return usageError("--ms takes 1 to 3600000");
    } else if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc) {
      if (!parseWholeNumber(argv[++i], 1, MAX_PLY, depth)) return usageError("--depth takes 1 to 59");
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return usageError("epd takes one file");
    }
  }
  if (path == nullptr || (milliseconds == 0) == (depth == 0)) return usageError("epd takes a file and --ms or --depth");
  std::ifstream file(path);
  if (!file) return usageError("cannot read the suite file");
  std::strcpy(journal.fileName, "/dev/null");
  TTableTrans table(DefaultTableMegabytes);
  transTable = &table;

  int positions = 0;
  int solved = 0;
  int faults = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.empty()) continue;
    SuiteLine entry;
    std::uint8_t side = White;
    const char* error = "";
    if (!parseSuiteLine(line, entry) || !loadFen(thePosition, entry.fen.c_str(), side, &error)) {
      std::printf("bad line: %s\n", line.c_str());
      ++faults;
      continue;
    }
    std::vector<Move> wanted;
    for (const std::string& text : entry.bestMoves) {
      const Move move = legalMoveOf(text, side);
      if (move == 0) {
        std::printf("%s: best move %s is no legal move\n", entry.id.c_str(), text.c_str());
        ++faults;
      }
      wanted.push_back(move);
    }
    ++positions;
    table.clear();
    clearModernSearch();
    searchPosition(side, milliseconds, depth);
    const Move played = thePosition.pvTable[RootPly].entries[1].move;
    bool found = false;
    for (const Move move : wanted) found = found || (move != 0 && move == played);
    solved += found ? 1 : 0;
    char text[MOVE_TEXT_SIZE];
    moveToText(thePosition.pvTable[RootPly].entries[1], text);
    std::printf("%s %s %s\n", entry.id.c_str(), found ? "solved" : "missed", text);
  }
  transTable = nullptr;
  std::printf("%s search: %d of %d positions solved, %d faults\n", modern ? "modern" : "classic", solved, positions,
              faults);
  return faults == 0 ? 0 : 1;
}
