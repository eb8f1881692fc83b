// tarzo-tool epd: a test suite of positions with their best moves (EPD "bm", "am"), searched with either search and scored, or listed in coordinates.
#include "tool.h"

#include <algorithm>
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

namespace {

constexpr int MaxMilliseconds = 3600000;
constexpr int MillisecondsPerCentisecond = 10;
constexpr int EpdBoardFields = 4;

struct SuiteLine {
  std::string fen;                      // the four board fields, with move counters added
  std::vector<std::string> bestMoves;   // "bm", in standard algebraic notation
  std::vector<std::string> avoidMoves;  // "am": a move the search must not play
  std::string id;                       // "id", else the line number
};

std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The operand of one operation ("bm Qg6 Rxb2;"), without quotes; empty when the operations have none.
std::string operandOf(const std::string& operations, const std::string& opcode) {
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

// "FEN4 bm M1 [M2 ...]; am M; id "X";": the four board fields of a FEN and its operations; false when the
// line has fewer fields or neither a best move nor a move to avoid.
bool parseSuiteLine(const std::string& line, int lineNumber, SuiteLine& out) {
  const std::vector<std::string> words = wordsOf(line);
  if (words.size() < EpdBoardFields) return false;
  out.fen = words[0] + " " + words[1] + " " + words[2] + " " + words[3] + " 0 1";
  std::size_t boardEnd = 0;
  for (int field = 0; field < EpdBoardFields; ++field) boardEnd = line.find(' ', line.find_first_not_of(' ', boardEnd));
  const std::string operations = boardEnd == std::string::npos ? "" : line.substr(boardEnd + 1);
  out.bestMoves = wordsOf(operandOf(operations, "bm"));
  out.avoidMoves = wordsOf(operandOf(operations, "am"));
  out.id = operandOf(operations, "id");
  if (out.id.empty()) out.id = "line " + std::to_string(lineNumber);
  return !out.bestMoves.empty() || !out.avoidMoves.empty();
}

// The legal move the standard algebraic text names in the global position, or 0.
Move legalMoveOf(const std::string& text, std::uint8_t side) {
  ScoredMove parsed{0, 0};
  ScoredMove found{0, 0};
  if (!parseAlgebraicMove(thePosition, text.c_str(), RootPly, side, parsed)) return 0;
  return findLegalMove(thePosition, RootPly, side, parsed.move, found) == MoveLookup::Legal ? found.move : 0;
}

// The moves the texts name; a text that names no legal move is reported and counted as a fault.
std::vector<Move> movesNamed(const SuiteLine& entry, const std::vector<std::string>& texts, std::uint8_t side,
                             int& faults) {
  std::vector<Move> moves;
  for (const std::string& text : texts) {
    const Move move = legalMoveOf(text, side);
    if (move == 0) {
      std::printf("%s: move %s is no legal move\n", entry.id.c_str(), text.c_str());
      ++faults;
    }
    moves.push_back(move);
  }
  return moves;
}

bool isAmong(Move move, const std::vector<Move>& moves) {
  return move != 0 && std::find(moves.begin(), moves.end(), move) != moves.end();
}

// Searches the global position for side with a fixed time or depth; the best move is in row 1.
// The move the search plays; a suite needs no thinking lines, so its listener shows nothing.
Move searchPosition(std::uint8_t side, int milliseconds, int depth) {
  resetFrontEnd();
  unloadBook();
  SearchLimits limits;
  limits.ignoreInput = true;
  limits.timeRule = TimeRule::Managed;
  if (milliseconds > 0) {
    limits.moveTime = milliseconds / MillisecondsPerCentisecond;
  } else {
    limits.depth = depth;
    limits.ignoreBudget = true;
  }
  limits.startTime = readClock();
  QuietOutput quiet;
  SearchListener silent;
  return runChosenSearch(thePosition, side, limits, silent).best;
}

std::string coordinatesOf(const std::vector<Move>& moves) {
  char text[VARIATION_SIZE];
  variationToText(text, moves.data(), static_cast<int>(moves.size()));
  std::string line(text);
  if (!line.empty()) line.pop_back();  // the blank a variation's text ends with
  return line;
}

// One line a position for programs that drive other engines through a suite: the moves in coordinates.
void printListed(const SuiteLine& entry, const std::vector<Move>& best, const std::vector<Move>& avoid) {
  std::printf("%s\t%s\tbm %s\tam %s\n", entry.id.c_str(), entry.fen.c_str(), coordinatesOf(best).c_str(),
              coordinatesOf(avoid).c_str());
}

}  // namespace

int epdCommand(int argc, char** argv) {
  bool modern = false;
  bool list = false;
  int milliseconds = 0;
  int depth = 0;
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--search") == 0 && i + 1 < argc) {
      if (!chooseSearch(argv[++i])) return usageError("--search takes classic or modern");
      modern = std::strcmp(chosenSearchName(), "Modern") == 0;
    } else if (std::strcmp(argv[i], "--eval") == 0 && i + 1 < argc) {
      if (!chooseModernEval(argv[++i])) return usageError("--eval takes tuned, network or classic");
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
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
  if (path == nullptr || (!list && (milliseconds == 0) == (depth == 0))) {
    return usageError("epd takes a file and --ms, --depth or --list");
  }
  std::ifstream file(path);
  if (!file) return usageError("cannot read the suite file");
  std::strcpy(journal.fileName, "/dev/null");
  const OwnSearchTables tables(DefaultTableMegabytes);

  int positions = 0;
  int solved = 0;
  int faults = 0;
  int lineNumber = 0;
  for (std::string line; std::getline(file, line);) {
    ++lineNumber;
    if (line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] == '#') continue;
    SuiteLine entry;
    std::uint8_t side = White;
    const char* error = "";
    if (!parseSuiteLine(line, lineNumber, entry) || !loadFen(thePosition, entry.fen.c_str(), side, &error)) {
      std::printf("bad line: %s\n", line.c_str());
      ++faults;
      continue;
    }
    const std::vector<Move> best = movesNamed(entry, entry.bestMoves, side, faults);
    const std::vector<Move> avoid = movesNamed(entry, entry.avoidMoves, side, faults);
    ++positions;
    if (list) {
      printListed(entry, best, avoid);
      continue;
    }
    clearSearchTables();
    const Move played = searchPosition(side, milliseconds, depth);
    const bool found = (best.empty() || isAmong(played, best)) && !isAmong(played, avoid);
    solved += found ? 1 : 0;
    char text[MOVE_TEXT_SIZE];
    moveToText(ScoredMove{played, 0}, text);
    std::printf("%s %s %s\n", entry.id.c_str(), found ? "solved" : "missed", text);
  }
  if (list) return faults == 0 ? 0 : 1;
  // The modern search names its evaluation only when it is not its own, so that usual summaries stay as they were.
  const bool classicEval = modern && std::strcmp(chosenModernEvalName(), "Classic") == 0;
  std::printf("%s search%s: %d of %d positions solved, %d faults\n", modern ? "modern" : "classic",
              classicEval ? ", classic evaluation" : "", solved, positions, faults);
  return faults == 0 ? 0 : 1;
}
