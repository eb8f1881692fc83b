// The strength ladder read at any Elo, and the seeded draw among the lines near the best.
#include "modern/strength.h"

#include <gtest/gtest.h>

#include <vector>

#include "search/search.h"

namespace {

// Checks the two steps behind a weaker player: an Elo becomes a node budget and a margin, and a
// margin with a seed becomes the index of one scored line. Both are called on plain numbers, with
// no board or search. Expected rung values come from the ladder itself, so it can be retuned as
// long as nodes never fall and margins never rise with Elo.
TEST(StrengthLadder, RungsAreReadExactlyAndInBetweenNodesGrowAndTheMarginShrinks) {
  for (const StrengthRung& rung : StrengthLadder) {
    const StrengthLevel level = strengthLevelFor(rung.elo);
    EXPECT_EQ(level.nodes, rung.nodes) << rung.elo;
    EXPECT_EQ(level.margin, rung.margin) << rung.elo;
  }
  StrengthLevel previous = strengthLevelFor(MinStrengthElo);
  for (std::int32_t elo = MinStrengthElo + 10; elo <= MaxStrengthElo; elo += 10) {
    const StrengthLevel level = strengthLevelFor(elo);
    EXPECT_GE(level.nodes, previous.nodes) << elo;
    EXPECT_LE(level.margin, previous.margin) << elo;
    EXPECT_GT(level.nodes, 0) << elo;
    previous = level;
  }
  // Outside the ladder its ends stand.
  EXPECT_EQ(strengthLevelFor(0).nodes, StrengthLadder[0].nodes);
  EXPECT_EQ(strengthLevelFor(MaxStrengthElo + 500).margin, StrengthLadder[StrengthRungCount - 1].margin);
}

struct PickCase {
  std::vector<std::int32_t> scores;  // best first
  std::int32_t margin;
  // The margin is inclusive: from 50 with margin 30 the floor is 20, so index 2 (score 30) is the
  // last allowed; from 0 with margin 3, the line at -3 still counts.
  int lastAllowed;  // the worst line that may be drawn
};

TEST(NearBestPick, DrawsOnlyLinesWithinTheMarginAndEachOfThemSometimes) {
  const PickCase cases[] = {
      {{50, 40, 30, -200}, 30, 2}, {{50, 40, 30, -200}, 5, 0},  {{0, -1, -2, -3}, 3, 3},
      {{120, 119}, 100, 1},        {{-300, -310, -900}, 50, 1},
  };
  for (const PickCase& c : cases) {
    std::vector<int> drawn(c.scores.size(), 0);
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
      const int index = pickNearBestLine(c.scores.data(), static_cast<int>(c.scores.size()), c.margin, seed);
      ASSERT_GE(index, 0);
      // Asserted, not just expected, because the index subscripts drawn next.
      ASSERT_LE(index, c.lastAllowed) << "seed " << seed << " margin " << c.margin;
      ++drawn[index];
      EXPECT_EQ(pickNearBestLine(c.scores.data(), static_cast<int>(c.scores.size()), c.margin, seed), index);
    }
    for (int i = 0; i <= c.lastAllowed; ++i) EXPECT_GT(drawn[i], 0) << "line " << i << " margin " << c.margin;
    // The best line is drawn at least as often as any other.
    for (int i = 1; i <= c.lastAllowed; ++i) EXPECT_GE(drawn[0], drawn[i]) << "line " << i;
  }
}

TEST(NearBestPick, TheBestLineStandsForAMateNoMarginOrASingleLine) {
  // The two mates lie 2 points apart, well inside the margin of 1000, so the margin alone would
  // not rule out index 1.
  const std::int32_t mate[] = {MATE_SCORE - 5, MATE_SCORE - 7, 100};
  const std::int32_t close[] = {10, 9, 8};
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    EXPECT_EQ(pickNearBestLine(mate, 3, 1000, seed), 0);
    EXPECT_EQ(pickNearBestLine(close, 3, 0, seed), 0);
    EXPECT_EQ(pickNearBestLine(close, 1, 50, seed), 0);
  }
}

}  // namespace
