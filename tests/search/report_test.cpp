// The classic search's reports as typed records: each line, root move and the result built from its PV record, root list and counters.
#include <gtest/gtest.h>

#include "engine/recording_listener.h"
#include "search/search_fixture.h"

namespace {

using search_test::SearchTest;

class ClassicReportTest : public SearchTest {
 protected:
  SearchResult searchWithListener(const char* fen, int depth) {
    load(fen);
    if (table == nullptr) useTable();
    limits.depth = depth;
    limits.ignoreBudget = true;
    limits.startTime = readClock();
    return classicSearch(thePosition, side, limits, listener);
  }
  engine_test::RecordingListener listener;
};

// The result is the PV record's row 1 and the counters at the end; every line is legal from the root and
// the last one is the line played; each root move is reported with its place in the root list.
TEST_F(ClassicReportTest, RecordsAreTheSearchsOwnState) {
  const SearchResult result =
      searchWithListener("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5);
  ASSERT_EQ(listener.results.size(), 1u);
  EXPECT_EQ(result.best, thePosition.pvTable[RootPly].entries[1].move);
  EXPECT_EQ(result.score, thePosition.pvTable[RootPly].entries[1].score);
  EXPECT_EQ(result.depth, 5);
  EXPECT_EQ(result.nodes, static_cast<std::uint32_t>(nodeCount));
  EXPECT_EQ(result.rootCount, legalMoves().count);
  EXPECT_FALSE(result.fromBook);
  EXPECT_FALSE(result.aborted);
  ASSERT_GE(result.pv.length, 2);
  EXPECT_EQ(result.pv.moves[0], result.best);
  EXPECT_EQ(result.ponder, result.pv.moves[1]);

  ASSERT_FALSE(listener.lines.empty());
  const LineReport& last = listener.lines.back();
  EXPECT_EQ(last.progress.depth, 5);
  EXPECT_EQ(last.score, result.score);
  EXPECT_EQ(last.pv.moves[0], result.best);
  EXPECT_EQ(last.hashfull, -1);
  EXPECT_EQ(last.selectiveDepth, 0);
  for (const LineReport& line : listener.lines) {
    ScoredMove moves[MaxReportedLine];
    for (int i = 0; i < line.pv.length; ++i) moves[i] = ScoredMove{line.pv.moves[i], 0};
    EXPECT_EQ(legalLineLength(thePosition, RootPly, side, moves, line.pv.length), line.pv.length);
    EXPECT_GE(line.pv.length, 1);
    EXPECT_EQ(line.rootCount, result.rootCount);
    EXPECT_LT(line.rootIndex, line.rootCount);
  }
  ASSERT_FALSE(listener.rootMoves.empty());
  for (const RootMoveReport& root : listener.rootMoves) {
    EXPECT_LT(root.index, root.count);
    EXPECT_TRUE(isLegal(root.move));
  }
  // Later searches report to the same listener until another is handed over.
  EXPECT_EQ(searchListener, &listener);
}

// A position without a legal move has no move to play; a mate found is announced once.
TEST_F(ClassicReportTest, NoMoveAndMateAreInTheResult) {
  const SearchResult stalemate = searchWithListener("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3);
  EXPECT_EQ(stalemate.best, 0u);
  EXPECT_EQ(stalemate.rootCount, 0);
  EXPECT_EQ(stalemate.pv.length, 0);
  const SearchResult mate = searchWithListener("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 6);
  EXPECT_EQ(moveText(mate.best), "d1d8");
  EXPECT_GE(mate.score, MATE_BOUND);
  EXPECT_EQ(listener.mates, 1);
}

}  // namespace
