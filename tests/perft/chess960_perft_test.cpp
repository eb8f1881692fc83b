// Chess960 perft: the public suite's counts (every promotion) at depth 5 for every position, deeper for a few, and the bulk count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "modern/moves.h"
#include "moves/moves_fixture.h"

namespace {

constexpr int SuiteSize = 100;
constexpr int Shards = 10;  // ctest runs them side by side
constexpr int FullDepth = 5;
constexpr int DeepDepth = 6;

bool withinLimit(std::uint64_t nodes) { return moves_test::perftNodeLimit() == 0 || nodes <= moves_test::perftNodeLimit(); }

// "FEN ;D1 n ;D2 n ... ;D6 n", one position a line; the counts include underpromotions.
const std::vector<moves_test::PerftCase>& suite() {
  static const std::vector<moves_test::PerftCase> cases =
      moves_test::readPerftCases(std::string(TARZO_SOURCE_DIR) + "/tests/data/chess960-perft.epd");
  return cases;
}

std::uint8_t load(const std::string& fen) {
  std::uint8_t side = White;
  const char* error = "";
  EXPECT_TRUE(loadFen(thePosition, fen.c_str(), side, &error)) << fen << ": " << error;
  return side;
}

void expectCount(const moves_test::PerftCase& c, int depth) {
  if (!withinLimit(c.counts[depth - 1])) return;
  const std::uint8_t side = load(c.fen);
  const std::string before = fenOf(thePosition, side);
  EXPECT_EQ(countLeavesAllPromotions(thePosition, RootPly, depth, side), c.counts[depth - 1]) << c.fen << " depth " << depth;
  const char* why = "";
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << c.fen << ": " << why;
  EXPECT_EQ(fenOf(thePosition, side), before) << "the walk leaves the position as it was";
}

class Chess960Suite : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

TEST_P(Chess960Suite, EveryPositionMatchesItsCountsToDepthFive) {
  ASSERT_EQ(suite().size(), static_cast<std::size_t>(SuiteSize));
  // Sanitized builds reach depth 5 only where the limit allows; the shallower depths of every position
  // still run there.
  for (int i = GetParam(); i < SuiteSize; i += Shards) {
    const moves_test::PerftCase& c = suite()[i];
    ASSERT_EQ(c.counts.size(), static_cast<std::size_t>(DeepDepth)) << c.fen;
    for (int depth = withinLimit(c.counts[FullDepth - 1]) ? FullDepth : 1; depth <= FullDepth; ++depth) expectCount(c, depth);
  }
}
INSTANTIATE_TEST_SUITE_P(Shards, Chess960Suite, ::testing::Range(0, Shards));

// Depth 6 for the smallest trees: the positions with 112, 149 and 153 million leaves.
TEST_F(Chess960Suite, ThreePositionsMatchAtDepthSix) {
  if (!withinLimit(suite()[26].counts[DeepDepth - 1])) GTEST_SKIP() << "beyond the node limit of this build";
  for (const int i : {28, 76, 26}) expectCount(suite()[i], DeepDepth);
}

// The bulk count takes a generated castling as legal unmade: the generator must test every square
// itself, the castling rook's shield in front of an enemy rook or queen included. Making every leaf is
// the reference (both with queen promotions only).
TEST_F(Chess960Suite, BulkCountingAgreesWithMakingEveryLeaf) {
  const char* const fens[] = {
      "1r2k3/8/8/8/8/8/8/qRK4R w B - 0 1",    // the b1 rook shields c1 from a1: no long castling
      "1r2k3/8/8/8/8/8/8/1RK1q2R w HB - 0 1", // in check: no castling either way
      "4k3/8/8/8/8/8/8/r1RK3R w HC - 0 1",    // the a1 rook is behind the king's landing square
      "2r1k3/8/8/8/8/8/8/1RK3R1 w GB - 0 1",  // c1 attacked through the king's own square
      "rk2r3/8/8/8/8/8/8/RK2R3 w EAea - 0 1", // king on b: both wings, the rooks' squares
      "4k3/8/8/8/8/8/8/6KR w H - 0 1",        // the king stays on g1, the rook goes to f1
      "4k3/8/8/8/8/8/8/5KR1 w G - 0 1",       // king and rook change places
  };
  for (const char* fen : fens) {
    for (int depth = 1; depth <= 4; ++depth) {
      std::uint8_t side = load(fen);
      const std::uint64_t made = countLeafNodes(thePosition, RootPly, depth, side, LeafCount::MakeEach);
      side = load(fen);
      EXPECT_EQ(countLeafNodes(thePosition, RootPly, depth, side, LeafCount::Bulk), made) << fen << " depth " << depth;
    }
  }
}

}  // namespace
