// Static exchange evaluation: running sums over whole capture sequences, and x-ray attackers.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "board/board.h"
#include "moves/moves.h"
#include "moves/moves_fixture.h"

namespace {

int square(const char* name) { return ('8' - name[1]) * 8 + (name[0] - 'a'); }

class ExchangeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

struct ExchangeCase {
  const char* name;
  const char* fen;
  const char* from;
  const char* to;
  std::int32_t expected;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.fen << " " << c.from << c.to; }

const ExchangeCase ExchangeCases[] = {
    // Queen takes a pawn that one pawn defends: 100 - 900.
    {"QueenTakesDefendedPawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", -800},
    {"RookTakesLooseKnight", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1", "d5", 320},
    // Black's losing recapture with the queen is counted: 320 - 100 + 900.
    {"SumNeverStopsEarly", "3qk3/8/8/R2n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 1120},
    // The d1 rook joins only once d2 has captured: 330 - 500 + 500.
    {"RookBehindRookJoinsLater", "3r3k/3b4/8/8/8/8/3R4/3R2K1 w - - 0 1", "d2", "d7", 330},
    // The bishop behind the queen may recapture only after the queen:
    // 100 - 320 + 100 - 900 + 500 (counted early it would have taken before the queen).
    {"BishopBehindQueenWaits", "3r3k/8/4p3/3p4/5N2/1Q6/B7/6K1 w - - 0 1", "f4", "d5", -520},
    // The defender's queen behind its rook joins as well: 320 - 500 + 500 - 500.
    {"XrayOfTheDefender", "3q3k/3r4/8/3n4/8/8/3R4/3R2K1 w - - 0 1", "d2", "d5", -180},
    // A pawn capture uncovers the bishop behind it on the diagonal: 500 - 100 + 500.
    {"PawnCaptureUncoversBishop", "3r3k/8/8/3r4/4P3/5B2/8/6K1 w - - 0 1", "e4", "d5", 900},
    {"EmptyTargetCountsZero", "4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1", "d4", 0},
    {"EmptyTargetDefended", "4k3/8/8/4p3/8/8/8/3RK3 w - - 0 1", "d1", "d4", -500},
    // Black captures first: pawn takes knight, a pawn recaptures, then the queen from a4.
    {"BlackCaptures", "4k3/8/8/3p4/q3N3/5P2/8/4K3 b - - 0 1", "d5", "e4", 320 - 100 + 100},
    // The king is the last choice of its side: after c6xd5 the rook goes before it:
    // 320 - 100 + 100 - 500 + 900.
    {"KingRecapturesLast", "3qk3/8/2p5/3n4/2K1P3/8/8/3R4 w - - 0 1", "e4", "d5", 720},
    // No legality is considered: the king takes a guarded pawn and is taken: 100 - 2000.
    {"KingMayBeTaken", "4k3/8/4n3/8/3p4/3K4/8/8 w - - 0 1", "d3", "d4", -1900},
};

class ExchangeValues : public ExchangeTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(ExchangeValues, SumsTheWholeSequence) {
  const ExchangeCase& c = GetParam();
  const std::uint8_t side = moves_test::setFen(c.fen);
  EXPECT_EQ(staticExchange(thePosition, square(c.from), square(c.to), side), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExchangeValues, ::testing::ValuesIn(ExchangeCases),
                         [](const ::testing::TestParamInfo<ExchangeCase>& param) { return std::string(param.param.name); });

TEST_F(ExchangeTest, ChangesNothingInThePosition) {
  const std::uint8_t side = moves_test::setFen("3r3k/3b4/8/8/8/8/3R4/3R2K1 w - - 0 1");
  static Position before;
  before = thePosition;
  staticExchange(thePosition, square("d2"), square("d7"), side);
  EXPECT_EQ(std::memcmp(&before, &thePosition, sizeof before), 0);
}

struct XrayCase {
  const char* name;
  const char* fen;
  const char* sq;  // the man that has just captured
  const char* target;
  const char* expectedAdded;  // nullptr when nothing is uncovered
};

void PrintTo(const XrayCase& c, std::ostream* os) { *os << c.fen << " " << c.sq << "->" << c.target; }

const XrayCase XrayCases[] = {
    {"RookBehindOnFile", "4k3/3p4/8/8/8/8/3R4/3R2K1 w - - 0 1", "d2", "d7", "d1"},
    {"QueenBehindOnFile", "4k3/3p4/8/8/8/8/3R4/3Q2K1 w - - 0 1", "d2", "d7", "d1"},
    {"EnemyRookBehindOnRank", "4k3/8/8/8/rR1p4/8/8/6K1 w - - 0 1", "b4", "d4", "a4"},
    {"BishopBehindOnDiagonal", "4k3/8/8/3p4/8/1Q6/B7/6K1 w - - 0 1", "b3", "d5", "a2"},
    {"QueenBehindOnDiagonal", "4k3/8/8/3p4/8/1B6/q7/6K1 w - - 0 1", "b3", "d5", "a2"},
    // A bishop cannot use a file, a rook cannot use a diagonal.
    {"BishopBehindOnFileIgnored", "4k3/3p4/8/8/8/8/3R4/3B2K1 w - - 0 1", "d2", "d7", nullptr},
    {"RookBehindOnDiagonalIgnored", "4k3/8/8/3p4/8/1Q6/R7/6K1 w - - 0 1", "b3", "d5", nullptr},
    // Only the first man behind counts: a knight in between hides the rook.
    {"FirstManBehindOnly", "4k3/3p4/8/8/8/3R4/3N4/3R2K1 w - - 0 1", "d3", "d7", nullptr},
    // A knight's jump is no line: step 0 leaves the set alone.
    {"NoLineNoXray", "4k3/8/8/3p4/8/4N3/8/4R1K1 w - - 0 1", "e3", "d5", nullptr},
};

class XrayValues : public ExchangeTest, public ::testing::WithParamInterface<XrayCase> {};

TEST_P(XrayValues, AddsOnlyTheSliderUncovered) {
  const XrayCase& c = GetParam();
  moves_test::setFen(c.fen);
  const Bitboard start = SquareMask[square("h5")];  // any set: it must come back with at most one addition
  const int step = thePosition.direction[square(c.sq)][square(c.target)];
  const Bitboard expected = c.expectedAdded ? start | SquareMask[square(c.expectedAdded)] : start;
  EXPECT_EQ(addXrayAttackers(thePosition, start, square(c.sq), step), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, XrayValues, ::testing::ValuesIn(XrayCases),
                         [](const ::testing::TestParamInfo<XrayCase>& param) { return std::string(param.param.name); });

}  // namespace
