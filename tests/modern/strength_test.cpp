// The strength ladder read at any Elo, the skill levels on it, and the seeded draw among the lines near the best.
#include "modern/strength.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "search/search.h"

namespace {

// A budget of 0 is none: more than any number of nodes.
std::int64_t budgetRank(std::int32_t nodes) { return nodes == 0 ? INT64_MAX : nodes; }

TEST(StrengthLadder, RungsAreReadExactlyAndEveryEloOnItIsALevelNoWeakerThanTheOneBelow) {
  for (const StrengthRung& rung : StrengthLadder) {
    const StrengthLevel level = strengthLevelFor(rung.elo);
    EXPECT_EQ(level.nodes, rung.nodes) << rung.elo;
    EXPECT_EQ(level.margin, rung.margin) << rung.elo;
    EXPECT_EQ(level.lines, rung.lines) << rung.elo;
  }
  for (int i = 1; i < StrengthRungCount; ++i) EXPECT_LT(StrengthLadder[i - 1].elo, StrengthLadder[i].elo) << i;
  // The weakest levels are bounded by a budget, not by the clock (a budget once lifted stays lifted, below).
  EXPECT_GT(StrengthLadder[0].nodes, 0);
  StrengthLevel previous = strengthLevelFor(MinStrengthElo);
  for (std::int32_t elo = MinStrengthElo; elo <= MaxStrengthElo; ++elo) {
    const StrengthLevel level = strengthLevelFor(elo);
    EXPECT_GE(budgetRank(level.nodes), budgetRank(previous.nodes)) << elo;
    EXPECT_LE(level.margin, previous.margin) << elo;
    EXPECT_LE(level.lines, previous.lines) << elo;
    EXPECT_GE(level.nodes, 0) << elo;
    EXPECT_GE(level.margin, 0) << elo;
    EXPECT_GE(level.lines, 1) << elo;
    EXPECT_LE(level.lines, StrengthLines) << elo;
    // A margin needs lines to draw from.
    if (level.margin > 0) {
      EXPECT_GT(level.lines, 1) << elo;
    }
    previous = level;
  }
  // The top rung is full strength: one line, no margin, no budget.
  const StrengthLevel top = strengthLevelFor(MaxStrengthElo);
  EXPECT_EQ(top.nodes, 0);
  EXPECT_EQ(top.margin, 0);
  EXPECT_EQ(top.lines, 1);
  // Outside the ladder its ends stand.
  EXPECT_EQ(strengthLevelFor(0).nodes, StrengthLadder[0].nodes);
  EXPECT_EQ(strengthLevelFor(0).lines, StrengthLadder[0].lines);
  EXPECT_EQ(strengthLevelFor(MaxStrengthElo + 500).margin, StrengthLadder[StrengthRungCount - 1].margin);
  EXPECT_EQ(strengthLevelFor(MaxStrengthElo + 500).nodes, 0);
}

TEST(SkillLevel, EachLevelIsAnEloOnTheLadderAndEachEloShowsTheLevelAtOrBelowIt) {
  struct SkillCase {
    int level;
    std::int32_t elo;
  };
  const SkillCase cases[] = {{-3, 1000}, {0, 1000}, {1, 1060}, {5, 1300}, {10, 1600}, {19, 2140}, {20, 2200}, {25, 2200}};
  for (const SkillCase& c : cases) EXPECT_EQ(skillLevelElo(c.level), c.elo) << c.level;
  int previousElo = 0;
  for (int level = 0; level <= MaxSkillLevel; ++level) {
    const std::int32_t elo = skillLevelElo(level);
    EXPECT_GT(elo, previousElo) << level;
    EXPECT_EQ(skillLevelAt(elo), level) << level;
    // Between two levels' Elos the lower level shows.
    if (level < MaxSkillLevel) {
      EXPECT_EQ(skillLevelAt(skillLevelElo(level + 1) - 1), level) << level;
    }
    previousElo = elo;
  }
  EXPECT_EQ(skillLevelAt(MinStrengthElo - 100), 0);
  EXPECT_EQ(skillLevelAt(MaxStrengthElo + 100), MaxSkillLevel);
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
