// tarzo-tool epd: a suite of test positions with their best moves (EPD "bm"/"am"), each searched for a fixed time.
#include "tool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "search/search.h"

namespace {

constexpr int DefaultSecondsPerPosition = 1;
constexpr int MaxSecondsPerPosition = 3600;
// A suite is searched with a table of a size that games under an interface commonly get.
constexpr std::int32_t SuiteTableMegabytes = 16;
constexpr int EpdBoardFields = 4;

struct SuitePosition {
  std::string fen;      // the four board fields, with move counters added
  std::string id;       // the "id" operation, else the line number
  std::vector<std::string> bestMoves;   // "bm" in standard algebraic notation
  std::vector<std::string> avoidMoves;  // "am"
};

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const std::size_t end = text.find(' ', start);
    words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? text.size() : end;
  }
  return words;
}

// The operand of one operation ("bm Qg6 Rxb2;"), without its quotes; empty when the line has none.
std::string operationOperand(const std::string& operations, const std::string& opcode) {
  const std::string key = opcode + " ";
  std::size_t at = 0;
  while ((at = operations.find(key, at)) != std::string::npos) {
    if (at == 0 || operations[at - 1] == ' ' || operations[at - 1] == ';') break;
    at += key.size();
  }
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size();
  const std::size_t end = operations.find(';', start);
  std::string operand = operations.substr(start, end == std::string::npos ? std::string::npos : end - start);
  operand.erase(std::remove(operand.begin(), operand.end(), '"'), operand.end());
  return operand;
}

// One EPD line; false for a blank or comment line and for a line with fewer than four board fields.
bool parseSuiteLine(const std::string& line, int lineNumber, SuitePosition& position) {
  const std::vector<std::string> words = splitWords(line);
  if (words.size() < EpdBoardFields || words[0][0] == '#') return false;
  position.fen = words[0] + " " + words[1] + " " + words[2] + " " + words[3] + " 0 1";
  std::size_t boardEnd = 0;
  for (int field = 0; field < EpdBoardFields; ++field) {
    boardEnd = line.find_first_not_of(' ', boardEnd);
    boardEnd = line.find(' ', boardEnd);
  }
  const std::string operations = boardEnd == std::string::npos ? "" : line.substr(boardEnd + 1);
  position.id = operationOperand(operations, "id");
  if (position.id.empty()) position.id = "line " + std::to_string(lineNumber);
  position.bestMoves = splitWords(operationOperand(operations, "bm"));
  position.avoidMoves = splitWords(operationOperand(operations, "am"));
  return !position.bestMoves.empty() || !position.avoidMoves.empty();
}

// The move an algebraic text names in the global position, as the engine's own move word.
bool lookUpMove(const std::string& text, std::uint8_t side, Move& move) {
  ScoredMove parsed{0, 0};
  if (!parseAlgebraicMove(thePosition, text.c_str(), RootPly, side, parsed)) return false;
  ScoredMove found{0, 0};
  if (findLegalMove(thePosition, RootPly, side, parsed.move, found) != MoveLookup::Legal) return false;
  move = found.move;
  return true;
}

bool namesMove(const std::vector<std::string>& texts, std::uint8_t side, Move move) {
  for (const std::string& text : texts) {
    Move named = 0;
    if (lookUpMove(text, side, named) && named == move) return true;
  }
  return false;
}

// A timed search as a game under an interface would run it, without book or input, on a fresh table.
Move searchForSeconds(std::uint8_t side, int seconds, TTableTrans& table) {
  resetFrontEndFlags();
  bookEntryCount = 0;
  table.clear();
  transTable = &table;
  SearchLimits limits;
  limits.moveTime = seconds * CentisecondsPerSecond;
  limits.ignoreInput = true;
  limits.useBook = false;
  limits.startTime = readClock();
  {
    QuietOutput quiet;
    iterativeDeepening(thePosition, side, limits);
  }
  transTable = nullptr;
  const MoveList& pv = thePosition.pvTable[RootPly];
  return pv.count > 0 ? pv.entries[1].move : 0;
}

}  // namespace

int epdCommand(int argc, char** argv) {
  if (argc < 1 || argc > 2) return usageError("epd takes a file and, if you like, seconds per position");
  int seconds = DefaultSecondsPerPosition;
  if (argc == 2 && !parseWholeNumber(argv[1], 1, MaxSecondsPerPosition, seconds)) {
    return usageError("seconds must be 1 to 3600");
  }
  std::ifstream in(argv[0]);
  if (!in) return usageError("cannot read the suite file");
  std::strcpy(journal.fileName, "/dev/null");

  TTableTrans table(SuiteTableMegabytes);
  if (!table.allocated()) return usageError("no memory for the table");
  int solved = 0;
  int total = 0;
  int lineNumber = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++lineNumber;
    SuitePosition position;
    if (!parseSuiteLine(line, lineNumber, position)) continue;
    std::uint8_t side = White;
    if (!loadPositionArgument(position.fen.c_str(), side)) return 2;
    const Move best = searchForSeconds(side, seconds, table);
    ScoredMove shown{best, 0};
    char text[MOVE_TEXT_SIZE];
    moveToText(shown, text);
    const bool good = (position.bestMoves.empty() || namesMove(position.bestMoves, side, best)) &&
                      !namesMove(position.avoidMoves, side, best);
    ++total;
    if (good) ++solved;
    std::printf("%s %s %s\n", position.id.c_str(), good ? "solved" : "missed", text);
  }
  std::printf("solved %d of %d at %d s a position\n", solved, total, seconds);
  return 0;
}
