// The bench: fixed positions searched to a fixed depth with the chosen search, for a node-count signature and a speed.
#include "frontend/frontend.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "book/book.h"

namespace {

constexpr std::int32_t BenchTableMegabytes = 1;
// The classic depth gives the classic signature; the modern search reaches further in the same time.
constexpr int ClassicBenchDepth = 8;
constexpr int ModernBenchDepth = 12;
constexpr long long MillisecondsPerSecond = 1000;

// Openings, middlegames, tactics and endgames, both colours to move. Changing the list or the depth
// changes the signature; no key file is read, so it holds in any directory.
constexpr const char* BenchPositions[] = {
    StartFen,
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

}  // namespace

QuietOutput::QuietOutput() {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int sink = open("/dev/null", O_WRONLY);
  if (sink >= 0) {
    dup2(sink, STDOUT_FILENO);
    close(sink);
  }
}

QuietOutput::~QuietOutput() {
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}

int defaultBenchDepth() { return std::strcmp(chosenSearchName(), "Modern") == 0 ? ModernBenchDepth : ClassicBenchDepth; }

SearchResult searchToDepth(std::uint8_t side, int depth) {
  resetFrontEnd();
  unloadBook();
  SearchLimits limits;
  limits.depth = depth;
  limits.ignoreBudget = true;
  limits.ignoreInput = true;
  // No book is in memory, but it is probed as every bench has probed it: the miss leaves the root list in
  // the PV row the first iteration starts from, and the signature counts on it.
  limits.bookProbe = bookChooseMove;

  const OwnSearchTables fresh(BenchTableMegabytes);
  limits.startTime = readClock();
  return runChosenSearch(thePosition, side, limits, sessionListener());
}

BenchTotals runBench(int depth, BenchLine onPosition) {
  // The journal of a bench is of no use to anyone.
  std::strcpy(journal.fileName, "/dev/null");
  BenchTotals totals{0, 0};
  std::chrono::steady_clock::duration elapsed{};
  int index = 0;
  for (const char* fen : BenchPositions) {
    std::uint8_t side = White;
    const char* error = "";
    loadFen(thePosition, fen, side, &error);
    SearchResult result;
    const auto start = std::chrono::steady_clock::now();
    {
      QuietOutput quiet;
      result = searchToDepth(side, depth);
    }
    elapsed += std::chrono::steady_clock::now() - start;
    if (onPosition != nullptr) onPosition(++index, result);
    totals.nodes += static_cast<long long>(result.nodes);
  }
  totals.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  if (totals.milliseconds < 1) totals.milliseconds = 1;
  return totals;
}

long long benchNodesPerSecond(const BenchTotals& totals) {
  return totals.nodes * MillisecondsPerSecond / totals.milliseconds;
}
