// Time manager: the soft and hard limits of one move from the clocks, the increment and the moves to go, and the soft limit's scaling by the iterations.
#include "engine/timeman.h"

#include "engine/clock.h"

namespace {

// Classic rule: a thirtieth of the clock in whole seconds, (clock / 3000) x 100, at least 1 cs.
constexpr std::int32_t ClockShareDivisor = 3000;
constexpr std::int32_t MinimumBudget = 1;
// A fixed move time is a hard limit, and an interface starts its clock before the command reaches us:
// keep a tenth of the time plus a tenth of a second for the pipe, the scheduler and the unwinding tree.
constexpr std::int32_t FixedTimeShareDivisor = 10;
constexpr std::int32_t FixedTimeLatency = 10;

// Managed rule.
// Moves still expected in a game without a time control (sudden death, with or without increment).
constexpr std::int32_t SuddenDeathMovesLeft = 30;
// Kept back from the clock on every move: the pipes, the scheduler and the unwinding search. A
// twentieth of the clock, at least 5 cs and at most one second, but never more than a quarter of it.
constexpr std::int32_t ReserveDivisor = 20;
constexpr std::int32_t MinimumReserve = 5;
constexpr std::int32_t MaximumReserve = 100;
constexpr std::int32_t SmallClockReserveDivisor = 4;
// Of the increment, this share is spent on the move it comes with (the rest builds up the clock).
constexpr std::int32_t IncrementSpentNumerator = 3;
constexpr std::int32_t IncrementSpentDenominator = 4;
// Ahead on the clock, a move may take this share of the lead spread over the moves left.
constexpr std::int32_t LeadShareDivisor = 4;
// An iteration takes about three times the one before it: one started after half the target would
// mostly end past it, so none starts then.
constexpr std::int32_t SoftShareDivisor = 2;
// One move never takes more than this many targets, nor more than this share of what is left: not
// even the last move before the control takes it all, since an interface and an adapter between it
// and us (a GUI running a UCI engine through polyglot) add their own delays to what it measures.
constexpr std::int32_t HardTargets = 3;
constexpr std::int32_t HardShareNumerator = 3;
constexpr std::int32_t HardShareDenominator = 4;

// Scaling of the soft limit, in thousandths. The first iterations say little: below this depth the soft
// limit stands as it is.
constexpr int ScalingMinDepth = 5;
constexpr std::int64_t Unscaled = 1000;
// By the iterations in a row the best move has held: a move that has just changed wants time to be checked.
// Played at 10 s + 0.1 s, four moves in five end on a move held five iterations or more and the median
// best move takes four fifths of the root's nodes: there the two scales are about 0.85 and 1, so that on
// average a move gets about the time it had before, only spread by how clear it is.
constexpr std::int64_t StabilityScale[] = {1600, 1350, 1150, 1000, 900, 850, 800};
constexpr int StabilityScaleCount = sizeof(StabilityScale) / sizeof(StabilityScale[0]);
// By the best move's share of the root's nodes, in a straight line between these: a best move that took
// nearly all of them is plainly best, one that shared them with its rivals barely so.
constexpr std::int64_t NodeScaleWithNoShare = 2200;
constexpr std::int64_t NodeScaleWithWholeShare = 700;
// The two together stay within these.
constexpr std::int64_t MinimumScale = 400;
constexpr std::int64_t MaximumScale = 2500;

// Worked in 64 bits: a clock or an increment read from the interface may be as large as 32 bits allow.
using Centiseconds = std::int64_t;

Centiseconds atLeast(Centiseconds value, Centiseconds floor) { return value < floor ? floor : value; }
Centiseconds atMost(Centiseconds value, Centiseconds ceiling) { return value > ceiling ? ceiling : value; }

std::int32_t fixedMoveBudget(std::int32_t moveTime) {
  return static_cast<std::int32_t>(atLeast(moveTime - moveTime / FixedTimeShareDivisor - FixedTimeLatency, MinimumBudget));
}

MoveTimeLimits classicLimits(const SearchLimits& limits) {
  const std::int32_t hard =
      limits.moveTime > 0
          ? fixedMoveBudget(limits.moveTime)
          : static_cast<std::int32_t>(atLeast(limits.clock / ClockShareDivisor * CentisecondsPerSecond, MinimumBudget));
  return MoveTimeLimits{NO_TIME_LIMIT, hard};
}

Centiseconds reserveOf(Centiseconds clock) {
  const Centiseconds reserve = atMost(atLeast(clock / ReserveDivisor, MinimumReserve), MaximumReserve);
  return atMost(reserve, clock / SmallClockReserveDivisor);
}

// A fixed move time less the stated overhead, or less the margin kept when none is stated.
std::int32_t fixedMoveLimit(const SearchLimits& limits) {
  if (limits.moveOverhead == NoMoveOverhead) return fixedMoveBudget(limits.moveTime);
  return static_cast<std::int32_t>(atLeast(Centiseconds{limits.moveTime} - limits.moveOverhead, MinimumBudget));
}

MoveTimeLimits managedLimits(const SearchLimits& limits) {
  if (limits.moveTime > 0) return MoveTimeLimits{NO_TIME_LIMIT, fixedMoveLimit(limits)};
  const Centiseconds overhead = limits.moveOverhead == NoMoveOverhead ? 0 : limits.moveOverhead;
  const Centiseconds clock = atLeast(Centiseconds{limits.clock} - overhead, 0);
  const Centiseconds available = atLeast(clock - reserveOf(clock), MinimumBudget);
  const Centiseconds movesLeft = limits.movesToGo > 0 ? limits.movesToGo : SuddenDeathMovesLeft;
  const Centiseconds increment = atLeast(limits.increment, 0);

  Centiseconds target = available / movesLeft + increment * IncrementSpentNumerator / IncrementSpentDenominator;
  if (clock > limits.opponentClock) target += (clock - limits.opponentClock) / LeadShareDivisor / movesLeft;

  const Centiseconds share = available * HardShareNumerator / HardShareDenominator;
  const Centiseconds hard = atLeast(atMost(target * HardTargets, share), MinimumBudget);
  target = atMost(target, hard);
  return MoveTimeLimits{static_cast<std::int32_t>(atLeast(target / SoftShareDivisor, MinimumBudget)),
                        static_cast<std::int32_t>(hard)};
}

}  // namespace

MoveTimeLimits moveTimeLimits(const SearchLimits& limits) {
  return limits.timeRule == TimeRule::Classic ? classicLimits(limits) : managedLimits(limits);
}

void recordIteration(IterationTrend& trend, int depth, Move best, std::uint64_t bestMoveNodes, std::uint64_t rootNodes) {
  trend.stableIterations = trend.depth > 0 && best == trend.bestMove ? trend.stableIterations + 1 : 0;
  trend.depth = depth;
  trend.bestMove = best;
  trend.bestMoveNodes = bestMoveNodes;
  trend.rootNodes = rootNodes;
}

std::int32_t scaledSoftLimit(const MoveTimeLimits& limits, const IterationTrend& trend) {
  if (limits.soft == NO_TIME_LIMIT || trend.depth < ScalingMinDepth || trend.rootNodes == 0) return limits.soft;
  const int stable = trend.stableIterations < StabilityScaleCount ? trend.stableIterations : StabilityScaleCount - 1;
  // The share in thousandths; a best move's count above the root's (never so when both are counted
  // together) reads as the whole.
  const std::uint64_t best = trend.bestMoveNodes < trend.rootNodes ? trend.bestMoveNodes : trend.rootNodes;
  const std::int64_t share = static_cast<std::int64_t>(best * Unscaled / trend.rootNodes);
  const std::int64_t nodeScale =
      NodeScaleWithNoShare - (NodeScaleWithNoShare - NodeScaleWithWholeShare) * share / Unscaled;
  const std::int64_t scale = atMost(atLeast(StabilityScale[stable] * nodeScale / Unscaled, MinimumScale), MaximumScale);
  const Centiseconds soft = atLeast(Centiseconds{limits.soft} * scale / Unscaled, MinimumBudget);
  return static_cast<std::int32_t>(atMost(soft, limits.hard));
}

std::int32_t clockAfterMove(std::int32_t clock, std::int32_t elapsed) {
  return subtractCentiseconds(clock, elapsed / CentisecondsPerSecond * CentisecondsPerSecond);
}

std::int32_t clockAfterChargedMove(std::int32_t clock, std::int32_t elapsed, std::int32_t increment) {
  const std::int32_t charged = addCentiseconds(subtractCentiseconds(clock, elapsed), increment);
  return charged > 0 ? charged : 0;
}
