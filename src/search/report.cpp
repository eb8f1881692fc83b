// The classic search's reports: its globals (PV record, root list, counters, clock) turned into typed records, in one place, for the listener.
#include "search/search.h"

namespace {

SearchListener quietListener;
SearchResult lastResult;

SearchProgressReport progressNow(int depth) {
  const std::int32_t now = readClock();
  // The evaluation count is 32 bits and wraps in a long analysis: read it as unsigned.
  return SearchProgressReport{depth, static_cast<std::uint32_t>(nodeCount),
                              centisecondsBetween(searchClock.thinkStart, now),
                              centisecondsBetween(searchClock.deepeningStart, now)};
}

// Entries 1..count of row 1, as far as they can really be played from the root: a child answered from
// the table writes no line, and what the row held below it is no continuation.
void legalLineOfRow(ReportedLine& line, Position& pos, std::uint8_t side) {
  const MoveList& row = pos.pvTable[RootPly];
  fillLegalLine(line, pos, side, row.entries + 1, row.count);
}

}  // namespace

SearchListener* searchListener = &quietListener;

void reportRootMove(const Position& pos, int index, int count) {
  RootMoveReport report;
  report.progress = progressNow(searchProgress.iterationDepth);
  report.index = index;
  report.count = count;
  report.move = pos.moveLists[RootPly].entries[index].move;
  searchListener->onRootMove(report);
}

void reportNewBestLine(Position& pos, std::uint8_t side, int depth) {
  LineReport report;
  report.progress = progressNow(depth);
  report.score = pos.pvTable[RootPly].entries[1].score;
  report.rootIndex = pos.moveLists[RootPly].cursor;
  report.rootCount = pos.moveLists[RootPly].count;
  legalLineOfRow(report.pv, pos, side);
  searchListener->onLine(report);
}

void reportFailHigh() { searchListener->onFailHigh(); }
void reportFailLow() { searchListener->onFailLow(); }
void reportMateFound() { searchListener->onMate(); }
void reportAbort() { searchListener->onAbort(); }
bool inputStopsSearch() { return searchListener->inputStopsSearch(); }

void reportSearchEnd(Position& pos, std::uint8_t side, bool fromBook) {
  const MoveList& root = pos.moveLists[RootPly];
  const MoveList& row = pos.pvTable[RootPly];
  const std::int32_t elapsed = centisecondsBetween(searchClock.thinkStart, readClock());
  SearchResult result;
  if (fromBook) {
    result = bookMoveResult(row.entries[1].move, elapsed, root.count);
  } else {
    result.elapsed = elapsed;
    result.rootCount = root.count;
    result.score = row.entries[1].score;
    result.depth = searchProgress.iterationDepth;
    result.nodes = static_cast<std::uint32_t>(nodeCount);
    result.aborted = abortSearch != 0;
    if (root.count > 0) {
      result.best = row.entries[1].move;
      legalLineOfRow(result.pv, pos, side);
    }
    result.ponder = result.pv.length >= 2 ? result.pv.moves[1] : 0;
    result.rootCursor = root.cursor;
    if (root.cursor >= 0 && root.cursor < root.count) result.rootCursorMove = root.entries[root.cursor].move;
  }
  result.tableHits = searchStatistics.ttHits;
  result.tableCollisions = searchStatistics.ttCollisions;
  result.refutations = searchStatistics.refutations;
  lastResult = result;
  searchListener->onEnd(result);
}

const SearchResult& lastSearchResult() { return lastResult; }
