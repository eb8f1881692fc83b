// The search's reports made into text: progress, thinking lines, widenings, mate and abort notices, the summary.
#include "frontend/frontend.h"

#include <cstdio>

#include "frontend/input.h"
#include "makeunmake/makeunmake.h"
#include "search/search.h"

SearchSummary lastSearch{};

namespace {

constexpr double SecondsPerCentisecond = 0.01;

}  // namespace

void variationOfRow(char* text, const MoveList& row, std::uint8_t side) {
  // Entries 1..count of the row, but only as far as they can really be played from the root.
  const int legal = legalLineLength(thePosition, RootPly, side, row.entries + 1, row.count);
  variationToText(text, row, legal);
}

// The progress line before each root move: "stat01:" in an interface's analysis, an overwritten
// console line at the console (unless thinking is hidden), nothing for an interface outside analysis.
void reportRootMove(int index, int count) {
  if (uciMode) {
    sendUciCurrentMove(index, count);
  } else if (xboardMode) {
    if (analyzeMode) {
      std::printf("stat01: %d %d %d %d %d\n", readClock() - searchClock.deepeningStart, nodeCount,
                  searchProgress.iterationDepth, count - index - 1, count);
    }
  } else if (postThinking) {
    std::printf("\r [%d] (%2d/%d)", searchProgress.iterationDepth, index + 1, count);
  }
}

int mateInMoves(std::int32_t score) {
  const int plies = MATE_SCORE - (score > 0 ? score : -score);
  return score > 0 ? (plies + 1) / 2 : -(plies / 2);
}

bool isMateScore(std::int32_t score) { return score >= MATE_BOUND || score <= -MATE_BOUND; }

void consoleScoreText(std::int32_t score, bool signBlank, char* text, int size) {
  if (!isMateScore(score)) {
    const double pawns = score * PawnsPerCentipawn;
    std::snprintf(text, static_cast<std::size_t>(size), signBlank ? "% 7.2f" : "%7.2f", pawns);
    return;
  }
  char mate[16];
  const int moves = mateInMoves(score);
  std::snprintf(mate, sizeof mate, "%s#%d", moves < 0 ? "-" : "", moves < 0 ? -moves : moves);
  std::snprintf(text, static_cast<std::size_t>(size), "%7s", mate);
}

std::int32_t xboardScore(std::int32_t score) {
  // xboard shows 100000 + N as mate in N moves, -100000 - N as mated in N; the first protocol keeps centipawns.
  constexpr std::int32_t XboardMateBase = 100000;
  if (protocolVersion < 2 || !isMateScore(score)) return score;
  const int moves = mateInMoves(score);
  return moves > 0 ? XboardMateBase + moves : -XboardMateBase + moves;
}

void reportNewBestLine(Position& pos, std::uint8_t side, int depth) {
  if (uciMode) {
    sendUciThinking(pos, side, depth);
    return;
  }
  if (!postThinking) return;
  const MoveList& pv = pos.pvTable[RootPly];
  const MoveList& root = pos.moveLists[RootPly];
  const std::int32_t score = pv.entries[1].score;

  char text[VARIATION_SIZE];
  variationOfRow(text, pv, side);
  const std::int32_t sinceAsked = readClock() - searchClock.thinkStart;
  const double seconds = sinceAsked * SecondsPerCentisecond;
  const double pawns = score * PawnsPerCentipawn;

  if (xboardMode) {
    if (analyzeMode) {
      // The opening parenthesis is never closed: that is the analysis line interfaces expect here.
      std::printf("%d %d %d %d (%s\n", depth, xboardScore(score), readClock() - searchClock.deepeningStart, nodeCount,
                  text);
    } else {
      std::printf("%d %d %d %d %s\n", depth, xboardScore(score), sinceAsked, nodeCount, text);
    }
    journalPrintf(journal, "[%2d] (%2d/%d) n: %8d  %5.2f   % 7.2f %s", depth, root.cursor + 1, root.count, nodeCount,
                  seconds, pawns, text);
    return;
  }

  char scoreText[ScoreTextSize];
  consoleScoreText(score, true, scoreText, ScoreTextSize);
  std::printf("\r [%d] (%2d/%d)  n: %8d %5.2f   %s %s\n", depth, root.cursor + 1, root.count, nodeCount, seconds,
              scoreText, text);
  journalPrintf(journal, "\r[%2d] (%2d/%d) n: %8d  %5.2f   % 7.2f %s", depth, root.cursor + 1, root.count, nodeCount,
                seconds, pawns, text);
}

// The widening and mate notices are console and xboard texts; a UCI interface gets none of them.
void reportFailHigh() {
  if (!uciMode) std::printf("Fail high\n");
  journalPrintf(journal, "Fail high");
}

void reportFailLow() {
  if (!uciMode) std::printf("Fail low\n");
}

void reportMateFound() {
  if (!uciMode) std::printf("Mate\n");
}

void reportAbort() { journalPrintf(journal, "Abort"); }

void reportSearchEnd(const SearchSummary& summary) {
  if (summary.aborted) journalPrintf(journal, "Abort est a true");
  lastSearch = summary;
}

// Any word waiting stops the search: the main loop then reads it. A UCI session answers "isready"
// itself and stops only for the words that end a search.
bool inputStopsSearch() { return uciMode ? uciInputStopsSearch() : inputPending(); }
