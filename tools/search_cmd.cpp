// tarzo-tool search and bench: fixed-depth searches and the node-count signature.
#include "tool.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "frontend/frontend.h"
#include "search/search.h"

namespace {

constexpr std::int32_t ToolTableMegabytes = 1;

// The bench: openings, middlegames, tactics and endgames, both colours to move. Changing the list
// or the depth changes the signature; the tool reads no key file, so it holds in any directory.
constexpr const char* BenchPositions[] = {
    "startpos",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/pp3k2/2p5/3p1p2/3P1P2/2P3K1/PP6/8 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
};
constexpr int BenchDepth = 8;

// A search as in a console game, but to a fixed depth: no clock, no book, no input, a fresh table.
// The FEN reader clears the whole record, so nothing earlier searches left (killers, hash moves,
// lines) carries over.
std::int32_t searchToDepth(std::uint8_t side, int depth) {
  resetFrontEndFlags();
  bookEntryCount = 0;
  SearchLimits limits;
  limits.depth = depth;
  limits.ignoreBudget = true;
  limits.ignoreInput = true;

  TTableTrans table(ToolTableMegabytes);
  transTable = &table;
  limits.startTime = readClock();
  const std::int32_t score = iterativeDeepening(thePosition, side, limits);
  transTable = nullptr;
  return score;
}

void bestMoveText(char* text) {
  if (thePosition.moveLists[1].count == 0) {
    std::strcpy(text, "none");
    return;
  }
  moveToText(thePosition.pvTable[1].entries[1], text);
}

}  // namespace

int searchCommand(int argc, char** argv) {
  if (argc != 2) return usageError("search takes one position and one depth");
  int depth = 0;
  if (!parseWholeNumber(argv[1], 1, MAX_PLY, depth)) return usageError("depth must be 1 to 59");
  std::uint8_t side = White;
  if (!loadPositionArgument(argv[0], side)) return 2;

  const std::int32_t score = searchToDepth(side, depth);
  char text[MOVE_TEXT_SIZE];
  bestMoveText(text);
  std::printf("\nbestmove %s score %d nodes %d\n", text, score, nodeCount);
  return 0;
}

int benchCommand(int argc, char**) {
  if (argc != 0) return usageError("bench takes no arguments");
  // The journal of a bench is of no use to anyone.
  std::strcpy(journal.fileName, "/dev/null");

  long long totalNodes = 0;
  std::chrono::steady_clock::duration elapsed{};
  int index = 0;
  for (const char* fen : BenchPositions) {
    std::uint8_t side = White;
    if (!loadPositionArgument(fen, side)) return 2;
    std::int32_t score = 0;
    const auto start = std::chrono::steady_clock::now();
    {
      QuietOutput quiet;
      score = searchToDepth(side, BenchDepth);
    }
    elapsed += std::chrono::steady_clock::now() - start;
    char text[MOVE_TEXT_SIZE];
    bestMoveText(text);
    std::printf("position %2d: bestmove %s score %d nodes %d\n", ++index, text, score, nodeCount);
    totalNodes += nodeCount;
  }

  long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  if (ms < 1) ms = 1;
  std::printf("bench nodes %lld time %lld ms nps %lld\n", totalNodes, ms, totalNodes * 1000 / ms);
  return 0;
}
