// Tests of the win-draw-loss model: its material count, per-mille triples that sum to 1000, mates, and the curves' shape.
#include <gtest/gtest.h>

#include "engine/limits.h"
#include "engine/wdl.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves_fixture.h"

namespace {

using moves_test::setFen;

class WdlMaterialTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

TEST_F(WdlMaterialTest, CountsPawnsAndPiecesOfBothSidesAndNoKing) {
  struct Case {
    const char* what;
    const char* fen;
    int material;
  };
  const Case cases[] = {
      {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
      {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"rook against knight", "4k3/8/8/3n4/8/8/8/R3K3 b - - 0 1", 8},
      {"two queens against bishop and pawns", "4k3/pp6/8/b7/8/8/8/QQ2K3 w - - 0 1", 23},
      {"start less a white queen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", 69},
  };
  for (const Case& c : cases) {
    setFen(c.fen);
    EXPECT_EQ(wdlMaterial(thePosition), c.material) << c.what;
  }
}

const int Materials[] = {0, 3, 10, 20, 30, 46, 62, 78, 100, 142};

// Every score, to the mates and past them, at every material, including what no position reaches.
TEST(WdlModel, TheThreeAreInRangeAndSumToAThousand) {
  const std::int32_t scores[] = {-MATE_SCORE, -MATE_BOUND, -MATE_BOUND + 1, -20000, -3000, -600, -100, -1, 0,
                                 1,           100,         600,             3000,   20000, MATE_BOUND - 1, MATE_BOUND,
                                 MATE_SCORE};
  for (int material : Materials) {
    for (std::int32_t score : scores) {
      const WinDrawLoss c = winDrawLoss(score, material);
      EXPECT_EQ(c.win + c.draw + c.loss, 1000) << score << " at " << material;
      for (int chance : {c.win, c.draw, c.loss}) {
        EXPECT_GE(chance, 0) << score << " at " << material;
        EXPECT_LE(chance, 1000) << score << " at " << material;
      }
    }
  }
}

TEST(WdlModel, AMateIsWonOrLostOutright) {
  struct Case {
    std::int32_t score;
    int win;
    int loss;
  };
  const Case cases[] = {
      {MATE_SCORE - 1, 1000, 0}, {MATE_BOUND, 1000, 0}, {-(MATE_SCORE - 2), 0, 1000}, {-MATE_BOUND, 0, 1000}};
  for (int material : Materials) {
    for (const Case& c : cases) {
      const WinDrawLoss chances = winDrawLoss(c.score, material);
      EXPECT_EQ(chances.win, c.win) << c.score << " at " << material;
      EXPECT_EQ(chances.draw, 0) << c.score << " at " << material;
      EXPECT_EQ(chances.loss, c.loss) << c.score << " at " << material;
    }
  }
}

// The win chance never falls as the score rises, nor the loss chance rises; a few pawns up decide the game.
TEST(WdlModel, WinRisesAndLossFallsWithTheScore) {
  for (int material : Materials) {
    WinDrawLoss previous = winDrawLoss(-2000, material);
    for (std::int32_t score = -1990; score <= 2000; score += 10) {
      const WinDrawLoss now = winDrawLoss(score, material);
      EXPECT_GE(now.win, previous.win) << score << " at " << material;
      EXPECT_LE(now.loss, previous.loss) << score << " at " << material;
      previous = now;
    }
    EXPECT_LT(winDrawLoss(-300, material).win, winDrawLoss(0, material).win) << material;
    EXPECT_LT(winDrawLoss(0, material).win, winDrawLoss(300, material).win) << material;
    EXPECT_GE(winDrawLoss(2000, material).win, 990) << material;
    EXPECT_GE(winDrawLoss(-2000, material).loss, 990) << material;
  }
}

// One side's score is the other's with the sign turned: the win of one is the loss of the other.
TEST(WdlModel, TurningTheScoreSwapsWinAndLoss) {
  for (int material : Materials) {
    for (std::int32_t score : {0, 7, 35, 120, 250, 480, 900}) {
      const WinDrawLoss up = winDrawLoss(score, material);
      const WinDrawLoss down = winDrawLoss(-score, material);
      EXPECT_EQ(up.win, down.loss) << score << " at " << material;
      EXPECT_EQ(up.draw, down.draw) << score << " at " << material;
    }
  }
}

// At an even score a middlegame is drawn more often than won or lost, and an ending with little left more
// often still.
TEST(WdlModel, AnEvenScoreIsMostlyADraw) {
  for (int material : {30, 46, 62}) {
    const WinDrawLoss even = winDrawLoss(0, material);
    EXPECT_GT(even.draw, even.win) << material;
    EXPECT_GT(even.draw, even.loss) << material;
  }
  EXPECT_GT(winDrawLoss(0, 20).draw, winDrawLoss(0, 62).draw);
}

// The curve's first parameter is the score of an even chance to win, and its second is positive.
TEST(WdlModel, TheWinScoreIsWhereTheWinChanceIsOneHalf) {
  for (int material : Materials) {
    const double at = wdlWinScore(material);
    EXPECT_GT(at, 0.0) << material;
    EXPECT_GT(wdlWinSpread(material), 0.0) << material;
    const int win = winDrawLoss(static_cast<std::int32_t>(at + 0.5), material).win;
    EXPECT_NEAR(win, 500, 5) << material;
  }
}

}  // namespace
