// tarzo-tool search and bench: fixed-depth searches and the node-count signature, with the classic or the modern search and its evaluations side by side.
#include "tool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "frontend/frontend.h"

namespace {

// Runs either one search to a fixed depth or a bench, which can also compare several evaluations
// by speed. Both commands first strip the search choice from their arguments, so the parsing after
// it sees only what is left. The chosen search and evaluation are state kept outside these
// functions, so they must be set before a search or bench starts and stay set afterwards.
constexpr const char* SearchFlag = "--search";

// Takes "--search NAME" out of the arguments, choosing that search; false after reporting a bad name.
bool takeSearchChoice(int& argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], SearchFlag) != 0) continue;
    if (i + 1 >= argc || !chooseSearch(argv[i + 1])) {
      usageError("--search takes classic or modern");
      return false;
    }
    // Closes the gap over the flag and its name: "--search modern startpos 8" becomes "startpos 8"
    // and argc drops from 4 to 2. Only the first occurrence is taken out; a repeated flag stays
    // behind and fails in the caller's own parsing.
    for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return true;
  }
  return true;
}

// The buffer must hold MOVE_TEXT_SIZE characters. A best move of 0 means the search has no move to
// give.
void bestMoveText(const SearchResult& result, char* text) {
  if (result.best == 0) {
    std::strcpy(text, "none");
    return;
  }
  moveToText(ScoredMove{result.best, 0}, text);
}

// Handed to runBench as its callback for each position's result.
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

namespace {

constexpr int MaxBenchRounds = 100;

void printBenchTotals(const BenchTotals& totals) {
  std::printf("bench nodes %lld time %lld ms nps %lld\n", totals.nodes, totals.milliseconds, benchNodesPerSecond(totals));
}

// "--eval A,B[,...] [--rounds R]": the modern search's evaluations benched in turn, R rounds of each in one run, so
// that a busy machine slows them alike; each one's median speed and its share of the first one's.
int benchEvaluations(const char* names, int rounds) {
  std::vector<std::string> evals;
  // Splits at the commas: "tuned,classic" gives two names. A trailing comma adds no empty name,
  // because the loop stops at the terminator, but two commas in a row do add one.
  for (const char* p = names; *p != 0;) {
    const char* end = std::strchr(p, ',');
    evals.emplace_back(p, end != nullptr ? end - p : std::strlen(p));
    p = end != nullptr ? end + 1 : p + evals.back().size();
  }
  // Tries every name before any bench, so a misspelt last name fails at once and not after long
  // runs. This leaves the last name chosen, hence the choice is made again before each run below.
  for (const std::string& eval : evals) {
    if (!chooseModernEval(eval.c_str())) return usageError("--eval takes tuned, network or classic, comma-separated");
  }
  std::vector<std::vector<long long>> speeds(evals.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t e = 0; e < evals.size(); ++e) {
      chooseModernEval(evals[e].c_str());
      // No callback here, so only the totals are printed for each run.
      const BenchTotals totals = runBench(defaultBenchDepth(), nullptr);
      std::printf("eval %s: ", chosenModernEvalName());
      printBenchTotals(totals);
      speeds[e].push_back(benchNodesPerSecond(totals));
    }
  }
  long long first = 0;
  for (std::size_t e = 0; e < evals.size(); ++e) {
    std::sort(speeds[e].begin(), speeds[e].end());
    // With an even number of rounds this is the upper of the two middle speeds: for 4 rounds,
    // index 2, the third smallest. At least one round is guaranteed by the caller's range check.
    const long long median = speeds[e][speeds[e].size() / 2];
    // The first evaluation is the yardstick and shows 100% itself. If it reaches 2000000 and
    // another 1500000, the other shows 75%; fractions are cut off, and a first median of 0 prints
    // 0%.
    if (e == 0) first = median;
    std::printf("%s: median nps %lld over %d rounds, %lld%% of the first\n", evals[e].c_str(), median, rounds,
                first > 0 ? median * 100 / first : 0);
  }
  return 0;
}

}  // namespace

int benchCommand(int argc, char** argv) {
  if (!takeSearchChoice(argc, argv)) return 2;
  const char* evals = nullptr;
  int rounds = 1;
  // Each option consumes its value through the extra increment. An option at the very end without
  // a value falls through to the usage error; a repeated one overrides the earlier value.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--eval") == 0 && i + 1 < argc) {
      evals = argv[++i];
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      if (!parseWholeNumber(argv[++i], 1, MaxBenchRounds, rounds)) return usageError("--rounds takes 1 to 100");
    } else {
      return usageError("bench takes no arguments but --search, --eval and --rounds");
    }
  }
  // Rounds apply only to the comparison; the plain bench runs once and lists each position.
  if (evals != nullptr) return benchEvaluations(evals, rounds);
  const BenchTotals totals = runBench(defaultBenchDepth(), printBenchPosition);
  printBenchTotals(totals);
  return 0;
}
