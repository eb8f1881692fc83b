// Static evaluation: worked values, truncation and boundary cases, and colour-mirror symmetry.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <random>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

namespace {

void loadOrFail(const char* fen) {
  std::uint8_t side = White;
  const char* error = "";
  ASSERT_TRUE(loadFen(thePosition, fen, side, &error)) << fen << ": " << error;
}

class EvaluationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

struct EvalCase {
  const char* name;
  const char* fen;
  std::int32_t expected;
};

void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.fen; }

// Expected values worked by hand; the comment says which terms do not cancel.
const EvalCase EvalCases[] = {
    {"StartPosition", StartFen, 0},
    // The e-pawn leaves -40 on e2 for +8 on e4.
    {"AfterE4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 48},
    {"AfterE4E5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 0},
    // Castled king on g1 reads 40 behind a full shield: 40 * 4000 / 3100 = 51.
    {"ItalianAfterCastling", "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4", 51},
    // 100 material + 8 square - 20 isolated + 30 passed; the endgame kings cancel.
    {"KingAndPawnE4", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 118},
    // 100 + 5 - 20 isolated + 60 passed.
    {"KingAndPawnA7", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 145},
    // Black has exactly 1200: the White king reads the endgame table (g1 = 10); Black's king safety
    // is 40 * 1700 / 3100 = 21; rook b1 on an open file +15.
    {"BlackMaterialAt1200UsesEndgameTable", "3q2k1/5ppp/8/8/8/8/5PPP/1R1Q2K1 w - - 0 1", 504},
    // One more Black pawn (1300): the White king now scores 40 * 1300 / 3100 = 16; the a7 pawn is
    // isolated (+20 for Black) and passed (-10).
    {"BlackMaterialAbove1200UsesKingSafety", "3q2k1/p4ppp/8/8/8/8/5PPP/1R1Q2K1 w - - 0 1", 420},
    // Black has 3100, so the shield sum is not rescaled: the open f-file gives -25 / 2 = -12 (not -13),
    // a = 40 - 12 = 28; Black rooks on c8, d8 open files -30.
    {"NegativeHalfShieldTruncates", "k1rrqq2/5ppp/8/8/8/8/6PP/6K1 w - - 0 1", -2902},
    // No shield at all: a = 40 - 40 - 40 - 20 = -60, -60 * 1400 / 3100 = -27 (not -28); rook d8 -15.
    {"NegativeSafetyProductTruncates", "k2rq3/8/8/8/8/8/8/6K1 w - - 0 1", -1442},
    // King on e1 with files d, e, f empty of pawns: a = -30, -30 * 1400 / 3100 = -13; Black's king
    // reads the endgame table (30); rook a8 -15.
    {"KingOnOpenCentreFiles", "rq2k3/8/8/8/8/8/8/4K3 w - - 0 1", -1458},
    // Pawn storm on the castled king: shields h -10 (pawn on h3), g -5 (g4), f -15 / 2 = -7;
    // a = 18, 18 * 1600 / 3100 = 9; g4 is backward (+8 Black), pawn squares -6 and -4, rook d8 -15.
    {"ShieldAgainstPawnStorm", "k2rq3/8/8/8/6p1/7p/5PPP/6K1 w - - 0 1", -1308},
    // Advanced own shield: h4 -20 - 15, g3 -10 - 15, f2 (-15) / 2 = -7; a = -27, -27 * 1800 / 3100 = -15;
    // pawns: f2 backward -8, passed 10 + 20 + 30, squares 2 + 2.
    {"ShieldOfAdvancedPawns", "k2qq3/8/8/8/7P/6P1/5P2/6K1 w - - 0 1", -1459},
    // e4 is doubled (-10) and e3 is not; both isolated and passed: 200 + 8 - 10 - 20 + 30 - 10 - 20 + 20.
    {"DoubledPawnsOnlyFrontOnePays", "4k3/8/8/8/4P3/4P3/8/4K3 w - - 0 1", 198},
    // Tripled: e4 and e3 pay -10 each, e2 does not.
    {"TripledPawns", "4k3/8/8/8/4P3/4P3/4P3/4K3 w - - 0 1", 238},
    // c2 lags behind d3: backward -8 (not isolated); d3 (-10 square) passed +20, c2 passed +10.
    {"BackwardPawn", "4k3/8/8/8/8/3P4/2P5/4K3 w - - 0 1", 212},
    // Pawns level on neighbouring files do not stop each other: both passed (+30 and -30), both isolated.
    {"LevelPawnsStayPassed", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 14},
    // Open file +15 and seventh rank +20.
    {"RookOpenFileOnSeventh", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", 535},
    {"RookOpenFileOnSixth", "4k3/8/R7/8/8/8/8/4K3 w - - 0 1", 515},
    // Rook on a file with only an enemy pawn: +10; the a7 pawn is isolated (+20 Black) and passed (-10).
    {"RookHalfOpenFile", "4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 420},
};

class EvaluationValues : public EvaluationTest, public ::testing::WithParamInterface<EvalCase> {};

TEST_P(EvaluationValues, MatchesWorkedValue) {
  loadOrFail(GetParam().fen);
  EXPECT_EQ(evaluate(thePosition), GetParam().expected) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Worked, EvaluationValues, ::testing::ValuesIn(EvalCases),
                         [](const ::testing::TestParamInfo<EvalCase>& param) { return std::string(param.param.name); });

// The pawn terms are kept per pawn placement: a value must not depend on what was evaluated before,
// including placements that share one colour's pawns or have none at all.
TEST_F(EvaluationTest, WorkedValuesHoldInAnyOrder) {
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t n = 0; n < std::size(EvalCases); ++n) {
      const EvalCase& c = EvalCases[pass == 0 ? std::size(EvalCases) - 1 - n : n];
      loadOrFail(c.fen);
      EXPECT_EQ(evaluate(thePosition), c.expected) << c.fen << (pass == 0 ? " (backwards)" : " (forwards)");
    }
  }
}

TEST_F(EvaluationTest, EveryCallCountsOneNode) {
  loadOrFail("r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4");
  const std::int32_t before = nodeCount;
  evaluate(thePosition);
  evaluate(thePosition);
  EXPECT_EQ(nodeCount, before + 2);
  nodeCount = before;
}

// Builds into mirrored the colour-flipped vertical mirror of the mailbox of source.
void buildMirror(const Position& source, Position& mirrored) {
  clearPosition(mirrored);
  for (int sq = 0; sq < 64; ++sq) mirrored.board[MirrorSquare[sq]] = static_cast<std::int8_t>(-source.board[sq]);
  setupPosition(mirrored);
}

// The mirrored copy lives outside the stack: a Position holds megabytes of tables.
Position mirroredPosition;

void expectMirrorNegates(const Position& pos, const std::string& what) {
  buildMirror(pos, mirroredPosition);
  EXPECT_EQ(evaluate(pos), -evaluate(mirroredPosition)) << what;
}

std::string boardText(const Position& pos) {
  std::string text;
  for (int sq = 0; sq < 64; ++sq) text += ".PNBRQKkqrbnp"[pos.board[sq] < 0 ? 6 - pos.board[sq] : pos.board[sq]];
  return text;
}

const char* const MirrorFens[] = {
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2kr3r/ppp2ppp/2n5/3q4/3P4/2P2N2/P4PPP/R2QR1K1 w - - 0 15",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/pp3k2/2p5/3p1p2/3P1P2/2P3K1/PP6/8 w - - 0 1",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "3q2k1/p4ppp/8/8/8/8/5PPP/1R1Q2K1 w - - 0 1",
    "rq2k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "1k6/1pp5/8/3P4/8/8/5PPP/2R3K1 w - - 0 1",
    "kr6/ppp5/8/8/8/8/PP6/K7 w - - 0 1",
};

TEST_F(EvaluationTest, MirroredPositionsNegate) {
  for (const char* fen : MirrorFens) {
    loadOrFail(fen);
    expectMirrorNegates(thePosition, fen);
  }
}

// Random placements reach file, rank and material combinations no hand-made list does; legality does
// not matter to the evaluation.
TEST_F(EvaluationTest, RandomPlacementsNegateUnderMirror) {
  static Position random;
  std::mt19937 generator(20261215);
  const auto pick = [&generator](int limit) { return static_cast<int>(generator() % static_cast<unsigned>(limit)); };
  constexpr int Placements = 400;
  for (int n = 0; n < Placements; ++n) {
    clearPosition(random);
    random.board[pick(64)] = King;
    int blackKing;
    do blackKing = pick(64); while (random.board[blackKing] != 0);
    random.board[blackKing] = -King;
    // From bare kings up to a full army, so both sides of the 1200 boundary occur.
    const int men = pick(30);
    for (int m = 0; m < men; ++m) {
      const int kind = 1 + pick(5);
      const int sq = kind == Pawn ? 8 + pick(48) : pick(64);  // pawns never on the first or last rank
      if (random.board[sq] == 0) random.board[sq] = static_cast<std::int8_t>(pick(2) ? kind : -kind);
    }
    setupPosition(random);
    expectMirrorNegates(random, boardText(random));
  }
}

}  // namespace
