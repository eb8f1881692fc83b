// Tests of the legal filter: pins, evasions, king captures of defended men, order and scores kept.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moves/moves_fixture.h"

namespace {

using moves_test::generateAll;
using moves_test::listText;
using moves_test::setFen;
using Texts = std::vector<std::string>;

// Generates pseudo-legal moves into a list of thePosition, runs filterLegalMoves on it and
// compares what is left, order included. The position is shared between tests, so TearDown
// restores the start position.
class LegalFilterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

TEST_F(LegalFilterTest, StartPositionKeepsAllTwentyInOrder) {
  resetPosition(thePosition);
  setupPosition(thePosition);
  MoveList& list = thePosition.moveLists[1];
  generateAll(thePosition, 1, White, list);
  const Texts before = listText(list);
  filterLegalMoves(list, thePosition, 1, White);
  EXPECT_EQ(listText(list), before);
  // With nothing removed, the cursor must equal the number of moves kept.
  EXPECT_EQ(list.cursor, 20);
}

// The rook on e7 pins the knight on e2 to its king, so all six knight moves must go.
TEST_F(LegalFilterTest, PinnedKnightLosesItsMovesOthersKeepTheirOrder) {
  const std::uint8_t side = setFen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  MoveList& list = thePosition.moveLists[1];
  generateAll(thePosition, 1, side, list);
  Texts expected;
  for (int i = 0; i < list.count; i++) {
    list.entries[i].score = 10 * i;  // scores must travel with their moves
    if (movePiece(list.entries[i].move) != Knight) expected.push_back(moves_test::moveText(list.entries[i].move));
  }
  // Makes sure that there were knight moves to remove; otherwise the comparison below would prove
  // nothing.
  ASSERT_GT(list.count, static_cast<int>(expected.size()));
  filterLegalMoves(list, thePosition, 1, side);
  EXPECT_EQ(listText(list), expected);
  EXPECT_EQ(expected, (Texts{"e1f1", "e1d1", "e1f2", "e1d2"}));
  for (int i = 0; i < list.count; i++) EXPECT_EQ(list.entries[i].score % 10, 0);
  // e1d1 was generated at index 7 with score 70 and must still carry it at index 1.
  EXPECT_EQ(list.entries[1].score, 10 * 7);  // e1d1 follows the six knight moves and e1f1
}

// legal lists the surviving moves in generator order, since the vectors are compared element by
// element.
struct FilterCase {
  const char* what;
  const char* fen;
  Texts legal;
};

// In the first case f1 is also lost, because the rook's line runs on through e1 once the king has
// left it. In the en-passant case the capture takes both pawns off the fifth rank and opens the
// line from h5 to a5, while e5e6 leaves the d5 pawn as a blocker.
TEST_F(LegalFilterTest, OnlyMovesThatLeaveTheKingSafeRemain) {
  const FilterCase cases[] = {
      {"check along the first rank: only the step off it", "4k3/8/8/8/8/8/3PP3/r3K3 w - - 0 1", {"e1f2"}},
      {"defended queen may not be taken by the king", "3rk3/8/8/8/8/8/3q4/4K3 w - - 0 1", {"e1f1"}},
      {"undefended queen may", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", {"e1d2", "e1f1"}},
      {"back-rank mate", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", {}},
      {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}},
      {"en passant that exposes the king", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 2", {"e5e6", "a5b4", "a5a4", "a5b5", "a5b6", "a5a6"}},
  };
  for (const FilterCase& c : cases) {
    const std::uint8_t side = setFen(c.fen);
    MoveList& list = thePosition.moveLists[1];
    generateAll(thePosition, 1, side, list);
    filterLegalMoves(list, thePosition, 1, side);
    std::vector<std::string> got = listText(list);
    EXPECT_EQ(got, c.legal) << c.what;
  }
}

TEST_F(LegalFilterTest, PositionIsUnchangedAndAnEmptyListUntouched) {
  const std::uint8_t side = setFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const std::uint64_t key = thePosition.hashKey;
  const int moveCount = thePosition.moveCount;
  MoveList& list = thePosition.moveLists[1];
  generateAll(thePosition, 1, side, list);
  filterLegalMoves(list, thePosition, 1, side);
  EXPECT_EQ(list.count, 48);
  // Whatever the filter does to test a move must be undone by the time it returns, so key, move
  // count and internal consistency are all checked.
  EXPECT_EQ(thePosition.hashKey, key);
  EXPECT_EQ(thePosition.moveCount, moveCount);
  const char* why = nullptr;
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;

  // With no moves to filter, the cursor must keep the -1 set here rather than be reset.
  list.count = 0;
  list.cursor = -1;
  filterLegalMoves(list, thePosition, 1, side);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.cursor, -1);
}

}  // namespace
