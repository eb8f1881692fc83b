// Tests of the draw rules: fifty-move boundary, insufficient material, repetitions in the tree and in the game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "makeunmake/makeunmake.h"
#include "moves/moves_fixture.h"
#include "engine/draws.h"

namespace {

using moves_test::setFen;

class DrawRuleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

TEST_F(DrawRuleTest, FiftyMoveRuleStartsAtAHundredHalfMoves) {
  setFen("4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80");
  EXPECT_FALSE(isDrawInTree(thePosition, White));
  EXPECT_EQ(gameDrawState(thePosition, White), NoDraw);
  setFen("4k3/8/8/8/8/8/4P3/R3K3 w - - 100 80");
  EXPECT_TRUE(isDrawInTree(thePosition, White));
  EXPECT_EQ(gameDrawState(thePosition, White), DrawByFiftyMoves);
}

struct MaterialCase {
  const char* what;
  const char* fen;
  bool drawInTree;  // the search's wide rule: below a rook each, or two bare knights
  bool deadInGame;  // the game's claim: no sequence of legal moves can mate
};

TEST_F(DrawRuleTest, InsufficientMaterialIsWideInTheTreeAndOnlyDeadPositionsInTheGame) {
  const MaterialCase cases[] = {
      {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, true},
      {"knight against king", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true, true},
      {"bishop against king", "4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", true, true},
      {"bishops on dark squares, one each", "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true, true},
      {"two White bishops on dark squares", "4k3/8/8/8/8/8/8/2B1K1B1 w - - 0 1", false, true},
      {"bishops on squares of both colours, one each", "2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true, false},
      {"bishop against knight", "4k3/8/3n4/8/8/8/8/2B1K3 w - - 0 1", true, false},
      {"knight against knight", "4k3/8/3n4/8/8/8/8/1N2K3 w - - 0 1", true, false},
      {"two knights against a bare king", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", true, false},
      {"two knights against a queen", "3qk3/8/8/8/8/8/8/1N2KN2 w - - 0 1", true, false},
      {"queen against two Black knights", "1n2kn2/8/8/8/8/8/8/3QK3 w - - 0 1", true, false},
      {"rook against king", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false, false},
      {"knight and bishop", "4k3/8/8/8/8/8/8/1N2KB2 w - - 0 1", false, false},
      {"a lone pawn", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false, false},
      {"two bishops of both colours", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false, false},
  };
  for (const MaterialCase& c : cases) {
    setFen(c.fen);
    EXPECT_EQ(isDrawInTree(thePosition, White), c.drawInTree) << c.what;
    EXPECT_EQ(gameDrawState(thePosition, White), c.deadInGame ? DrawByMaterial : NoDraw) << c.what;
  }
}

TEST_F(DrawRuleTest, TreeRepetitionCountsOnlyEarlierPositionsSinceTheLastPawnMove) {
  setFen("4k3/4p3/8/8/8/8/4P3/R3K3 w - - 0 1");
  moves_test::playGameMoves(White, {"a1a2", "e8d8", "a2a1", "d8e8"});  // back to the start placement: not yet recorded
  EXPECT_FALSE(isDrawInTree(thePosition, White));
  moves_test::playGameMoves(White, {"a1a2", "e8d8", "a2a1", "d8e8"});  // the placement after move 4 now repeats once
  EXPECT_TRUE(isDrawInTree(thePosition, White));

  moves_test::playGameMoves(White, {"e2e3"});  // a pawn move closes the window
  EXPECT_EQ(thePosition.fiftyCount, 0);
  EXPECT_FALSE(isDrawInTree(thePosition, Black));
  moves_test::playGameMoves(Black, {"e8d8"});
  EXPECT_FALSE(isDrawInTree(thePosition, White));
}

// A line of game moves from a position, and the game's claim after it.
struct ClaimCase {
  const char* what;
  const char* fen;
  std::vector<const char*> line;
  std::int32_t claim;
};

// King and rook shuffles: the position (placement, side to move, castling rights and a possible capture en
// passant) must stand for the third time.
const std::vector<const char*> RookShuffle = {"a1a2", "e8d8", "a2a1", "d8e8"};

std::vector<const char*> repeated(const std::vector<const char*>& first, const std::vector<const char*>& part,
                                  int times) {
  std::vector<const char*> line = first;
  for (int i = 0; i < times; ++i) line.insert(line.end(), part.begin(), part.end());
  return line;
}

const ClaimCase ClaimCases[] = {
    {"the start position stands for the second time", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", repeated({}, RookShuffle, 1),
     NoDraw},
    {"the start position stands for the third time", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", repeated({}, RookShuffle, 2),
     DrawByRepetition},
    {"the same men thrice, but with the other side to move the third time", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
     {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8", "a2a3", "d8e8", "a3a1", "e8d8", "a1a2"}, NoDraw},
    {"a castling right lost after the first time", "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
     repeated({}, {"h1g1", "e8d8", "g1h1", "d8e8"}, 2), NoDraw},
    {"the third time without the castling right", "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
     repeated({}, {"h1g1", "e8d8", "g1h1", "d8e8"}, 3), DrawByRepetition},
    {"a capture en passant possible the first time only", "4k3/8/8/8/1p6/8/P7/4K3 w - - 0 1",
     repeated({"a2a4"}, {"e8d8", "e1d1", "d8e8", "d1e1"}, 2), NoDraw},
    {"the third time without the capture en passant", "4k3/8/8/8/1p6/8/P7/4K3 w - - 0 1",
     repeated({"a2a4"}, {"e8d8", "e1d1", "d8e8", "d1e1"}, 3), DrawByRepetition},
    {"a double step that no pawn can take", "4k3/8/8/8/2p5/8/P7/4K3 w - - 0 1",
     repeated({"a2a4"}, {"e8d8", "e1d1", "d8e8", "d1e1"}, 2), DrawByRepetition},
    {"a double step that only a pinned pawn could take", "1k6/8/8/8/1p6/8/P7/1R2K3 w - - 0 1",
     repeated({"a2a4"}, {"b8c8", "e1d1", "c8b8", "d1e1"}, 2), DrawByRepetition},
};

TEST_F(DrawRuleTest, GameClaimsAThreefoldRepetitionOfTheWholePosition) {
  for (const ClaimCase& c : ClaimCases) {
    setFen(c.fen);
    const std::uint8_t side = moves_test::playGameMoves(White, c.line);
    EXPECT_EQ(gameDrawState(thePosition, side), c.claim) << c.what;
    // The captures en passant tried for the claim are taken back: the position is as it was.
    const char* why = nullptr;
    EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << c.what << ": " << why;
    EXPECT_EQ(thePosition.moveCount, static_cast<std::int32_t>(c.line.size())) << c.what;
  }
}

TEST_F(DrawRuleTest, ClockOlderThanTheHistoryReadsNothingBeforeIt) {
  // A loaded position carries a clock but no recorded moves: the window starts at the first entry
  // (the entry before it would be the current key itself).
  for (const char* fen : {"4k3/8/8/8/8/8/4P3/R3K3 w - - 1 40", "4k3/8/8/8/8/8/4P3/R3K3 w - - 60 40"}) {
    setFen(fen);
    moves_test::playGameMoves(White, {"a1a2", "e8d8"});
    EXPECT_FALSE(isDrawInTree(thePosition, White)) << fen;
    EXPECT_EQ(gameDrawState(thePosition, White), NoDraw) << fen;
  }
}

}  // namespace
