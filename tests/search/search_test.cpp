// Interior and root search: mate and stalemate scores, draws in the tree, null-move conditions, thinking output.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
#include <string>

#include "search/search_fixture.h"

namespace search_test {
namespace {

constexpr const char* BackRankMated = "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1";
constexpr const char* Stalemated = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
constexpr int Sentinel = -7;


TEST_F(SearchTest, CheckmatedSideScoresMateCountedFromTheRoot) {
  for (int ply : {2, 5, 31, 58}) {
    for (int depth : {1, 4}) {
      load(BackRankMated);
      thePosition.inCheckAt[ply] = true;
      EXPECT_EQ(alphaBeta(thePosition, depth, ply, side, -INFINITE_SCORE, INFINITE_SCORE, true), -MATE_SCORE + ply)
          << "ply " << ply << " depth " << depth;
    }
  }
}

TEST_F(SearchTest, NodesAtOrPastThePlyLimitAnswerBeta) {
  load(BackRankMated);
  EXPECT_EQ(alphaBeta(thePosition, 3, MAX_PLY, side, -50, 70, true), 70);
  EXPECT_EQ(quiesce(thePosition, MAX_PLY, side, -50, 70), 70);
}

TEST_F(SearchTest, AbortAndSpentBudgetAnswerBetaUnlessAnalysing) {
  load(StartFen);
  abortSearch = 1;
  EXPECT_EQ(alphaBeta(thePosition, 3, 2, side, -50, 70, true), 70);
  abortSearch = 0;

  searchClock.budget = 0;
  EXPECT_EQ(alphaBeta(thePosition, 2, 2, side, -50, 70, true), 70);
  // Analysis and the tool's fixed-depth searches never look at the budget.
  searchLimits.analyse = true;
  EXPECT_NE(alphaBeta(thePosition, 2, 2, side, -50, 70, true), 70);
  searchLimits.analyse = false;
  searchLimits.ignoreBudget = true;
  EXPECT_NE(alphaBeta(thePosition, 2, 2, side, -50, 70, true), 70);
}

TEST_F(SearchTest, StalemateScoresZeroAndLeavesNoTableEntry) {
  useTable();
  load(Stalemated);
  EXPECT_EQ(alphaBeta(thePosition, 3, 2, side, -100, 100, true), 0);
  const TTEntry& slot = table->slot(thePosition, side);
  EXPECT_EQ(slot.keyLow | slot.keyHigh | slot.dataLow | slot.dataHigh, 0u);

  // The checkmate beside it is stored.
  load(BackRankMated);
  thePosition.inCheckAt[2] = true;
  EXPECT_EQ(alphaBeta(thePosition, 3, 2, side, -100, 100, true), -MATE_SCORE + 2);
  const TTEntry& mateSlot = table->slot(thePosition, side);
  EXPECT_EQ(mateSlot.keyLow, static_cast<std::uint32_t>(thePosition.hashKey));
}

// Knights out and back: after g1f3 g8f6 f3g1 f6g8 g1f3 the position after the first g1f3 is back.
class RepetitionTest : public SearchTest {
 protected:
  void playKnightDance() {
    load(StartFen);
    for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3"}) {
      const Move move = findMove(text);
      ASSERT_NE(move, 0u) << text;
      makeGameMove(thePosition, ScoredMove{move, 0}, side);
      side ^= 1;
    }
  }
};

TEST_F(RepetitionTest, FirstRepetitionInsideTheTreeScoresZero) {
  playKnightDance();
  const ScoredMove marker{encodeMove(62, 45, Knight), 17};
  const ScoredMove old{encodeMove(1, 18, Knight), 5};

  // The parent would take the draw (beta > 0): the move that led here joins its line.
  thePosition.lineMoves[2] = marker;
  thePosition.pvTable[RootPly].entries[1] = old;
  EXPECT_EQ(alphaBeta(thePosition, 4, 2, side, -100, 100, true), 0);
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].move, marker.move);

  // With beta at or below 0 the line is left alone.
  thePosition.pvTable[RootPly].entries[1] = old;
  EXPECT_EQ(alphaBeta(thePosition, 4, 2, side, -100, 0, true), 0);
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].move, old.move);
}

// A null move that refutes the node returns before the picker is started, so searchProgress.pickPhase of the node
// keeps a sentinel exactly when the null move was tried (the side to move is far ahead in all cases).
struct NullMoveCase {
  const char* name;
  const char* fen;
  int depth;
  bool inCheck;
  bool nullOk;
  bool tried;
};

void PrintTo(const NullMoveCase& c, std::ostream* out) { *out << c.name; }

const NullMoveCase NullMoveCases[] = {
    {"six men, depth 4", "7k/p7/8/8/8/8/PPPPP3/3QK3 w - - 0 1", 4, false, true, true},
    {"six men, depth 3", "7k/p7/8/8/8/8/PPPPP3/3QK3 w - - 0 1", 3, false, true, false},
    {"five men", "7k/p7/8/8/8/8/PPPP4/3QK3 w - - 0 1", 4, false, true, false},
    {"in check", "7k/p7/8/8/1b6/8/PP3PPP/3QK3 w - - 0 1", 4, true, true, false},
    {"not allowed", "7k/p7/8/8/8/8/PPPPP3/3QK3 w - - 0 1", 4, false, false, false},
    {"black, six men", "3qk3/ppppp3/8/8/8/8/P7/7K b - - 0 1", 5, false, true, true},
};

class NullMoveTest : public SearchTest, public ::testing::WithParamInterface<NullMoveCase> {};

TEST_P(NullMoveTest, TriedOnlyWithMenDepthAndNoCheck) {
  const NullMoveCase& c = GetParam();
  load(c.fen);
  thePosition.inCheckAt[2] = c.inCheck;
  searchProgress.pickPhase[2] = Sentinel;
  thePosition.epSquareWhite[3] = 44;
  thePosition.epSquareBlack[3] = 20;
  const std::int32_t score = alphaBeta(thePosition, c.depth, 2, side, 0, 1, c.nullOk);
  EXPECT_GE(score, 1);
  EXPECT_EQ(searchProgress.pickPhase[2] == Sentinel, c.tried);
  if (c.tried) {
    // The en-passant squares of the next ply come back as they were.
    EXPECT_EQ(thePosition.epSquareWhite[3], 44);
    EXPECT_EQ(thePosition.epSquareBlack[3], 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Conditions, NullMoveTest, ::testing::ValuesIn(NullMoveCases),
                         [](const ::testing::TestParamInfo<NullMoveCase>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST_F(SearchTest, TableHitWithoutCutForbidsTheNullMove) {
  useTable();
  load(NullMoveCases[0].fen);
  // An upper bound of 500 at depth 10: above alpha 0, so it gives no cut.
  thePosition.pvTable[2].entries[2] = ScoredMove{0, 0};
  ASSERT_TRUE(table->storeResult(thePosition, 2, 10, side, 500, 600));
  searchProgress.pickPhase[2] = Sentinel;
  alphaBeta(thePosition, 4, 2, side, 0, 1, true);
  EXPECT_NE(searchProgress.pickPhase[2], Sentinel);
}

TEST_F(SearchTest, PrincipalVariationTravelsUpToTheRootRow) {
  load("6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1");  // Black to move, White mates with a1a8 next
  const Move blackMove = findMove("g8h8");
  ASSERT_NE(blackMove, 0u);
  searchProgress.iterationDepth = 2;
  thePosition.lineMoves[2] = ScoredMove{blackMove, 0};
  makeMove(thePosition, RootPly, ScoredMove{blackMove, 0}, Black);
  thePosition.inCheckAt[2] = false;
  // White to move at ply 2 with a mate in one: the line a1a8 is written into row 1 behind g8h8.
  const std::int32_t score = alphaBeta(thePosition, 2, 2, White, -INFINITE_SCORE, INFINITE_SCORE, true);
  EXPECT_EQ(score, MATE_SCORE - 3);  // Black is mated at ply 3
  EXPECT_EQ(moveText(thePosition.pvTable[RootPly].entries[1].move), "g8h8");
  EXPECT_EQ(moveText(thePosition.pvTable[RootPly].entries[2].move), "a1a8");
}

// Thinking output of a new best root move in each mode.
class ThinkingTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    load(StartFen);
    MoveList& pv = thePosition.pvTable[RootPly];
    pv.entries[1] = ScoredMove{findMove("e2e4"), 0};
    pv.entries[2] = ScoredMove{encodeMove(12, 28, Pawn), 0};
    pv.entries[3] = ScoredMove{encodeMove(62, 45, Knight), 0};
    thePosition.lineMoves[2] = ScoredMove{pv.entries[1].move, 35};
    thePosition.moveLists[RootPly].cursor = 1;
    thePosition.moveLists[RootPly].count = 20;
    nodeCount = 1234;
    searchClock.thinkStart = readClock() - 150;
    searchClock.deepeningStart = readClock() - 250;
  }
  std::string think() {
    testing::internal::CaptureStdout();
    recordNewBestLine(thePosition, side, 3);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ThinkingTest, ConsoleLineAndJournal) {
  const std::string out = think();
  EXPECT_TRUE(matchesPattern(out, "\r [3] ( 2/20)  n:     1234  1.5#      0.35 e2e4 e7e5 g1f3 \n")) << out;
  EXPECT_TRUE(matchesPattern(readJournal(), "\r[ 3] ( 2/20) n:     1234   1.5#      0.35 e2e4 e7e5 g1f3 \n"))
      << readJournal();
  EXPECT_EQ(thePosition.pvTable[RootPly].count, 3);
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].score, 35);
}

TEST_F(ThinkingTest, ProtocolLineWithPost) {
  chooseSession(XboardProtocol);
  const std::string out = think();
  EXPECT_TRUE(matchesPattern(out, "3 35 15# 1234 e2e4 e7e5 g1f3 \n")) << out;
  EXPECT_TRUE(matchesPattern(readJournal(), "[ 3] ( 2/20) n:     1234   1.5#      0.35 e2e4 e7e5 g1f3 \n"))
      << readJournal();
}

TEST_F(ThinkingTest, AnalysisLineLeavesItsParenthesisOpen) {
  chooseSession(XboardProtocol);
  game.analyzeMode = 1;
  const std::string out = think();
  // Time since the iterations began, not since the driver's start.
  EXPECT_TRUE(matchesPattern(out, "3 35 25# 1234 (e2e4 e7e5 g1f3 \n")) << out;
}

TEST_F(ThinkingTest, ProtocolWithoutPostWritesNothing) {
  chooseSession(XboardProtocol);
  session.postThinking = 0;
  EXPECT_EQ(think(), "");
  EXPECT_EQ(readJournal(), "");
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].score, 35);
}

TEST_F(ThinkingTest, StaleTailOfTheLineIsNotShown) {
  // A table answer wrote no line below it: what the row held before is no continuation of this one.
  struct Case {
    Move third;
    const char* shown;
  };
  const Case cases[] = {
      {encodeMove(0, 0, Rook), "e2e4 e7e5 "},        // a8a8, no move at all
      {encodeMove(51, 35, Pawn), "e2e4 e7e5 d2d4 "},  // a real reply
      {encodeMove(11, 27, Pawn), "e2e4 e7e5 "},       // a Black move where White is to move
      {encodeMove(57, 42, Knight), "e2e4 e7e5 b1c3 "},
  };
  for (const Case& c : cases) {
    thePosition.pvTable[RootPly].entries[3] = ScoredMove{c.third, 0};
    frontend_test::clearJournal();
    const std::string out = think();
    SCOPED_TRACE(out);
    EXPECT_EQ(out.substr(out.find("0.35 ") + 5), std::string(c.shown) + "\n");
    const std::string journal = readJournal();
    EXPECT_EQ(journal.substr(journal.find("0.35 ") + 5), std::string(c.shown) + "\n");
    chooseSession(XboardProtocol);
    const std::string protocolLine = think();
    EXPECT_EQ(protocolLine.substr(protocolLine.find("1234 ") + 5), std::string(c.shown) + "\n");
    chooseSession(ConsoleProtocol);
  }
  // The walk leaves the position and the search's per-ply state as they were.
  EXPECT_EQ(thePosition.moveCount, 0);
  const char* why = "";
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;
}

TEST_F(ThinkingTest, NegativeScoreInPawns) {
  thePosition.lineMoves[2].score = -1250;
  const std::string out = think();
  EXPECT_NE(out.find("   -12.50 e2e4"), std::string::npos) << out;
}

// Progress lines of one root iteration, by mode.
class RootProgressTest : public SearchTest {
 protected:
  std::string searchDepthOne() {
    load(StartFen);
    MoveList& root = thePosition.moveLists[RootPly];
    root = legalMoves();
    root.cursor = -1;
    searchProgress.iterationDepth = 1;
    nodeCount = 0;
    searchClock.deepeningStart = readClock();
    testing::internal::CaptureStdout();
    score = searchRoot(thePosition, 1, side, -INFINITE_SCORE, INFINITE_SCORE);
    return testing::internal::GetCapturedStdout();
  }
  std::int32_t score = 0;
};

TEST_F(RootProgressTest, ConsoleOverwritesOneProgressLinePerMove) {
  const std::string out = searchDepthOne();
  EXPECT_EQ(out.rfind("\r [1] ( 1/20)", 0), 0u) << out;
  EXPECT_NE(out.find("\r [1] (20/20)"), std::string::npos);
  // Only the thinking lines end with a newline.
  const long thinkingLines = countOccurrences(out, "  n: ");
  EXPECT_GE(thinkingLines, 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), thinkingLines);
  EXPECT_TRUE(isLegal(thePosition.pvTable[RootPly].entries[1].move));
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].score, score);
}

TEST_F(RootProgressTest, AnalysisWritesStatusBeforeEveryMove) {
  game.analyzeMode = 1;
  chooseSession(XboardProtocol);
  const std::string out = searchDepthOne();
  const std::vector<std::string> lines = linesOf(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(matchesPattern(lines.front(), "stat01: @ 0 1 19 20\n")) << lines.front();
  long lastStatus = 0;
  for (const std::string& line : lines) lastStatus += matchesPattern(line, "stat01: @ @ 1 0 20\n") ? 1 : 0;
  EXPECT_EQ(lastStatus, 1);
  EXPECT_EQ(countOccurrences(out, "stat01:"), 20);
}

TEST_F(RootProgressTest, ProtocolOutsideAnalysisShowsOnlyThinking) {
  chooseSession(XboardProtocol);
  const std::string out = searchDepthOne();
  EXPECT_EQ(out.find("stat01"), std::string::npos);
  EXPECT_EQ(out.find('\r'), std::string::npos);
  const std::vector<std::string> lines = linesOf(out);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_TRUE(matchesPattern(line, "1 @ @ @ ???? \n")) << line;
}

TEST_F(SearchTest, EmptyRootListAnswersAlphaSilently) {
  load(BackRankMated);
  MoveList& root = thePosition.moveLists[RootPly];
  root.count = 0;
  root.cursor = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(searchRoot(thePosition, 1, side, -77, 99), -77);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The board editor keeps every castling bit, rook or none. The killers, table moves and last line of an
// earlier search (one of a position with its rooks at home, stopped by input) hold castlings; offered
// again in the edited position, one was made with no rook on its corner and the men no longer matched
// their sets ("man sets differ from the board"; a build without the check went on with a phantom rook).
TEST_F(SearchTest, CastlingsLeftByAnEarlierSearchAreNotMadeWithoutTheirRooks) {
  char reply[REPLY_SIZE];
  for (const char* word : {"edit", "#", "Ke1", "Pa2", "Ph2", "c", "Ke8", "Pa7", "Ph7", "."}) {
    processInput(word, reply);
    ASSERT_STREQ(reply, "") << word;
  }
  ASSERT_EQ(thePosition.board[60], King);
  static Position before;
  before = thePosition;
  const Move castlings[2] = {encodeMove(4, 2, King, 0, true), encodeMove(60, 62, King, 0, true)};
  for (int ply = 0; ply < PLY_SLOTS; ++ply) {
    thePosition.killers[ply] = KillerPair{castlings[Black], 0, castlings[White], 0};
    thePosition.hashMoves[ply] = ScoredMove{castlings[ply % 2 == 1 ? White : Black], 0};
  }
  limits.depth = 4;
  search();
  const char* why = "";
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;
  EXPECT_EQ(std::memcmp(thePosition.board, before.board, sizeof before.board), 0);
  EXPECT_EQ(thePosition.manSets[WhiteRooks] | thePosition.manSets[BlackRooks], 0u);
}

}  // namespace
}  // namespace search_test
