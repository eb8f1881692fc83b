// Clock, budget and input poll of the search: the only place where the search reads the clock.
#include "search/search.h"

SearchClock searchClock;

namespace {

// The poll runs when the evaluation count is 255 modulo 256; masking keeps that true after the
// 32-bit count wraps in a long analysis.
constexpr std::int32_t PollMask = 255;

// For a search bounded by a replaying harness the poll runs once ReplayPollInterval evaluations have passed
// since the last: the count rarely stands at 255 modulo 256 as a node starts, so the mask alone would
// overshoot a bound of a few hundred.
std::int32_t nextReplayPoll = 0;

bool pollDue() {
  if (!isReplayingSearch()) return (nodeCount & PollMask) == PollMask;
  if (nodeCount < nextReplayPoll) return false;
  nextReplayPoll = nodeCount + ReplayPollInterval;
  return true;
}

}  // namespace

void startSearchClock(const SearchLimits& limits) {
  nextReplayPoll = 0;
  searchClock.deepeningStart = readClock();
  searchClock.lastPoll = searchClock.deepeningStart;
  const MoveTimeLimits allowed = moveTimeLimits(limits);
  // Time the interface has already charged for this move (reading it, ordering the root) counts too.
  const std::int32_t spent =
      limits.timeRule == TimeRule::Managed ? centisecondsBetween(limits.startTime, searchClock.deepeningStart) : 0;
  searchClock.budget = subtractCentiseconds(allowed.hard, spent);
  searchClock.softLimit = allowed.soft == NO_TIME_LIMIT ? NO_TIME_LIMIT : subtractCentiseconds(allowed.soft, spent);
}

void pollClockAndInput() {
  if (!pollDue()) return;
  if (searchLimits.nodes > 0 && nodeCount >= searchLimits.nodes) abortSearch = 1;
  const std::int32_t now = readClock();
  if (now == searchClock.lastPoll && !isReplayingSearch()) return;
  searchClock.budget = subtractCentiseconds(searchClock.budget, centisecondsBetween(searchClock.lastPoll, now));
  searchClock.lastPoll = now;
  // Read as unsigned, as the count's wrap in a long analysis must not hide the input.
  if (!searchLimits.ignoreInput && replayInputVisible(static_cast<std::uint32_t>(nodeCount)) && inputStopsSearch()) {
    abortSearch = 1;
  }
}

bool softLimitReached() {
  if (searchLimits.analyse || searchLimits.ignoreBudget || isPondering() ||
      searchClock.softLimit == NO_TIME_LIMIT) {
    return false;
  }
  return centisecondsBetween(searchClock.deepeningStart, readClock()) >= searchClock.softLimit;
}
