// Modern evaluation: colour symmetry, the trace the tuner reads, the pawn hash, terms easy to get wrong and draw scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "modern/evaluation.h"
#include "moves/moves.h"
#include "positions.h"

namespace {

// Hand-made positions: openings, middlegames with open kings, pawn endings, passers, drawish endings.
const char* const KnownFens[] = {
    StartFen,
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/pp3k2/2p5/3p1p2/3P1P2/2P3K1/PP6/8 w - - 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
    "8/5k2/8/2b5/8/3B4/4PK2/8 w - - 0 1",
    "8/8/4k3/8/8/2N5/8/4K2B w - - 0 1",
    "8/8/3k4/8/3b4/8/3RK3/8 b - - 0 1",
};

// Each call overwrites the global thePosition. The assertion returns from this helper alone, so
// after a refused FEN the caller still runs on, with the test already marked as failed. The side
// that loadFen reads is dropped here; callers take it from sideOfFen.
void loadOrFail(const std::string& fen) {
  std::uint8_t side = White;
  const char* error = "";
  ASSERT_TRUE(loadFen(thePosition, fen.c_str(), side, &error)) << fen << ": " << error;
}

// The side to move is the one FEN field that can be a lone b between spaces: castling uses K, Q,
// k, q or a dash, and an en-passant square has two characters. Without that match the side is
// White.
std::uint8_t sideOfFen(const std::string& fen) { return fen.find(" b ") != std::string::npos ? Black : White; }

// The thirteen known positions come first, then those from random games. The colour-flip test
// demands more than 3000 in total, so the games must yield at least 2988.
std::vector<std::string> symmetryPositions() {
  std::vector<std::string> fens(std::begin(KnownFens), std::end(KnownFens));
  const std::vector<std::string> played = randomGamePositions(20261216, 25, 160);
  fens.insert(fens.end(), played.begin(), played.end());
  return fens;
}

// GoogleTest builds a new fixture for each test, so evaluation_ starts new there, but within one
// test it keeps its pawn hash from one evaluateFen call to the next. The board is the global
// thePosition, which the tests share.
class ModernEvaluationTest : public ::testing::Test {
 protected:
  // thePosition outlives the fixture, so without this the last FEN loaded would still be on the
  // board when a later test starts.
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
  // The score is from the side to move's view. The call replaces the board loaded before it, so
  // anything still needed from that board must be read first.
  std::int32_t evaluateFen(const std::string& fen) {
    loadOrFail(fen);
    return evaluation_.evaluate(thePosition, sideOfFen(fen));
  }
  // traceEvaluation is a free function that is handed no Evaluation, so the fixture's evaluation_
  // and its pawn hash play no part in the coefficients.
  EvalTrace traceFen(const std::string& fen) {
    loadOrFail(fen);
    EvalTrace trace{};
    traceEvaluation(thePosition, sideOfFen(fen), trace);
    return trace;
  }
  Evaluation evaluation_;
};

// Ranks swap ends and letters change case: 3pP3 on the fifth rank becomes 3Pp3 on the fourth, and
// d6 becomes d3. The rights Kq turn into k and Q but are written Qk, White's first. The move
// counters stay as they are, and a second flip must restore the text.
TEST(ModernEvaluationHelpers, FlippedFenSwapsEverySideField) {
  EXPECT_EQ(flippedFen("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 0 7"), "r3k2r/8/8/8/3Pp3/8/8/R3K2R b Qk d3 0 7");
  EXPECT_EQ(flippedFen(flippedFen(KnownFens[3])), KnownFens[3]);
}

// Every term must treat the colours alike: the side to move's score is the same after the flip.
TEST_F(ModernEvaluationTest, ScoreIsTheSameAfterFlippingColours) {
  const std::vector<std::string> fens = symmetryPositions();
  // Guards against a thin sample: a loop over few or no positions would pass without proving
  // anything.
  ASSERT_GT(fens.size(), 3000u);
  for (const std::string& fen : fens) {
    const std::int32_t score = evaluateFen(fen);
    ASSERT_EQ(score, evaluateFen(flippedFen(fen))) << fen;
  }
}

// The tuner fits the weights through the trace: it must give back evaluate's score exactly.
TEST_F(ModernEvaluationTest, TraceUnderTheTableGivesTheEvaluation) {
  for (const std::string& fen : symmetryPositions()) {
    const EvalTrace trace = traceFen(fen);
    // scoreOfTrace counts from White's view, and the clamp applies the limit that evaluate's
    // result has to match. A trace worth 30 for White must therefore equal -30 from evaluate when
    // Black is to move.
    const std::int32_t white = std::clamp(scoreOfTrace(trace, EvalWeights), -EvalLimit, EvalLimit);
    ASSERT_EQ(evaluateFen(fen), sideOfFen(fen) == White ? white : -white) << fen;
  }
}

// A table that hits, misses and overwrites over thousands of placements answers as a fresh one does.
TEST_F(ModernEvaluationTest, PawnHashAgreesWithAFreshComputation) {
  const std::vector<std::string> fens = randomGamePositions(7, 20, 160);
  // evaluation_ carries its table from position to position within a pass. The clear at the end
  // makes the second pass meet the same positions again from an emptied table, so a clear that
  // left wrong entries behind would show up there.
  for (int pass = 0; pass < 2; pass++) {
    for (const std::string& fen : fens) {
      loadOrFail(fen);
      // Built anew for each position, so nothing stored for an earlier one can reach its answer.
      Evaluation fresh;
      ASSERT_EQ(evaluation_.evaluate(thePosition, sideOfFen(fen)), fresh.evaluate(thePosition, sideOfFen(fen)))
          << fen << " pass " << pass;
    }
    evaluation_.clear();
  }
}

TEST(ModernEvaluationWeights, EveryWeightHasItsOwnName) {
  std::set<std::string> names;
  for (const EvalWeight& w : EvalWeights) {
    // This has to stop the test, because building a std::string from a null pointer on the next
    // line is undefined behaviour.
    ASSERT_NE(w.name, nullptr);
    EXPECT_TRUE(names.insert(w.name).second) << w.name;
  }
  // The table's order is the order of the index constants: spot-check the ends of the ranges.
  EXPECT_STREQ(EvalWeights[weight::Material + Queen - Pawn].name, "Material[Queen]");
  // The last slot of the piece-square block belongs to the king on d1, so a wrong kind count or
  // square count would land on another name.
  EXPECT_STREQ(EvalWeights[weight::Pst + PstKinds * PstSquares - 1].name, "Pst[King][d1]");
  // Queen mobility runs from 0 to 27, so the block has 28 slots and its last one carries the 27.
  EXPECT_STREQ(EvalWeights[weight::QueenMobility + QueenMobilityCounts - 1].name, "Mobility[Queen][27]");
  EXPECT_STREQ(EvalWeights[weight::Tempo].name, "Tempo");
}

// Term cases: a position, a weight and how many times it counts for White minus for Black.
struct TermCase {
  const char* what;
  const char* fen;
  // Index shared by EvalWeights and the trace's coefficient array. Blocks kept per piece are
  // addressed from their first kind, so a threat against a rook is the block's start plus Rook -
  // Pawn.
  int id;
  // Zero can mean that neither side has the term or that both have it equally often.
  int expected;
};

// Passed-pawn offsets count from the owner's first rank: e4 for White and d5 for Black both use
// PassedPawn + 3. In the edge-file case the a1 king sees a, b and c open, which makes 3, while the
// h8 king sees only f open beside its own g and h pawns, which makes 1, so the expected count is 3
// - 1 = 2.
const TermCase TermCases[] = {
    {"lone e4 pawn is passed on its fourth rank", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", weight::PassedPawn + 3, 1},
    {"lone e4 pawn is isolated", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", weight::IsolatedPawn, 1},
    {"a pawn on a neighbouring file ahead stops the passer", "4k3/3p4/8/8/4P3/8/8/4K3 w - - 0 1", weight::PassedPawn + 3, 0},
    {"and the passer is not the other side's either", "4k3/3p4/8/8/4P3/8/8/4K3 w - - 0 1", weight::PassedPawn + 1, 0},
    {"Black's d5 passer counts on Black's fourth rank", "4k3/8/8/3p4/8/8/8/4K3 b - - 0 1", weight::PassedPawn + 3, -1},
    {"a passer on the seventh", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", weight::PassedPawn + 6, 1},
    {"doubled pawns count once", "4k3/8/8/8/4P3/4P3/8/4K3 w - - 0 1", weight::DoubledPawn, 1},
    {"only the front pawn of a doubled pair is passed", "4k3/8/8/8/4P3/4P3/8/4K3 w - - 0 1", weight::PassedPawn + 2, 0},
    {"both doubled pawns are isolated", "4k3/8/8/8/4P3/4P3/8/4K3 w - - 0 1", weight::IsolatedPawn, 2},
    {"d3 cannot be supported and c5 guards d4", "4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1", weight::BackwardPawn, 1},
    {"the c5 pawn has no neighbour", "4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1", weight::IsolatedPawn, -1},
    {"e4 defended by d3", "4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1", weight::ConnectedPawn + 3, 1},
    {"side by side on the fourth", "4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", weight::PhalanxPawn + 3, 2},
    {"a full shield before g1", "6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", weight::PawnShield + 1, 3},
    {"g8 has no pawn of its own before it", "6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", weight::PawnShield + 0, -3},
    {"White's pawns face g8 from far", "6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", weight::PawnStorm + 6, -3},
    {"g8's files hold only White's pawns", "6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", weight::KingHalfOpenFile, -3},
    {"a king on an edge file looks at the three files nearest", "7k/6pp/8/8/8/8/8/K7 w - - 0 1", weight::KingOpenFile, 2},
    {"two bishops", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", weight::BishopPair, 1},
    {"rook on an open file and on the seventh", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", weight::RookOpenFile, 1},
    {"rook on the seventh", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", weight::RookOnSeventh, 1},
    {"Black's rook on its seventh", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", weight::RookOnSeventh, -1},
    {"rook behind its own pawn is not on an open file", "4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", weight::RookHalfOpenFile, 0},
    {"rook behind an enemy pawn: half-open", "4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", weight::RookHalfOpenFile, 1},
    {"knight on d5 held by e4, no c or e pawn to chase it", "4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", weight::KnightOutpost, 1},
    {"a c7 pawn can still chase it", "4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", weight::KnightOutpost, 0},
    {"pawn attacks a knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", weight::ThreatByPawn + Knight - Pawn, 1},
    {"knight attacks an undefended rook", "4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", weight::ThreatByMinor + Rook - Pawn, 1},
    {"the rook hangs", "4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", weight::Hanging, 1},
    {"a defended knight does not hang", "4k3/8/4p3/3n4/8/8/3R4/4K3 w - - 0 1", weight::Hanging, 0},
    {"rook attacks a queen", "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", weight::ThreatByRook + Queen - Pawn, 1},
    {"knight checks on f7 and g6 are safe", "7k/8/8/4N3/8/8/8/4K3 w - - 0 1", weight::SafeCheck + Knight - Knight, 2},
    {"the side to move has the tempo", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", weight::Tempo, -1},
};

TEST_F(ModernEvaluationTest, TermsCountWhereTheyShould) {
  for (const TermCase& c : TermCases) {
    // An expectation rather than an assertion lets one run report all the wrong terms, each with
    // its weight's name.
    EXPECT_EQ(traceFen(c.fen).coefficient[c.id], c.expected) << c.what << ": " << c.fen << " " << EvalWeights[c.id].name;
  }
}

// Draw scaling: how much of the endgame score the side ahead keeps, for each side as the one ahead.
struct ScaleCase {
  const char* what;
  const char* fen;
  // Holds for White as the side ahead, whatever the material on the board says; blackAhead is the
  // same for Black.
  std::int32_t whiteAhead;
  std::int32_t blackAhead;
};

// One position can scale differently for the two sides: rook against bishop keeps 16 for White but
// 0 for Black, whose lone bishop cannot mate. Bishops on c5 and d3 stand on opposite colours,
// those on d5 and d3 on the same one.
const ScaleCase ScaleCases[] = {
    {"a lone bishop cannot mate", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0, 0},
    {"two knights cannot force mate", "4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", 0, 0},
    {"rook against bishop without pawns", "4k3/8/8/3b4/8/8/8/3RK3 w - - 0 1", 16, 0},
    {"queen against rook is a win", "4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1", NormalScale, 16},
    {"bishops of opposite colours with pawns", "4k3/4p3/8/2b5/8/3B4/4PP2/4K3 w - - 0 1", 24, 24},
    {"opposite bishops with rooks", "r3k3/4p3/8/2b5/8/3B4/4PP2/R3K3 w - - 0 1", 48, 48},
    {"bishops of the same colour", "4k3/4p3/8/3b4/8/3B4/4PP2/4K3 w - - 0 1", NormalScale, NormalScale},
    {"a pawn keeps a lone minor's chances", "4k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1", NormalScale, 0},
};

TEST_F(ModernEvaluationTest, DrawishEndingsScaleTheEndgameScore) {
  for (const ScaleCase& c : ScaleCases) {
    // One trace holds both scales, so a case needs no second position with the other side ahead.
    const EvalTrace trace = traceFen(c.fen);
    EXPECT_EQ(trace.scale[White], c.whiteAhead) << c.what << ": " << c.fen;
    EXPECT_EQ(trace.scale[Black], c.blackAhead) << c.what << ": " << c.fen;
  }
  // The scale reaches the score: a bishop up with no pawns keeps only its small middlegame share.
  EXPECT_LT(evaluateFen("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1"), EvalWeights[weight::Material].eg / 2);
}

// Whole-score sanity that no single term shows: material ahead wins, the start is level apart from the tempo.
TEST_F(ModernEvaluationTest, ScoresFollowMaterialAndTheMover) {
  // The two sides' terms cancel in the start position, and with all the men on the board the
  // tempo's middlegame value is what remains.
  EXPECT_EQ(evaluateFen(StartFen), EvalWeights[weight::Tempo].mg);
  // White lacks the queen and is to move, so the score is negative. Half a queen as the margin
  // leaves room for positional terms to offset part of the loss.
  const char* queenDown = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1";
  EXPECT_LT(evaluateFen(queenDown), -EvalWeights[weight::Material + Queen - Pawn].mg / 2);
  // The same board with Black to move: the view changes sides, so the score must turn positive.
  const char* queenUp = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR b KQkq - 0 1";
  EXPECT_GT(evaluateFen(queenUp), EvalWeights[weight::Material + Queen - Pawn].mg / 2);
}

}  // namespace
