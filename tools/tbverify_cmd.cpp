// tarzo-tool tbverify: random legal positions of the endgame tables present, the modern search's root verdict and move against the fathom prober's.
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/clock.h"
#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "modern/modern.h"
#include "modern/moves.h"
#include "modern/tablebase.h"
#include "moves/moves.h"
#include "notation/movetext.h"
#include "tool.h"

namespace {

constexpr const char* DefaultProber = "/usr/games/fathom";
constexpr int DefaultPositions = 1000;
constexpr int MaxPositions = 10000000;
constexpr int DefaultDepth = 4;
// Random placements tried for one position before the material is given up (a legal one comes within a few).
constexpr int PlacementTries = 1000;
constexpr std::size_t ProberLineSize = 4096;

// Verdicts as the prober names them, for the side to move.
const char* const VerdictNames[] = {"Loss", "BlessedLoss", "Draw", "CursedWin", "Win"};
int verdictIndex(TablebaseOutcome outcome) { return static_cast<int>(outcome) + 2; }

// The side to move's verdict a searched score announces: a table win or a mate, a draw the fifty-move rule
// saves or spoils (one point off 0), a draw, or a loss.
TablebaseOutcome verdictOfScore(std::int32_t score) {
  if (score >= TB_WIN_BOUND) return TablebaseOutcome::Win;
  if (score <= -TB_WIN_BOUND) return TablebaseOutcome::Loss;
  if (score > 0) return TablebaseOutcome::CursedWin;
  if (score < 0) return TablebaseOutcome::BlessedLoss;
  return TablebaseOutcome::Draw;
}

// What the prober says of a position: its verdict and the moves of each outcome, in its algebraic words.
struct ProberAnswer {
  std::string verdict;
  std::vector<std::string> winning, drawing, losing;
};

std::vector<std::string> words(const std::string& list) {
  std::vector<std::string> out;
  std::string word;
  for (const char c : list + ",") {
    if (c == ',' || c == ' ') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

// The value of a PGN tag line `[Name "value"]`, or false when the line is no such tag.
bool tagValue(const std::string& line, const char* name, std::string& value) {
  const std::string open = std::string("[") + name + " \"";
  if (line.rfind(open, 0) != 0) return false;
  const std::size_t end = line.rfind('"');
  value = end > open.size() ? line.substr(open.size(), end - open.size()) : "";
  return true;
}

bool askProber(const std::string& prober, const std::string& folders, const std::string& fen, ProberAnswer& answer) {
  const std::string command = prober + " --path='" + folders + "' '" + fen + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[ProberLineSize];
  std::string value;
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (tagValue(line, "WDL", value)) answer.verdict = value;
    if (tagValue(line, "WinningMoves", value)) answer.winning = words(value);
    if (tagValue(line, "DrawingMoves", value)) answer.drawing = words(value);
    if (tagValue(line, "LosingMoves", value)) answer.losing = words(value);
  }
  return pclose(pipe) == 0 && !answer.verdict.empty();
}

// A table's men, White's first: "KRPvKR" gives "KRP" and "KR".
struct Material {
  std::string name, white, black;
};

// A random legal placement of the material with the side to move, as a FEN: kings apart, no pawn on the
// first or last rank, the side not to move not in check, and a legal move for the side to move.
bool randomPosition(const Material& material, std::mt19937_64& random, std::string& fen, std::uint8_t& side) {
  std::uniform_int_distribution<int> square(0, 63);
  for (int attempt = 0; attempt < PlacementTries; ++attempt) {
    char board[64];
    std::memset(board, 0, sizeof board);
    bool placed = true;
    for (int colour = 0; colour < 2 && placed; ++colour) {
      for (const char letter : colour == 0 ? material.white : material.black) {
        int sq = square(random);
        int guard = 0;
        while ((board[sq] != 0 || (letter == 'P' && (rowOf(sq) == 0 || rowOf(sq) == 7))) && guard++ < 64) sq = square(random);
        if (board[sq] != 0) placed = false;
        board[sq] = colour == 0 ? letter : static_cast<char>(letter - 'A' + 'a');
      }
    }
    if (!placed) continue;
    std::string placement;
    for (int row = 0; row < 8; ++row) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        const char c = board[8 * row + file];
        if (c == 0) {
          ++empty;
          continue;
        }
        if (empty > 0) placement += static_cast<char>('0' + empty);
        empty = 0;
        placement += c;
      }
      if (empty > 0) placement += static_cast<char>('0' + empty);
      if (row < 7) placement += '/';
    }
    const char toMove = std::uniform_int_distribution<int>(0, 1)(random) == 0 ? 'w' : 'b';
    fen = placement + " " + toMove + " - - 0 1";
    const char* error = "";
    if (!loadFen(thePosition, fen.c_str(), side, &error)) continue;
    if (!placementIsPlayable(thePosition.board, side, &error)) continue;
    MoveList legal;
    legal.count = 0;
    generateAllMovesEveryPromotion(thePosition, RootPly, side, legal);
    filterLegalMoves(legal, thePosition, RootPly, side);
    if (legal.count > 0) return true;
  }
  return false;
}

// The moves of the prober's list, as this position's moves.
std::set<Move> proberMoves(const std::vector<std::string>& texts, std::uint8_t side) {
  std::set<Move> moves;
  for (const std::string& text : texts) {
    ScoredMove move{};
    if (parseAlgebraicMove(thePosition, text.c_str(), RootPly, side, move)) moves.insert(move.move);
  }
  return moves;
}

// The prober's moves that keep its verdict: the winning ones of a win, the drawing ones of a draw, any of a
// loss. It lists the moves of a win or a loss the fifty-move rule spoils among the drawing ones.
std::vector<std::string> keepingMoves(const ProberAnswer& answer) {
  if (answer.verdict == "Win") return answer.winning;
  if (answer.verdict == "Draw") return answer.drawing;
  std::vector<std::string> moves = answer.verdict == "CursedWin" ? answer.winning : answer.losing;
  if (answer.verdict == "CursedWin" || answer.verdict == "BlessedLoss") {
    moves.insert(moves.end(), answer.drawing.begin(), answer.drawing.end());
  }
  return moves;
}

struct Tally {
  int positions = 0;
  int verdicts = 0;  // verdicts that agree
  int moves = 0;     // chosen moves among the prober's moves that keep the verdict
};

struct Arguments {
  std::string folders;
  std::string prober = DefaultProber;
  int positions = DefaultPositions;
  int depth = DefaultDepth;
  unsigned long long seed = 1;
};

bool readArguments(int argc, char** argv, Arguments& args) {
  for (int i = 0; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    int number = 0;
    if (flag == "--path") {
      args.folders = argv[i + 1];
    } else if (flag == "--fathom") {
      args.prober = argv[i + 1];
    } else if (flag == "--positions" && parseWholeNumber(argv[i + 1], 1, MaxPositions, number)) {
      args.positions = number;
    } else if (flag == "--depth" && parseWholeNumber(argv[i + 1], 1, MAX_PLY, number)) {
      args.depth = number;
    } else if (flag == "--seed" && parseWholeNumber(argv[i + 1], 0, 2147483647, number)) {
      args.seed = static_cast<unsigned long long>(number);
    } else {
      return false;
    }
  }
  return argc % 2 == 0 && !args.folders.empty();
}

}  // namespace

int tbverifyCommand(int argc, char** argv) {
  Arguments args;
  if (!readArguments(argc, argv, args)) {
    return usageError("tbverify takes --path FOLDERS [--positions N] [--depth D] [--seed S] [--fathom PROGRAM]");
  }
  TablebaseLoad found;
  if (!tablebasesAvailable()) return usageError("tablebases are not available in this build");
  if (!loadTablebases(args.folders, found)) return usageError("no Syzygy tables found in the folders");
  std::vector<Material> materials;
  for (const std::string& name : tableFileNames(args.folders)) {
    const std::size_t versus = name.find('v');
    materials.push_back(Material{name, name.substr(0, versus), name.substr(versus + 1)});
  }
  std::printf("%d tables, up to %d men; %d positions, search depth %d, seed %llu\n", found.tables, found.largest,
              args.positions, args.depth, args.seed);

  std::mt19937_64 random(args.seed);
  std::map<std::string, Tally> byTable;
  Tally total;
  int proberFaults = 0;
  std::map<std::string, int> verdictCounts;  // the prober's verdicts, for the spread of the sample
  SearchListener silent;
  for (int n = 0; n < args.positions; ++n) {
    const Material& material = materials[std::uniform_int_distribution<std::size_t>(0, materials.size() - 1)(random)];
    std::string fen;
    std::uint8_t side = White;
    if (!randomPosition(material, random, fen, side)) continue;
    ProberAnswer answer;
    if (!askProber(args.prober, args.folders, fen, answer)) {
      ++proberFaults;
      continue;
    }
    SearchLimits limits;
    limits.depth = args.depth;
    limits.ignoreBudget = true;
    limits.ignoreInput = true;
    limits.startTime = readClock();
    modernClear();
    SearchResult result;
    {
      const QuietOutput quiet;
      result = modernSearch(thePosition, side, limits, ModernSettings{}, silent);
    }
    const char* verdict = VerdictNames[verdictIndex(verdictOfScore(result.score))];
    const std::set<Move> keeping = proberMoves(keepingMoves(answer), side);
    const bool verdictAgrees = answer.verdict == verdict;
    ++verdictCounts[answer.verdict];
    const bool moveAgrees = keeping.count(result.best) != 0;
    for (Tally* tally : {&byTable[material.name], &total}) {
      ++tally->positions;
      tally->verdicts += verdictAgrees ? 1 : 0;
      tally->moves += moveAgrees ? 1 : 0;
    }
    if (!verdictAgrees || !moveAgrees) {
      char move[MOVE_TEXT_SIZE];
      moveToText(ScoredMove{result.best, 0}, move);
      std::fprintf(stderr, "disagreement: %s: Tarzo %s (score %d, move %s), fathom %s\n", fen.c_str(), verdict,
                   static_cast<int>(result.score), move, answer.verdict.c_str());
    }
  }
  for (const auto& [name, tally] : byTable) {
    std::printf("%-8s %6d positions %6d verdicts agree %6d moves keep it\n", name.c_str(), tally.positions,
                tally.verdicts, tally.moves);
  }
  std::printf("total    %6d positions %6d verdicts agree %6d moves keep it; %d prober faults\n", total.positions,
              total.verdicts, total.moves, proberFaults);
  std::printf("the prober's verdicts:");
  for (const char* name : VerdictNames) std::printf(" %s %d", name, verdictCounts[name]);
  std::printf("\n");
  const bool allAgree = total.positions > 0 && total.verdicts == total.positions && total.moves == total.positions &&
                        proberFaults == 0;
  return allAgree ? 0 : 1;
}
