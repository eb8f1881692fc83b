// Iterative deepening and its stop rules, and the records of the search under way (progress, statistics, limits).
#include "search/search.h"

#include "eval/eval.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

SearchProgress searchProgress;
SearchStatistics searchStatistics;
SearchLimits searchLimits;

namespace {

constexpr std::int32_t AspirationWindow = 40;
// Depth from which a score of exactly 0 ends the search (a draw the search keeps finding).
constexpr std::int32_t DrawStopDepth = 40;
// From depth 5 on, a gain of three pawns over the previous iteration ends the thinking.
constexpr std::int32_t SuddenGainDepth = 4;
constexpr std::int32_t SuddenGain = 300;

bool isSearchMove(Move move) {
  for (int i = 0; i < searchLimits.searchMoveCount; ++i) {
    if (searchLimits.searchMoves[i] == move) return true;
  }
  return false;
}

// Step 2: the legal moves of side at the root, only those asked for when the limits name some.
void buildRootList(Position& pos, std::uint8_t side) {
  MoveList& root = pos.moveLists[RootPly];
  generateAllMoves(pos, RootPly, side, root);
  filterLegalMoves(root, pos, RootPly, side);
  if (searchLimits.searchMoveCount <= 0) return;
  int kept = 0;
  for (int i = 0; i < root.count; ++i) {
    if (isSearchMove(root.entries[i].move)) root.entries[kept++] = root.entries[i];
  }
  root.count = kept;
}

// Step 4: a first score for every root move, the static value after it from side's view, captures
// made with lighter men slightly preferred.
void orderRootList(Position& pos, std::uint8_t side) {
  MoveList& root = pos.moveLists[RootPly];
  for (int i = 0; i < root.count; ++i) {
    ScoredMove& entry = root.entries[i];
    makeMove(pos, RootPly, entry, side);
    std::int32_t score = evaluate(pos);
    if (side == Black) score = -score;
    if (moveCaptured(entry.move) != NoKind) score -= movePiece(entry.move);
    entry.score = score;
    unmakeMove(pos, RootPly, entry.move, side);
  }
  sortMoveList(root);
}

std::int32_t lastIteration() {
  if (searchLimits.depth < 1) return 1;
  return searchLimits.depth > MAX_PLY ? MAX_PLY : searchLimits.depth;
}

// Step 7.5: true when the iteration that scored score is the last one.
bool stopRuleFires(std::int32_t score, std::int32_t previousScore) {
  // While pondering the opponent's time is free: a mate or a sudden gain does not end the thinking.
  const bool analysing = searchLimits.analyse || isPondering();
  if (abortSearch) {
    reportAbort();
    return true;
  }
  if (!analysing && score >= MATE_BOUND && mateEndsSearch(searchLimits, score)) {
    reportMateFound();
    return true;
  }
  if (!analysing && score <= -MATE_BOUND && mateEndsSearch(searchLimits, score)) return true;
  if (searchProgress.iterationDepth >= DrawStopDepth && score == 0) return true;
  return !analysing && searchProgress.iterationDepth > SuddenGainDepth && score - previousScore >= SuddenGain;
}

// The managed clock lets no iteration start that it could not finish, nor one after the hard limit.
bool clockForbidsNextIteration() {
  return searchLimits.timeRule == TimeRule::Managed && (budgetSpent() || softLimitReached());
}

}  // namespace

void resetSearchProgress() {
  nodeCount = 0;
  abortSearch = 0;
  searchProgress = SearchProgress{};
}

void resetSearchStatistics() { searchStatistics = SearchStatistics{}; }

std::int32_t iterativeDeepening(Position& pos, std::uint8_t side, const SearchLimits& limits) {
  searchLimits = limits;
  boundSearchForReplay(searchLimits);
  startPondering(searchLimits);
  searchClock.thinkStart = limits.startTime;
  resetSearchStatistics();

  buildRootList(pos, side);
  MoveList& root = pos.moveLists[RootPly];
  if (limits.bookProbe != nullptr && limits.bookProbe(pos, side, root)) {
    reportSearchEnd(pos, side, true);
    return BOOK_SCORE;
  }
  orderRootList(pos, side);

  startSearchClock(limits);

  resetSearchProgress();
  searchProgress.iterationDepth = 1;
  // The PV record starts with the first legal move, so that a search stopped before any root move
  // was accepted still leaves a move of this position to play, never one of an earlier search.
  ScoredMove& pvMove = pos.pvTable[RootPly].entries[1];
  if (root.count > 0) pvMove.move = root.entries[0].move;
  pvMove.score = 0;
  std::int32_t previousScore = 0;

  const std::int32_t finalDepth = lastIteration();
  while (searchProgress.iterationDepth <= finalDepth && !abortSearch) {
    root.cursor = -1;
    std::int32_t alpha = -INFINITE_SCORE;
    std::int32_t beta = INFINITE_SCORE;
    if (searchProgress.iterationDepth > 1) {
      alpha = pvMove.score - AspirationWindow;
      beta = pvMove.score + AspirationWindow;
    }
    std::int32_t score = searchRoot(pos, searchProgress.iterationDepth, side, alpha, beta);

    // One widening only, resuming at the root move that left the window.
    if (score >= beta) {
      alpha = beta - 1;
      beta = INFINITE_SCORE;
      root.cursor -= 1;
      reportFailHigh();
      score = searchRoot(pos, searchProgress.iterationDepth, side, alpha, beta);
    } else if (score <= alpha) {
      alpha = -INFINITE_SCORE;
      root.cursor -= 1;
      reportFailLow();
      score = searchRoot(pos, searchProgress.iterationDepth, side, alpha, beta);
    }

    if (stopRuleFires(score, previousScore)) break;

    sortMoveList(root);
    searchProgress.iterationDepth += 1;
    previousScore = score;
    if (clockForbidsNextIteration()) break;
  }

  searchProgress.iterationDepth -= 1;
  reportSearchEnd(pos, side, false);
  return pvMove.score;
}

SearchResult classicSearch(Position& pos, std::uint8_t side, const SearchLimits& limits, SearchListener& listener) {
  searchListener = &listener;
  iterativeDeepening(pos, side, limits);
  return lastSearchResult();
}
