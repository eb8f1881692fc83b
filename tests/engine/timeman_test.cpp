// Time manager: the classic budget to the centisecond, the managed limits' safety and proportions, the soft limit's scaling by the iterations, and clocks that saturate at the 32-bit limits.
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/timeman.h"
#include "search/search_fixture.h"

namespace {

SearchLimits classic(std::int32_t clock, std::int32_t moveTime) {
  SearchLimits limits;
  limits.clock = clock;
  limits.moveTime = moveTime;
  return limits;
}

SearchLimits managed(std::int32_t clock, std::int32_t increment, std::int32_t movesToGo) {
  SearchLimits limits;
  limits.timeRule = TimeRule::Managed;
  limits.clock = clock;
  limits.opponentClock = clock;
  limits.increment = increment;
  limits.movesToGo = movesToGo;
  return limits;
}

TEST(ClassicBudget, AThirtiethOfTheClockInWholeSecondsOrTheFixedTimeLessItsMargin) {
  std::vector<search_test::BudgetCase> cases(std::begin(search_test::ClassicBudgetCases),
                                              std::end(search_test::ClassicBudgetCases));
  cases.push_back({-40, 0, 1});  // a clock already run out
  for (const search_test::BudgetCase& c : cases) {
    const MoveTimeLimits limits = moveTimeLimits(classic(c.clock, c.moveTime));
    EXPECT_EQ(limits.hard, c.budget) << c.clock << " " << c.moveTime;
    // Iterations go on until the hard limit: there is no soft one.
    EXPECT_EQ(limits.soft, NO_TIME_LIMIT);
  }
}

TEST(ManagedBudget, NeverSpendsTheWholeClockAndKeepsSoftWithinHard) {
  for (std::int32_t clock : {10, 30, 100, 300, 1000, 2000, 6000, 30000, 360000, 2000000000}) {
    for (std::int32_t increment : {0, 10, 100, 500}) {
      for (std::int32_t movesToGo : {0, 1, 2, 10, 40}) {
        SCOPED_TRACE(testing::Message() << clock << " +" << increment << " in " << movesToGo);
        const MoveTimeLimits limits = moveTimeLimits(managed(clock, increment, movesToGo));
        EXPECT_GE(limits.soft, 1);
        EXPECT_LE(limits.soft, limits.hard);
        // A reserve of a twentieth of the clock (at least 5 cs, at most a second, at most a quarter)
        // stays on the clock even on the last move before the control, increment or not.
        std::int64_t reserve = clock / 20;
        if (reserve < 5) reserve = 5;
        if (reserve > 100) reserve = 100;
        if (reserve > clock / 4) reserve = clock / 4;
        EXPECT_LE(limits.hard, clock - reserve);
      }
    }
  }
}

TEST(ManagedBudget, TenthOfASecondWithAnIncrementStillMovesInTime) {
  const MoveTimeLimits limits = moveTimeLimits(managed(10, 100, 0));
  EXPECT_GE(limits.hard, 1);
  EXPECT_LT(limits.hard, 10);
}

TEST(ManagedBudget, SpendsMoreWhenMoreIsLeftPerMove) {
  const std::int32_t clock = 6000;
  const std::int32_t suddenDeath = moveTimeLimits(managed(clock, 0, 0)).soft;
  const std::int32_t manyToGo = moveTimeLimits(managed(clock, 0, 40)).soft;
  const std::int32_t fewToGo = moveTimeLimits(managed(clock, 0, 5)).soft;
  const std::int32_t lastBeforeControl = moveTimeLimits(managed(clock, 0, 1)).soft;
  EXPECT_LT(manyToGo, fewToGo);
  EXPECT_LT(fewToGo, lastBeforeControl);
  EXPECT_LT(suddenDeath, fewToGo);
  // An increment is mostly spent on the move it comes with.
  EXPECT_GT(moveTimeLimits(managed(clock, 100, 0)).soft, suddenDeath + 30);
  // More on the clock, more for the move.
  EXPECT_GT(moveTimeLimits(managed(2 * clock, 0, 40)).soft, manyToGo);
  // Ahead of the opponent, a little more.
  SearchLimits ahead = managed(clock, 0, 40);
  ahead.opponentClock = clock / 2;
  EXPECT_GT(moveTimeLimits(ahead).soft, manyToGo);
}

// No move bets more than three quarters of what is left, the last before the control included: in the
// real xboard, through polyglot, a last move given all but the reserve (1.59 s of 1.67 s) lost on time.
TEST(ManagedBudget, NoMoveBetsMoreThanThreeQuartersOfWhatIsLeft) {
  for (std::int32_t movesToGo : {1, 2, 40}) {
    for (std::int32_t clock : {167, 3000, 30000}) {
      const MoveTimeLimits limits = moveTimeLimits(managed(clock, 0, movesToGo));
      EXPECT_LE(limits.hard, clock * 3 / 4) << clock << " cs, " << movesToGo << " to go";
      EXPECT_LE(limits.soft, limits.hard);
    }
  }
  // The last move before the control may still take the most.
  EXPECT_EQ(moveTimeLimits(managed(3000, 0, 1)).hard, (3000 - 100) * 3 / 4);
}

TEST(ManagedBudget, FixedMoveTimeKeepsItsMarginAndHasNoSoftLimit) {
  SearchLimits limits = managed(30000, 0, 0);
  limits.moveTime = 300;
  const MoveTimeLimits fixed = moveTimeLimits(limits);
  EXPECT_EQ(fixed.hard, 260);
  EXPECT_EQ(fixed.soft, NO_TIME_LIMIT);
}

// A stated overhead replaces the fixed time's margin and comes off the clock before the share is worked out.
TEST(ManagedBudget, AStatedOverheadIsTheFixedTimesOnlyMarginAndComesOffTheClock) {
  struct Case {
    std::int32_t moveTime;
    std::int32_t overhead;
    std::int32_t hard;
  };
  const Case cases[] = {{300, 0, 300}, {300, 1, 299}, {300, 10, 290}, {300, 300, 1}, {300, 5000, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    SearchLimits limits = managed(30000, 0, 0);
    limits.moveTime = c.moveTime;
    limits.moveOverhead = c.overhead;
    const MoveTimeLimits allowed = moveTimeLimits(limits);
    EXPECT_EQ(allowed.hard, c.hard) << c.moveTime << " less " << c.overhead;
    EXPECT_EQ(allowed.soft, NO_TIME_LIMIT);
  }
  for (const std::int32_t clock : {100, 3000, 30000}) {
    SearchLimits stated = managed(clock, 0, 0);
    stated.moveOverhead = 10;
    EXPECT_EQ(moveTimeLimits(stated).hard, moveTimeLimits(managed(clock - 10, 0, 0)).hard) << clock;
    EXPECT_EQ(moveTimeLimits(stated).soft, moveTimeLimits(managed(clock - 10, 0, 0)).soft) << clock;
  }
  // An overhead beyond the clock leaves the least budget, never a negative one.
  SearchLimits beyond = managed(5, 0, 0);
  beyond.moveOverhead = 500;
  EXPECT_GE(moveTimeLimits(beyond).hard, 1);
}

// An iteration's trend as the soft limit reads it, the best move's share in hundredths of the root's nodes.
IterationTrend trendOf(int depth, int stableIterations, std::uint64_t sharePercent) {
  IterationTrend trend;
  trend.depth = depth;
  trend.stableIterations = stableIterations;
  trend.bestMove = 1;
  trend.bestMoveNodes = sharePercent * 1000;
  trend.rootNodes = 100 * 1000;
  return trend;
}

constexpr MoveTimeLimits Roomy{100, 600};  // a soft limit with room to grow below the hard one

// A best move that has held and took most of the nodes ends the move sooner; one that has just changed,
// or shared the nodes with its rivals, later; too shallow an iteration, or no soft limit, changes nothing.
TEST(SoftLimitScaling, FollowsTheBestMovesStabilityAndNodeShare) {
  enum Effect { Shorter, Same, Longer };
  struct Case {
    const char* what;
    MoveTimeLimits limits;
    IterationTrend trend;
    Effect effect;
  };
  IterationTrend noNodes = trendOf(12, 3, 0);
  noNodes.rootNodes = 0;
  const Case cases[] = {
      {"held long, nearly all nodes", Roomy, trendOf(12, 9, 95), Shorter},
      {"held long, the median share", Roomy, trendOf(20, 6, 80), Shorter},
      {"held a few, nearly all nodes", Roomy, trendOf(12, 3, 90), Shorter},
      {"just changed, nearly all nodes", Roomy, trendOf(12, 0, 90), Longer},
      {"just changed, half the nodes", Roomy, trendOf(12, 0, 50), Longer},
      {"held long, a small share", Roomy, trendOf(12, 9, 20), Longer},
      {"too shallow to tell", Roomy, trendOf(4, 0, 10), Same},
      {"too shallow to tell, held", Roomy, trendOf(4, 3, 99), Same},
      {"no nodes counted", Roomy, noNodes, Same},
      {"no soft limit (a fixed move time)", MoveTimeLimits{NO_TIME_LIMIT, 260}, trendOf(12, 0, 10), Same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t scaled = scaledSoftLimit(c.limits, c.trend);
    switch (c.effect) {
      case Shorter: EXPECT_LT(scaled, c.limits.soft); break;
      case Same: EXPECT_EQ(scaled, c.limits.soft); break;
      case Longer: EXPECT_GT(scaled, c.limits.soft); break;
    }
  }
}

// Each factor alone moves the limit one way: more iterations held or a larger share never lengthen it.
// Whatever the trend, the limit keeps within 0.4 and 2.5 times itself, at least a centisecond, and never
// past the hard limit, also when that is close above it or the clock is as large as an interface can send.
TEST(SoftLimitScaling, MovesOneWayPerFactorAndKeepsWithinItsBoundsAndTheHardLimit) {
  const MoveTimeLimits limitsToTry[] = {Roomy, {100, 120}, {100, 100}, {1, 9}, {2000000000, 2147483647}};
  for (const MoveTimeLimits& limits : limitsToTry) {
    for (int stable = 0; stable <= 12; ++stable) {
      for (std::uint64_t share = 0; share <= 100; share += 5) {
        SCOPED_TRACE(testing::Message() << limits.soft << "/" << limits.hard << " held " << stable << " share "
                                        << share);
        const std::int32_t scaled = scaledSoftLimit(limits, trendOf(12, stable, share));
        EXPECT_GE(scaled, 1);
        EXPECT_LE(scaled, limits.hard);
        EXPECT_GE(std::int64_t{scaled}, std::int64_t{limits.soft} * 4 / 10);
        EXPECT_LE(std::int64_t{scaled}, std::int64_t{limits.soft} * 25 / 10);
        EXPECT_LE(scaledSoftLimit(limits, trendOf(12, stable + 1, share)), scaled);
        if (share < 100) {
          EXPECT_LE(scaledSoftLimit(limits, trendOf(12, stable, share + 5)), scaled);
        }
      }
    }
  }
  // A lengthening trend meets the hard limit when it is near: it is the ceiling.
  EXPECT_EQ(scaledSoftLimit(MoveTimeLimits{100, 120}, trendOf(12, 0, 10)), 120);
  // A best move's count above the root's reads as the whole share.
  IterationTrend overCounted = trendOf(12, 3, 100);
  overCounted.bestMoveNodes = 2 * overCounted.rootNodes;
  EXPECT_EQ(scaledSoftLimit(Roomy, overCounted), scaledSoftLimit(Roomy, trendOf(12, 3, 100)));
}

// The iterations in a row that ended on the same best move: a change starts the count again.
TEST(SoftLimitScaling, CountsTheIterationsTheBestMoveHasHeld) {
  struct Step {
    Move best;
    int stable;  // after the iteration
  };
  const Step steps[] = {{11, 0}, {11, 1}, {11, 2}, {22, 0}, {11, 0}, {11, 1}, {11, 2}, {11, 3}, {33, 0}};
  IterationTrend trend;
  int depth = 0;
  for (const Step& step : steps) {
    ++depth;
    recordIteration(trend, depth, step.best, 40 * depth, 100 * depth);
    EXPECT_EQ(trend.stableIterations, step.stable) << "depth " << depth;
    EXPECT_EQ(trend.depth, depth);
    EXPECT_EQ(trend.bestMove, step.best);
    EXPECT_EQ(trend.bestMoveNodes, 40u * depth);
    EXPECT_EQ(trend.rootNodes, 100u * depth);
  }
  // A new search starts from a fresh trend: its first best move has held no iterations, even if it is
  // the move the last search ended on.
  IterationTrend fresh;
  recordIteration(fresh, 1, 33, 1, 1);
  EXPECT_EQ(fresh.stableIterations, 0);
}

TEST(ConsoleClock, LosesWholeSecondsOnly) {
  EXPECT_EQ(clockAfterMove(30000, 99), 30000);
  EXPECT_EQ(clockAfterMove(30000, 100), 29900);
  EXPECT_EQ(clockAfterMove(30000, 1057), 29000);
  EXPECT_EQ(clockAfterMove(50, 250), -150);
}

constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Least = std::numeric_limits<std::int32_t>::min();

TEST(ClockArithmetic, ExactBetweenTheLimitsAndStaysAtTheLimitPastThem) {
  struct Case {
    std::int32_t a, b, sum, difference;
  };
  const Case cases[] = {
      {30000, 500, 30500, 29500},    {-150, 250, 100, -400},            {Most, 0, Most, Most},
      {Most - 1, 1, Most, Most - 2}, {Most, 10000, Most, Most - 10000}, {Least, -1, Least, Least + 1},
      {Least, 100, Least + 100, Least}, {Most, Least, -1, Most},        {Least, Most, -1, Least},
      {0, Least, Least, Most},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(addCentiseconds(c.a, c.b), c.sum);
    EXPECT_EQ(subtractCentiseconds(c.a, c.b), c.difference);
  }
}

// The clock's readings wrap at 32 bits: the time between two is right across the wrap too.
TEST(ClockArithmetic, TheTimeBetweenReadingsHoldsAcrossTheirWrap) {
  struct Case {
    std::int32_t earlier, later, between;
  };
  const Case cases[] = {{1000, 1250, 250}, {-300, 200, 500}, {Most - 99, Least + 150, 250}, {Most, Least, 1},
                        {500, 500, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.earlier << " to " << c.later);
    EXPECT_EQ(centisecondsBetween(c.earlier, c.later), c.between);
  }
}

// "time -2147483648" at the console, then a move that took more than a second.
TEST(ConsoleClock, StaysAtTheLeastClockPastIt) {
  EXPECT_EQ(clockAfterMove(Least, 150), Least);
  EXPECT_EQ(clockAfterMove(Least + 50, 250), Least);
  EXPECT_EQ(clockAfterMove(Least + 250, 250), Least + 50);
}

// The clock a ponder search is given: "time 2147483647" with an increment, or a clock of any sign.
TEST(InterfaceClock, ChargesTheMoveAddsTheIncrementAndSaturates) {
  struct Case {
    std::int32_t clock, elapsed, increment, expected;
  };
  const Case cases[] = {
      {30000, 250, 500, 30250}, {30000, 250, 0, 29750},    {100, 250, 0, 0},   {100, 250, 200, 50},
      {Most, 400, 10000, Most}, {Most - 100, 0, 100, Most}, {Least, 100, 0, 0}, {Least, 0, Most, 0},
      {Least + 100, 0, Most, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clock << " less " << c.elapsed << " plus " << c.increment);
    EXPECT_EQ(clockAfterChargedMove(c.clock, c.elapsed, c.increment), c.expected);
  }
}

}  // namespace
