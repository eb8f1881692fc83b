// Iterative deepening: mates found with their scores, budget and depth limit, input stopping a search, book hook.
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <utility>

#include "search/search_fixture.h"

namespace search_test {
namespace {

constexpr const char* MateInOne = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";        // a1a8
constexpr const char* MateInTwo = "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1";            // a2a7 or b1b7, then mate
constexpr const char* BlackMateInOne = "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1";   // a8a1
constexpr const char* Middlegame = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7";

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct MateCase {
  const char* fen;
  bool withTable;
  std::set<std::string> firstMoves;
  std::int32_t score;  // counted from the root, with or without a table: 30000 less the ply of the mated side
};

// What a failure names of the case, rather than its bytes.
void PrintTo(const MateCase& c, std::ostream* out) {
  *out << c.fen << (c.withTable ? " with a table" : " without a table") << ", score " << c.score;
}

class MateTest : public SearchTest, public ::testing::WithParamInterface<MateCase> {};

TEST_P(MateTest, FoundWithMateScoreAndSearchStops) {
  const MateCase& c = GetParam();
  if (c.withTable) useTable();
  load(c.fen);
  limits.depth = 6;
  limits.ignoreBudget = true;
  testing::internal::CaptureStdout();
  const std::int32_t score = search();
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(score, c.score);
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].score, score);
  EXPECT_EQ(c.firstMoves.count(moveText(thePosition.pvTable[RootPly].entries[1].move)), 1u)
      << moveText(thePosition.pvTable[RootPly].entries[1].move);
  // The mate stop rule ends the search before the depth limit.
  EXPECT_NE(out.find("Mate\n"), std::string::npos) << out;
  EXPECT_LT(searchProgress.iterationDepth, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Mates, MateTest,
    ::testing::Values(MateCase{MateInOne, false, {"a1a8"}, MATE_SCORE - 2},
                      MateCase{MateInOne, true, {"a1a8"}, MATE_SCORE - 2},
                      MateCase{BlackMateInOne, false, {"a8a1"}, MATE_SCORE - 2},
                      MateCase{MateInTwo, false, {"a2a7", "b1b7"}, MATE_SCORE - 4},
                      MateCase{MateInTwo, true, {"a2a7", "b1b7"}, MATE_SCORE - 4}),
    // "WhiteMatesIn2_WithTable": the side to move from the FEN, the moves to mate from the score, the table.
    [](const ::testing::TestParamInfo<MateCase>& tested) {
      const MateCase& c = tested.param;
      const std::string fen = c.fen;
      const bool white = fen.compare(fen.find(' '), 3, " w ") == 0;
      return std::string(white ? "White" : "Black") + "MatesIn" + std::to_string((MATE_SCORE - c.score) / 2) +
             (c.withTable ? "_WithTable" : "_NoTable");
    });

TEST_F(SearchTest, MateAnsweredFromTheTableIsPlayedWithItsOwnRootMove) {
  // An analysis, which goes on past the mate, leaves exact entries in the table; in the search after it
  // the reply to the mating move is answered from there at once, and the root must still name that move,
  // not the one that led before it.
  useTable();
  for (const std::uint8_t analysing : {1, 0}) {
    load("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    limits.analyse = analysing != 0;
    game.analyzeMode = analysing;
    limits.depth = 4;
    limits.ignoreBudget = true;
    testing::internal::CaptureStdout();
    const std::int32_t score = search();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(score, MATE_SCORE - 2) << "analysing " << int{analysing};
    EXPECT_EQ(moveText(thePosition.pvTable[RootPly].entries[1].move), "a1a8") << "analysing " << int{analysing};
  }
}

TEST_F(SearchTest, MateInOneStopsAfterTheFirstIteration) {
  load(MateInOne);
  testing::internal::CaptureStdout();
  EXPECT_EQ(search(), MATE_SCORE - 2);
  testing::internal::GetCapturedStdout();
  // One less than the last iteration entered.
  EXPECT_EQ(searchProgress.iterationDepth, 0);
}

TEST_F(SearchTest, MateInTwoFailsHighOutOfItsWindow) {
  load(MateInTwo);
  limits.ignoreBudget = true;
  testing::internal::CaptureStdout();
  search();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Fail high\n"), std::string::npos) << out;
  EXPECT_NE(readJournal().find("Fail high\n"), std::string::npos);
}

// The root move number of the last progress line before at and of the first one after it.
std::string moveNumberBefore(const std::string& out, std::size_t at) {
  const std::size_t start = out.rfind("\r [", at);
  return start == std::string::npos ? "" : out.substr(start, out.find(')', start) - start);
}
std::string moveNumberAfter(const std::string& out, std::size_t at) {
  const std::size_t start = out.find("\r [", at);
  return start == std::string::npos ? "" : out.substr(start, out.find(')', start) - start);
}

TEST_F(SearchTest, ReSearchResumesAtTheRootMoveThatLeftTheWindow) {
  // At depth 3 the knight sacrifice chosen here fails high well after the first root move.
  useTable();
  load("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1");
  limits.depth = 3;
  limits.ignoreBudget = true;
  testing::internal::CaptureStdout();
  search();
  const std::string out = testing::internal::GetCapturedStdout();

  const std::size_t high = out.find("Fail high\n");
  ASSERT_NE(high, std::string::npos) << out;
  const std::string failing = moveNumberBefore(out, high);
  EXPECT_NE(failing.find("/"), std::string::npos);
  EXPECT_EQ(failing.find("( 1/"), std::string::npos) << "the position should fail high after the first move";
  EXPECT_EQ(moveNumberAfter(out, high), failing);

  // A fail low happens at the first move, and so does its re-search.
  for (std::size_t low = out.find("Fail low\n"); low != std::string::npos; low = out.find("Fail low\n", low + 1)) {
    EXPECT_NE(moveNumberBefore(out, low).find("( 1/"), std::string::npos);
    const std::string next = moveNumberAfter(out, low);
    if (!next.empty()) {
      EXPECT_NE(next.find("( 1/"), std::string::npos) << next;
    }
  }
}

TEST_F(SearchTest, DepthLimitEndsTheSearchAfterThatIteration) {
  load(Middlegame);
  limits.depth = 3;
  limits.ignoreBudget = true;
  testing::internal::CaptureStdout();
  const std::int32_t score = search();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(searchProgress.iterationDepth, 3);
  EXPECT_EQ(thePosition.pvTable[RootPly].count, 3);
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].score, score);
  EXPECT_TRUE(isLegal(thePosition.pvTable[RootPly].entries[1].move));
  EXPECT_EQ(out.find("[4]"), std::string::npos);
}

TEST_F(SearchTest, DrawScoreAtDepthFortyEndsTheSearchAlsoInAnalysis) {
  // King and knight against king: every interior node is a draw by material, so from depth 2 on
  // every iteration scores 0.
  for (std::uint8_t analysing : {0, 1}) {
    load("8/8/8/4k3/8/8/8/4KN2 w - - 0 1");
    limits.analyse = analysing != 0;
    limits.ignoreBudget = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(search(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(searchProgress.iterationDepth, 39) << "analysis " << int{analysing};
    EXPECT_FALSE(abortSearch);
  }
}

TEST_F(SearchTest, SameSearchTwiceGivesTheSameMoveScoreAndNodes) {
  useTable();
  limits.depth = 5;
  limits.ignoreBudget = true;
  std::int32_t scores[2];
  std::int32_t nodes[2];
  Move moves[2];
  for (int run = 0; run < 2; ++run) {
    delete table;
    useTable();
    load(Middlegame);
    testing::internal::CaptureStdout();
    scores[run] = search();
    testing::internal::GetCapturedStdout();
    nodes[run] = nodeCount;
    moves[run] = thePosition.pvTable[RootPly].entries[1].move;
  }
  EXPECT_EQ(scores[0], scores[1]);
  EXPECT_EQ(nodes[0], nodes[1]);
  EXPECT_EQ(moves[0], moves[1]);
}

TEST_F(SearchTest, NoLegalMoveFailsLowAndScoresZero) {
  load("R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1");
  const ScoredMove earlier{encodeMove(52, 36, Pawn), 77};
  thePosition.pvTable[RootPly].entries[1] = earlier;
  testing::internal::CaptureStdout();
  EXPECT_EQ(search(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fail low\n");
  // The caller must not play it: the driver handles positions without a legal move.
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].move, earlier.move);
}

using search_test::BudgetCase;

class BudgetTest : public SearchTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(BudgetTest, SetFromTheClockOrTheMoveTime) {
  const BudgetCase& c = GetParam();
  load("7k/8/8/8/8/8/8/KR6 w - - 0 1");
  limits.clock = c.clock;
  limits.moveTime = c.moveTime;
  limits.depth = 1;
  testing::internal::CaptureStdout();
  search();
  testing::internal::GetCapturedStdout();
  // A depth-1 search of a few moves polls the clock at most once or twice.
  EXPECT_LE(searchClock.budget, c.budget);
  EXPECT_GE(searchClock.budget, c.budget - 2);
}

INSTANTIATE_TEST_SUITE_P(Clocks, BudgetTest, ::testing::ValuesIn(search_test::ClassicBudgetCases),
                         [](const ::testing::TestParamInfo<BudgetCase>& tested) {
                           return "Clock" + std::to_string(tested.param.clock) + "_MoveTime" +
                                  std::to_string(tested.param.moveTime);
                         });

TEST_F(SearchTest, OneCentisecondStillPlaysALegalMoveFromDepthOne) {
  load(Middlegame);
  limits.clock = 100;
  const auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  search();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_LT(secondsSince(start), 1.0);
  EXPECT_TRUE(isLegal(thePosition.pvTable[RootPly].entries[1].move));
  EXPECT_NE(out.find("\r [1] ( 1/"), std::string::npos);
  EXPECT_NE(out.find("n: "), std::string::npos) << "the first iteration reports a best move";
}

TEST_F(SearchTest, FixedMoveTimeIsAHardLimit) {
  load(Middlegame);
  limits.moveTime = 30;
  const auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  search();
  testing::internal::GetCapturedStdout();
  const double elapsed = secondsSince(start);
  EXPECT_LT(elapsed, 0.30);  // a tenth and a tenth of a second are kept in hand: 17 cs of search
  EXPECT_GT(elapsed, 0.12);
  EXPECT_TRUE(isLegal(thePosition.pvTable[RootPly].entries[1].move));
}

// Input sent on a pipe that stands in for standard input stops the search at the next poll.
class PendingInputTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    writeEnd = redirectStdinToPipe(savedStdin);
    ASSERT_GE(writeEnd, 0);
    limits.ignoreInput = false;
  }
  void TearDown() override {
    restoreStdin(savedStdin, writeEnd);
    SearchTest::TearDown();
  }
  int savedStdin = -1;
  int writeEnd = -1;
};

TEST_F(PendingInputTest, StopsTheSearchAndTheBestMoveStands) {
  load(Middlegame);
  limits.clock = 30000;  // ten seconds of budget: only the input can end the search early
  ASSERT_EQ(write(writeEnd, "quit\n", 5), 5);
  const auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  const std::int32_t score = search();
  testing::internal::GetCapturedStdout();
  EXPECT_LT(secondsSince(start), 1.0);
  EXPECT_TRUE(abortSearch);
  EXPECT_TRUE(isLegal(thePosition.pvTable[RootPly].entries[1].move));
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].score, score);
  const std::string journalText = readJournal();
  EXPECT_NE(journalText.find("Abort\n"), std::string::npos);
  EXPECT_NE(journalText.find("Abort est a true\n"), std::string::npos);
  // The poll consumed nothing: the word is still there for the main loop.
  char word[WORD_SIZE];
  ASSERT_TRUE(readInputWord(word, WORD_SIZE));
  EXPECT_STREQ(word, "quit");
}

TEST_F(PendingInputTest, AnalysisRunsUntilInputArrives) {
  load(Middlegame);
  limits.analyse = true;
  game.analyzeMode = 1;  // the front end's flag chooses the analysis texts
  chooseSession(XboardProtocol);
  testing::internal::CaptureStdout();
  // Analysis never looks at the budget; without input it would go on to depth 59.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(write(writeEnd, "exit\n", 5), 5);
  search();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_LT(secondsSince(start), 1.0);
  EXPECT_TRUE(abortSearch);
  EXPECT_EQ(out.find("Mate"), std::string::npos);
  EXPECT_NE(out.find("stat01: "), std::string::npos);
}

// A harness that replays sessions (the fuzzer) bounds each search by nodes and says from which count the
// input waiting is seen; the clock stops nothing, so the same search stops at the same node every time.
class ReplayedSearchTest : public PendingInputTest {
 protected:
  void TearDown() override {
    replayBoundsOfNextSearch = nullptr;
    PendingInputTest::TearDown();
  }
  static ReplayBounds bounds;
  static ReplayBounds boundsOfNextSearch() { return bounds; }

  // One search of the middlegame under the bounds; the evaluations it made and the move it chose.
  std::pair<std::int32_t, Move> replay(ReplayBounds wanted) {
    bounds = wanted;
    replayBoundsOfNextSearch = boundsOfNextSearch;
    load(Middlegame);
    testing::internal::CaptureStdout();
    search();
    testing::internal::GetCapturedStdout();
    return {nodeCount, thePosition.pvTable[RootPly].entries[1].move};
  }
};
ReplayBounds ReplayedSearchTest::bounds{};

// Far beyond the poll's interval: the bound and the input's arrival are seen within it.
constexpr std::int32_t ReplayOvershoot = 400;

TEST_F(ReplayedSearchTest, NodeBoundStopsTheSearchWhateverTheClockSays) {
  limits.moveTime = 1;  // a centisecond: the clock alone would stop it at once, or not, by chance
  constexpr std::int32_t Bound = 3000;
  const auto first = replay(ReplayBounds{Bound, Bound});
  EXPECT_GE(first.first, Bound);
  EXPECT_LT(first.first, Bound + ReplayOvershoot);
  EXPECT_TRUE(isLegal(first.second));
  EXPECT_EQ(replay(ReplayBounds{Bound, Bound}), first);
}

TEST_F(ReplayedSearchTest, InputIsSeenFromTheCountTheHarnessChose) {
  ASSERT_EQ(write(writeEnd, "?\n", 2), 2);
  struct Case {
    std::int32_t inputFrom;
  };
  for (const Case c : {Case{0}, Case{1500}, Case{4000}}) {
    SCOPED_TRACE(c.inputFrom);
    const auto result = replay(ReplayBounds{100000, c.inputFrom});
    EXPECT_TRUE(abortSearch);
    EXPECT_GE(result.first, c.inputFrom);
    EXPECT_LT(result.first, c.inputFrom + ReplayOvershoot);
  }
  // The poll consumed nothing: the word is still there for the main loop.
  char word[WORD_SIZE];
  ASSERT_TRUE(readInputWord(word, WORD_SIZE));
  EXPECT_STREQ(word, "?");
}

TEST_F(SearchTest, BookMoveAnswers1000BeforeAnythingIsReset) {
  load(StartFen);
  // A one-entry book holding the position after e2e4, entered by White.
  const Move e2e4 = findMove("e2e4");
  makeMove(thePosition, RootPly, ScoredMove{e2e4, 0}, White);
  BookEntry entry{static_cast<std::uint32_t>(thePosition.hashKey), static_cast<std::uint32_t>(thePosition.hashKey >> 32),
                  White, 0, 5};
  unmakeMove(thePosition, RootPly, e2e4, White);
  BookEntry* savedEntries = openingBook.entries;
  openingBook.entries = &entry;
  openingBook.entryCount = 1;
  nodeCount = 4321;
  searchStatistics.ttHits = 9;

  const std::int32_t score = search();
  openingBook.entries = savedEntries;
  openingBook.entryCount = 0;
  EXPECT_EQ(score, 1000);
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].move, e2e4);
  EXPECT_EQ(nodeCount, 4321);
  EXPECT_EQ(searchStatistics.ttHits, 0);
}

// A game's searches give the position back exactly: man sets, board and key agree. After a pass the
// other side once read a stale entry of castling rights and castled with a king long gone, from an empty
// square; the unmake left a king on the board that the sets did not have, and the engine refused the
// next legal move (a refereed game, Black having castled long the move before).
TEST_F(SearchTest, SearchesAfterCastlingGiveThePositionBack) {
  useTable();
  load("r3k2r/ppp1bpBp/4b1p1/4P3/2Pp1P2/3B4/PP4PP/R4RK1 b kq - 0 21");
  limits.depth = 9;
  limits.ignoreBudget = true;
  testing::internal::CaptureStdout();
  search();
  const Move castling = findMove("e8c8");
  ASSERT_NE(castling, 0u);
  makeGameMove(thePosition, ScoredMove{castling, 0}, side);
  side ^= 1;
  const std::string before = fenOf(thePosition, side);
  search();
  testing::internal::GetCapturedStdout();
  const char* why = "";
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;
  EXPECT_EQ(fenOf(thePosition, side), before);
}

}  // namespace
}  // namespace search_test
