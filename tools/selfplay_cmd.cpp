// tarzo-tool selfplay: fast fixed-node games from the opening lines, writing quiet positions with the game's result for the
// tuner, and the searched scores with material and result for the win-draw-loss model.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "engine/wdl.h"
#include "frontend/frontend.h"
#include "frontend/openings.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "tool.h"

namespace {

constexpr std::int32_t SelfplayTableMegabytes = 16;
constexpr int DefaultNodes = 5000;
constexpr int MaxNodes = 100000000;
constexpr int MaxGames = 10000000;
// Random legal moves after the opening line, at most: games from one line still part ways.
constexpr int RandomPliesAfterOpening = 3;
// A game this long is called a draw.
constexpr int MaxGamePlies = 400;
// Both sides agree one of them is this far ahead for so many plies in a row: that side wins.
constexpr std::int32_t WinAdjudicationScore = 1000;
constexpr int WinAdjudicationPlies = 6;
constexpr const char* DefaultOpenings = "data/openings.txt";

// Game results from White's view, as the data file writes them.
enum class Result { WhiteWins, Draw, BlackWins };
const char* resultText(Result result) {
  return result == Result::WhiteWins ? "1.0" : result == Result::Draw ? "0.5" : "0.0";
}

// Plays the line's moves as far as they are legal, then a few random ones.
void playOpening(const std::vector<std::string>& line, std::mt19937& random, std::uint8_t& side) {
  playOpeningLine(line, side);
  playRandomPlies(static_cast<int>(random() % (RandomPliesAfterOpening + 1)), random, side);
}


// A searched position as the win-draw-loss fit sees it: what the engine would report, and what is on the board.
struct ScoredPosition {
  std::int32_t score;  // the side to move's
  int material;
  int ply;             // half-moves from the start position
  std::uint8_t side;
};

struct GameOutcome {
  Result result;
  std::vector<std::string> quietFens;
  std::vector<ScoredPosition> scored;  // every position searched to a score short of mate
};

// The game's result from the side to move's view: W, D or L.
char resultForSide(Result result, std::uint8_t side) {
  if (result == Result::Draw) return 'D';
  return (result == Result::WhiteWins) == (side == White) ? 'W' : 'L';
}

// Plays one game from the position after the opening; the quiet positions are those where the side to
// move is not in check and the search's move neither captures nor promotes.
GameOutcome playGame(std::uint8_t side, int nodes) {
  GameOutcome outcome{Result::Draw, {}, {}};
  clearSearchTables();
  int winningStreak = 0;  // plies in a row with White (positive) or Black (negative) far ahead
  MoveList legal;
  for (int ply = 0; ply < MaxGamePlies; ply++) {
    gameLegalMoves(side, legal);
    if (legal.count == 0) {
      if (inCheck(thePosition, side)) outcome.result = side == White ? Result::BlackWins : Result::WhiteWins;
      return outcome;
    }
    if (gameDrawState(thePosition, side) != NoDraw) return outcome;

    const std::string fen = fenOf(thePosition, side);
    const SearchResult result = quietSearch(side, nodes);
    const std::int32_t score = result.score;
    ScoredMove best{result.best, score};
    if (result.best == 0 || findLegalMove(thePosition, RootPly, side, best.move, best) != MoveLookup::Legal) {
      best = legal.entries[0];
    }
    const bool quiet = !inCheck(thePosition, side) && moveCaptured(best.move) == 0 && movePromotion(best.move) == 0 &&
                       score > -MATE_BOUND && score < MATE_BOUND;
    if (quiet) outcome.quietFens.push_back(fen);
    if (score > -MATE_BOUND && score < MATE_BOUND) {
      outcome.scored.push_back(ScoredPosition{score, wdlMaterial(thePosition), thePosition.moveCount, side});
    }

    const std::int32_t whiteScore = side == White ? score : -score;
    if (whiteScore >= WinAdjudicationScore) {
      winningStreak = winningStreak > 0 ? winningStreak + 1 : 1;
    } else if (whiteScore <= -WinAdjudicationScore) {
      winningStreak = winningStreak < 0 ? winningStreak - 1 : -1;
    } else {
      winningStreak = 0;
    }
    if (winningStreak >= WinAdjudicationPlies || winningStreak <= -WinAdjudicationPlies) {
      outcome.result = winningStreak > 0 ? Result::WhiteWins : Result::BlackWins;
      return outcome;
    }
    makeGameMove(thePosition, best, side);
    side ^= 1;
  }
  return outcome;
}

struct SelfplayOptions {
  int games = 0;
  int nodes = DefaultNodes;
  int seed = 1;
  const char* output = nullptr;
  const char* wdlOutput = nullptr;
  const char* openings = DefaultOpenings;
};

bool readOptions(int argc, char** argv, SelfplayOptions& options) {
  for (int i = 0; i + 1 < argc; i += 2) {
    const char* name = argv[i];
    const char* value = argv[i + 1];
    if (std::strcmp(name, "--games") == 0) {
      if (!parseWholeNumber(value, 1, MaxGames, options.games)) return false;
    } else if (std::strcmp(name, "--nodes") == 0) {
      if (!parseWholeNumber(value, 1, MaxNodes, options.nodes)) return false;
    } else if (std::strcmp(name, "--seed") == 0) {
      if (!parseWholeNumber(value, 0, 0x7FFFFFFF, options.seed)) return false;
    } else if (std::strcmp(name, "--output") == 0) {
      options.output = value;
    } else if (std::strcmp(name, "--wdl-output") == 0) {
      options.wdlOutput = value;
    } else if (std::strcmp(name, "--openings") == 0) {
      options.openings = value;
    } else if (std::strcmp(name, "--search") == 0) {
      if (!chooseSearch(value)) return false;
    } else if (std::strcmp(name, "--eval") == 0) {
      if (!chooseModernEval(value)) return false;
    } else {
      return false;
    }
  }
  return argc % 2 == 0 && options.games > 0 && (options.output != nullptr || options.wdlOutput != nullptr);
}

}  // namespace

int selfplayCommand(int argc, char** argv) {
  // The modern search with its own evaluation plays unless the arguments choose otherwise.
  chooseSearch("modern");
  chooseModernEval("Tuned");
  SelfplayOptions options;
  if (!readOptions(argc, argv, options)) {
    return usageError("selfplay needs --games N and --output FILE or --wdl-output FILE");
  }
  const std::vector<std::vector<std::string>> openings = readOpeningLines(options.openings);
  if (openings.empty()) return usageError("no opening lines in the openings file");
  // Both files are appended to game by game: a run cut short keeps its finished games.
  std::FILE* out = options.output != nullptr ? std::fopen(options.output, "a") : nullptr;
  if (options.output != nullptr && out == nullptr) return usageError("cannot open the output file");
  std::FILE* wdlOut = options.wdlOutput != nullptr ? std::fopen(options.wdlOutput, "a") : nullptr;
  if (options.wdlOutput != nullptr && wdlOut == nullptr) {
    if (out != nullptr) std::fclose(out);
    return usageError("cannot open the win-draw-loss output file");
  }
  // The journal of self-play is of no use to anyone.
  std::strcpy(journal.fileName, "/dev/null");
  resetFrontEnd();
  unloadBook();

  std::mt19937 random(static_cast<std::uint32_t>(options.seed));
  const OwnSearchTables tables(SelfplayTableMegabytes);
  int results[3] = {0, 0, 0};
  long long positions = 0;
  for (int gameNumber = 1; gameNumber <= options.games; gameNumber++) {
    std::uint8_t side = White;
    loadPositionArgument("startpos", side);
    playOpening(openings[random() % openings.size()], random, side);
    const GameOutcome outcome = playGame(side, options.nodes);
    if (out != nullptr) {
      for (const std::string& fen : outcome.quietFens) std::fprintf(out, "%s;%s\n", fen.c_str(), resultText(outcome.result));
      std::fflush(out);
    }
    if (wdlOut != nullptr) {
      // One line a position: score, material, ply, result; then a line ending the game, so that a file cut
      // in the middle of a game can be trimmed to whole games.
      for (const ScoredPosition& p : outcome.scored) {
        std::fprintf(wdlOut, "%d %d %d %c\n", static_cast<int>(p.score), p.material, p.ply,
                     resultForSide(outcome.result, p.side));
      }
      std::fprintf(wdlOut, "end %d\n", gameNumber);
      std::fflush(wdlOut);
    }
    results[static_cast<int>(outcome.result)]++;
    positions += static_cast<long long>(outcome.quietFens.size());
    std::fprintf(stderr, "game %d: %s, positions %lld (white wins %d, draws %d, black wins %d)\n", gameNumber,
                 resultText(outcome.result), positions, results[0], results[1], results[2]);
  }
  if (out != nullptr) std::fclose(out);
  if (wdlOut != nullptr) std::fclose(wdlOut);
  return 0;
}
