// tarzo-tool search and bench: fixed-depth searches and the node-count signature, with the classic or the modern search.
#include "tool.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frontend/frontend.h"

namespace {

constexpr const char* SearchFlag = "--search";

// Takes "--search NAME" out of the arguments, choosing that search; false after reporting a bad name.
bool takeSearchChoice(int& argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], SearchFlag) != 0) continue;
    if (i + 1 >= argc || !chooseSearch(argv[i + 1])) {
      usageError("--search takes classic or modern");
      return false;
    }
    for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return true;
  }
  return true;
}

void bestMoveText(const SearchResult& result, char* text) {
  if (result.best == 0) {
    std::strcpy(text, "none");
    return;
  }
  moveToText(ScoredMove{result.best, 0}, text);
}

void printBenchPosition(int index, const SearchResult& result) {
  char text[MOVE_TEXT_SIZE];
  bestMoveText(result, text);
  std::printf("position %2d: bestmove %s score %d nodes %llu\n", index, text, static_cast<int>(result.score),
              static_cast<unsigned long long>(result.nodes));
}

}  // namespace

int searchCommand(int argc, char** argv) {
  if (!takeSearchChoice(argc, argv)) return 2;
  if (argc != 2) return usageError("search takes one position and one depth");
  int depth = 0;
  if (!parseWholeNumber(argv[1], 1, MAX_PLY, depth)) return usageError("depth must be 1 to 59");
  std::uint8_t side = White;
  if (!loadPositionArgument(argv[0], side)) return 2;

  const SearchResult result = searchToDepth(side, depth);
  char text[MOVE_TEXT_SIZE];
  bestMoveText(result, text);
  std::printf("\nbestmove %s score %d nodes %llu\n", text, static_cast<int>(result.score),
              static_cast<unsigned long long>(result.nodes));
  return 0;
}

int benchCommand(int argc, char** argv) {
  if (!takeSearchChoice(argc, argv)) return 2;
  if (argc != 0) return usageError("bench takes no arguments but --search");
  const BenchTotals totals = runBench(defaultBenchDepth(), printBenchPosition);
  std::printf("bench nodes %lld time %lld ms nps %lld\n", totals.nodes, totals.milliseconds, benchNodesPerSecond(totals));
  return 0;
}
