// Quiescence search boundary cases (ply limit, stand pat, delta margin, king capture, illegal captures) and the list sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

namespace {

constexpr std::int32_t Wide = INFINITE_SCORE;

std::string squareName(int sq) { return {static_cast<char>('a' + sq % 8), static_cast<char>('8' - sq / 8)}; }
std::string moveText(Move move) { return squareName(moveFrom(move)) + squareName(moveTo(move)); }

class QuiesceTest : public ::testing::Test {
 protected:
  void SetUp() override { savedNodeCount = nodeCount; }
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
    std::fill(std::begin(searchProgress.pickPhase), std::end(searchProgress.pickPhase), 0);
    nodeCount = savedNodeCount;
  }

  void load(const char* fen) {
    const char* error = "";
    std::uint8_t loadedSide = White;
    ASSERT_TRUE(loadFen(thePosition, fen, loadedSide, &error)) << fen << ": " << error;
  }

  // The stand pat as the search sees it: the mover's view, an exact 0 counted as 1.
  static std::int32_t standPatOf(std::uint8_t side) {
    const std::int32_t value = side == White ? evaluate(thePosition) : -evaluate(thePosition);
    return value == 0 ? 1 : value;
  }

  static std::int32_t balanceOf(std::uint8_t side) {
    const std::int32_t balance = thePosition.whiteMaterial - thePosition.blackMaterial;
    return side == White ? balance : -balance;
  }

  std::int32_t savedNodeCount = 0;
};

TEST_F(QuiesceTest, PlyLimitAnswersBetaWithoutEvaluating) {
  load(StartFen);
  nodeCount = 0;
  EXPECT_EQ(quiesce(thePosition, MAX_PLY, White, -100, 77), 77);
  EXPECT_EQ(quiesce(thePosition, MAX_PLY + 1, Black, -100, 77), 77);
  EXPECT_EQ(nodeCount, 0);
  // One ply earlier the node is searched: one evaluation, stand pat 1 inside the window.
  EXPECT_EQ(quiesce(thePosition, MAX_PLY - 1, White, -100, 77), 1);
  EXPECT_EQ(nodeCount, 1);
}

struct StandPatCase {
  std::uint8_t side;
  std::int32_t alpha;
  std::int32_t beta;
  std::int32_t expected;
};
void PrintTo(const StandPatCase& c, std::ostream* os) {
  *os << (c.side == White ? "White" : "Black") << " (" << c.alpha << ", " << c.beta << ") -> " << c.expected;
}

class QuiesceStandPatTest : public QuiesceTest, public ::testing::WithParamInterface<StandPatCase> {};

TEST_P(QuiesceStandPatTest, EvenPositionStandsPatAtOne) {
  load(StartFen);
  ASSERT_EQ(evaluate(thePosition), 0);
  const StandPatCase& c = GetParam();
  EXPECT_EQ(quiesce(thePosition, 2, c.side, c.alpha, c.beta), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, QuiesceStandPatTest,
                         ::testing::Values(StandPatCase{White, -50, 50, 1}, StandPatCase{Black, -50, 50, 1},
                                           StandPatCase{White, 0, 1, 1},     // 1 reaches beta: returned as it is
                                           StandPatCase{Black, -20, 0, 1},   // fail high above beta
                                           StandPatCase{White, 1, 50, 1},    // does not beat alpha
                                           StandPatCase{Black, 5, 50, 5}));

TEST_F(QuiesceTest, RaisedAlphaPutsTheMoveThatLedHereIntoTheParentLine) {
  load(StartFen);
  const ScoredMove ledHere{encodeMove(52, 36, Pawn), 17};
  const ScoredMove untouched{encodeMove(51, 35, Pawn), -4};

  thePosition.lineMoves[3] = ledHere;
  thePosition.pvTable[2].entries[2] = untouched;
  EXPECT_EQ(quiesce(thePosition, 3, Black, -50, 50), 1);
  EXPECT_EQ(thePosition.pvTable[2].entries[2].move, ledHere.move);
  EXPECT_EQ(thePosition.pvTable[2].entries[2].score, ledHere.score);

  // Alpha not raised: the parent's line stays as it was.
  thePosition.pvTable[2].entries[2] = untouched;
  EXPECT_EQ(quiesce(thePosition, 3, Black, 5, 50), 5);
  EXPECT_EQ(thePosition.pvTable[2].entries[2].move, untouched.move);
}

// Each row sets alpha = the mover's material balance + 100 + margin, then reads which captures the node kept
// (the node's list holds them, best first, after the search).
struct MarginCase {
  const char* name;
  const char* fen;
  std::uint8_t side;
  std::int32_t margin;
  std::vector<std::string> kept;
};
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.name; }

class QuiesceMarginTest : public QuiesceTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(QuiesceMarginTest, PreFilterKeepsOnlyCapturesThatCanReachAlpha) {
  const MarginCase& c = GetParam();
  load(c.fen);
  const std::int32_t alpha = balanceOf(c.side) + 100 + c.margin;
  ASSERT_LT(standPatOf(c.side), alpha) << "the stand pat must not move alpha in this fixture";
  EXPECT_GE(quiesce(thePosition, 2, c.side, alpha, Wide), alpha);
  const MoveList& list = thePosition.moveLists[2];
  std::vector<std::string> kept;
  for (int i = 0; i < list.count; ++i) kept.push_back(moveText(list.entries[i].move));
  EXPECT_EQ(kept, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, QuiesceMarginTest,
    ::testing::Values(
        // Queen d1 can take the loose rook a4 and the loose pawn d5 (exchange +100, so only the margin drops it).
        MarginCase{"PawnBelowMarginDropped", "7k/8/8/3p4/r7/8/8/3Q3K w - - 0 1", White, 101, {"d1a4"}},
        MarginCase{"PawnAtMarginKept", "7k/8/8/3p4/r7/8/8/3Q3K w - - 0 1", White, 100, {"d1a4", "d1d5"}},
        MarginCase{"BlackPawnBelowMarginDropped", "3q3k/8/8/R7/3P4/8/8/7K b - - 0 1", Black, 101, {"d8a5"}},
        MarginCase{"BlackPawnAtMarginKept", "3q3k/8/8/R7/3P4/8/8/7K b - - 0 1", Black, 100, {"d8a5", "d8d4"}},
        // e4xd5 trades pawns, but the whole exchange on d5 loses (pawn c6, queen d1 and rook d8 join in: -800).
        // With nothing to make up it is kept without asking the exchange; with a margin it is not.
        MarginCase{"EvenTradeKeptWithoutMargin", "3r2k1/8/2p5/3p4/4P3/8/8/3Q2K1 w - - 0 1", White, 0, {"e4d5"}},
        MarginCase{"EvenTradeNeedsExchangeWithMargin", "3r2k1/8/2p5/3p4/4P3/8/8/3Q2K1 w - - 0 1", White, 1, {}},
        MarginCase{"BlackEvenTradeKeptWithoutMargin", "3q2k1/8/8/4p3/3P4/2P5/8/3R2K1 b - - 0 1", Black, 0,
                   {"e5d4"}},
        MarginCase{"BlackEvenTradeNeedsExchangeWithMargin", "3q2k1/8/8/4p3/3P4/2P5/8/3R2K1 b - - 0 1", Black, 1,
                   {}}),
    [](const ::testing::TestParamInfo<MarginCase>& param) { return std::string(param.param.name); });

// White rook e1 attacks the Black king e8; White is to move at this node (the previous move left the king en prise).
struct KingCaptureCase {
  const char* name;
  std::int32_t margin;  // alpha = the mover's balance + 100 + margin
  bool refuted;
};
void PrintTo(const KingCaptureCase& c, std::ostream* os) { *os << c.name; }

class QuiesceKingCaptureTest : public QuiesceTest, public ::testing::WithParamInterface<KingCaptureCase> {};

TEST_P(QuiesceKingCaptureTest, TakingTheKingAnswersBetaUnlessTheMarginDropsIt) {
  load("4k3/8/8/8/8/8/8/K3R3 b - - 0 1");
  const KingCaptureCase& c = GetParam();
  const std::int32_t alpha = balanceOf(White) + 100 + c.margin;
  const std::int32_t beta = alpha + 5000;
  ASSERT_LT(standPatOf(White), alpha);
  nodeCount = 0;
  EXPECT_EQ(quiesce(thePosition, 2, White, alpha, beta), c.refuted ? beta : alpha);
  EXPECT_EQ(nodeCount, 1) << "no move is made below a king capture";
  EXPECT_EQ(thePosition.board[4], -King);
}

INSTANTIATE_TEST_SUITE_P(Margins, QuiesceKingCaptureTest,
                         ::testing::Values(KingCaptureCase{"SmallMargin", 0, true},
                                           KingCaptureCase{"KingValueAtMargin", 2000, true},
                                           KingCaptureCase{"KingValueBelowMargin", 2001, false}),
                         [](const ::testing::TestParamInfo<KingCaptureCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(QuiesceTest, CaptureThatExposesTheOwnKingIsPassedOver) {
  // Knight e2 could take the queen d4, but the rook e8 pins it to the king e1.
  load("4r2k/8/8/8/3q4/8/4N3/4K3 w - - 0 1");
  const std::int32_t standPat = standPatOf(White);
  std::int8_t before[64];
  std::copy(std::begin(thePosition.board), std::end(thePosition.board), before);
  nodeCount = 0;
  EXPECT_EQ(quiesce(thePosition, 2, White, -Wide, Wide), standPat);
  EXPECT_EQ(nodeCount, 1) << "the illegal capture is not searched";
  EXPECT_EQ(moveText(thePosition.lineMoves[3].move), "e2d4");  // made, recorded, then taken back
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(thePosition.board)));
}

TEST_F(QuiesceTest, WinningCaptureScoresThePositionAfterIt) {
  // Without the pin the knight takes the queen and Black, left with its king, can only stand pat.
  load("7k/8/8/8/3N4/8/8/4K3 b - - 0 1");
  const std::int32_t afterCapture = standPatOf(White);
  load("7k/8/8/8/3q4/8/4N3/4K3 w - - 0 1");
  ASSERT_GT(afterCapture, standPatOf(White));
  nodeCount = 0;
  EXPECT_EQ(quiesce(thePosition, 2, White, -Wide, Wide), afterCapture);
  EXPECT_EQ(nodeCount, 2);
  // A window that the capture cannot reach leaves alpha as it was.
  EXPECT_EQ(quiesce(thePosition, 2, White, afterCapture + 10, Wide), afterCapture + 10);
  // With beta below it the reply fails low at its alpha (-beta), so the capture answers exactly beta.
  EXPECT_EQ(quiesce(thePosition, 2, White, -Wide, afterCapture - 10), afterCapture - 10);
}

}  // namespace
