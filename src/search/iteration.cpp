// Iterative deepening, time budget, stop rules and the search globals.
#include "search/search.h"

#include <cstdio>

#include "book/book.h"
#include "eval/eval.h"
#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

std::int32_t nodeCount = 0;
std::int32_t iterationDepth = 0;
volatile std::sig_atomic_t abortSearch = 0;
std::int32_t timeBudget = 0;
std::int32_t lastPollTime = 0;
std::int32_t deepeningStartTime = 0;
std::int32_t thinkStartTime = 0;
std::int32_t ttHits = 0;
std::int32_t ttCollisions = 0;
std::int32_t refutationCount = 0;

std::int32_t depthLimit = MAX_PLY;
std::int32_t fixedMoveTime = 0;
bool ignoreTimeBudget = false;
bool ignoreInput = false;

namespace {

constexpr std::int32_t BookMoveScore = 1000;
constexpr std::int32_t AspirationWindow = 40;
// A thirtieth of the clock, in whole seconds: (engineTime / 3000) x 100 centiseconds.
constexpr std::int32_t ClockShareDivisor = 3000;
constexpr std::int32_t CentisecondsPerSecond = 100;
constexpr std::int32_t MinimumBudget = 1;
// A fixed move time is a hard limit, and an interface starts its clock before the command reaches us:
// keep a tenth of the time plus a tenth of a second for the pipe, the scheduler and the unwinding tree.
constexpr std::int32_t FixedTimeShareDivisor = 10;
constexpr std::int32_t FixedTimeLatency = 10;
// The poll runs when the evaluation count is 255 modulo 256; masking keeps that true after the
// 32-bit count wraps in a long analysis.
constexpr std::int32_t PollMask = 255;
// Depth from which a score of exactly 0 ends the search (a draw the search keeps finding).
constexpr std::int32_t DrawStopDepth = 40;
// From depth 5 on, a gain of three pawns over the previous iteration ends the thinking.
constexpr std::int32_t SuddenGainDepth = 4;
constexpr std::int32_t SuddenGain = 300;

// Step 2: the legal moves of side at the root.
void buildRootList(Position& pos, std::uint8_t side) {
  MoveList& root = pos.moveLists[1];
  root.count = 0;
  generateCaptures(pos, 1, side, root);
  generateQuietMoves(pos, 1, side, root);
  filterLegalMoves(root, pos, 1, side);
}

// Step 4: a first score for every root move, the static value after it from side's view, captures
// made with lighter men slightly preferred.
void orderRootList(Position& pos, std::uint8_t side) {
  MoveList& root = pos.moveLists[1];
  for (int i = 0; i < root.count; ++i) {
    ScoredMove& entry = root.entries[i];
    makeMove(pos, 1, entry, side);
    std::int32_t score = evaluate(pos);
    if (side == Black) score = -score;
    if (moveCaptured(entry.move) != NoKind) score -= movePiece(entry.move);
    entry.score = score;
    unmakeMove(pos, 1, entry.move, side);
  }
  sortMoveList(root);
}

std::int32_t initialBudget() {
  if (fixedMoveTime > 0) {
    const std::int32_t budget = fixedMoveTime - fixedMoveTime / FixedTimeShareDivisor - FixedTimeLatency;
    return budget < MinimumBudget ? MinimumBudget : budget;
  }
  const std::int32_t budget = engineTime / ClockShareDivisor * CentisecondsPerSecond;
  return budget < MinimumBudget ? MinimumBudget : budget;
}

std::int32_t lastIteration() {
  if (depthLimit < 1) return 1;
  return depthLimit > MAX_PLY ? MAX_PLY : depthLimit;
}

// Step 7.5: true when the iteration that scored score is the last one.
bool stopRuleFires(std::int32_t score, std::int32_t previousScore) {
  if (abortSearch) {
    journalPrintf(journal, "Abort");
    return true;
  }
  if (!analyzeMode && score >= MATE_BOUND) {
    std::printf("Mate\n");
    return true;
  }
  if (!analyzeMode && score <= -MATE_BOUND) return true;
  if (iterationDepth >= DrawStopDepth && score == 0) return true;
  if (!analyzeMode && iterationDepth > SuddenGainDepth && score - previousScore >= SuddenGain) return true;
  return false;
}

}  // namespace

std::int32_t iterativeDeepening(Position& pos, std::uint8_t side) {
  ttHits = 0;
  ttCollisions = 0;
  refutationCount = 0;

  buildRootList(pos, side);
  MoveList& root = pos.moveLists[1];
  if (bookChooseMove(pos, side, root)) return BookMoveScore;
  orderRootList(pos, side);

  deepeningStartTime = readClock();
  lastPollTime = deepeningStartTime;
  timeBudget = initialBudget();

  nodeCount = 0;
  iterationDepth = 1;
  abortSearch = 0;
  // The PV record starts with the first legal move, so that a search stopped before any root move
  // was accepted still leaves a move of this position to play, never one of an earlier search.
  ScoredMove& pvMove = pos.pvTable[1].entries[1];
  if (root.count > 0) pvMove.move = root.entries[0].move;
  pvMove.score = 0;
  std::int32_t previousScore = 0;

  const std::int32_t finalDepth = lastIteration();
  while (iterationDepth <= finalDepth && !abortSearch) {
    root.cursor = -1;
    std::int32_t alpha = -INFINITE_SCORE;
    std::int32_t beta = INFINITE_SCORE;
    if (iterationDepth > 1) {
      alpha = pvMove.score - AspirationWindow;
      beta = pvMove.score + AspirationWindow;
    }
    std::int32_t score = searchRoot(pos, iterationDepth, side, alpha, beta);

    // One widening only, resuming at the root move that left the window.
    if (score >= beta) {
      alpha = beta - 1;
      beta = INFINITE_SCORE;
      root.cursor -= 1;
      std::printf("Fail high\n");
      journalPrintf(journal, "Fail high");
      score = searchRoot(pos, iterationDepth, side, alpha, beta);
    } else if (score <= alpha) {
      alpha = -INFINITE_SCORE;
      root.cursor -= 1;
      std::printf("Fail low\n");
      score = searchRoot(pos, iterationDepth, side, alpha, beta);
    }

    if (stopRuleFires(score, previousScore)) break;

    sortMoveList(root);
    iterationDepth += 1;
    previousScore = score;
  }

  if (abortSearch) journalPrintf(journal, "Abort est a true");
  iterationDepth -= 1;
  return pvMove.score;
}

void pollClockAndInput() {
  if ((nodeCount & PollMask) != PollMask) return;
  const std::int32_t now = readClock();
  if (now == lastPollTime) return;
  timeBudget -= now - lastPollTime;
  lastPollTime = now;
  if (!ignoreInput && inputPending()) abortSearch = 1;
}
