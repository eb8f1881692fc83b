// Clock, budget and input poll of the search: the only place where the search reads the clock.
#include "search/search.h"

#include <time.h>

SearchClock searchClock;

namespace {

constexpr long NanosecondsPerCentisecond = 10000000;
// The poll runs when the evaluation count is 255 modulo 256; masking keeps that true after the
// 32-bit count wraps in a long analysis.
constexpr std::int32_t PollMask = 255;

// Set for a search bounded by a replaying harness: the poll runs once this many evaluations have passed
// since the last (the count rarely stands at 255 modulo 256 as a node starts, so the mask alone would
// overshoot a bound of a few hundred), and looks at the input from inputFromNode on.
bool replaying = false;
std::int32_t nextReplayPoll = 0;
std::int32_t inputFromNode = 0;

bool pollDue() {
  if (!replaying) return (nodeCount & PollMask) == PollMask;
  if (nodeCount < nextReplayPoll) return false;
  nextReplayPoll = nodeCount + ReplayPollInterval;
  return true;
}

}  // namespace

ReplayBounds (*replayBoundsOfNextSearch)() = nullptr;

void boundSearchForReplay(SearchLimits& limits) {
  replaying = replayBoundsOfNextSearch != nullptr;
  inputFromNode = 0;
  nextReplayPoll = 0;
  if (!replaying) return;
  const ReplayBounds bounds = replayBoundsOfNextSearch();
  if (limits.nodes <= 0 || bounds.nodes < limits.nodes) limits.nodes = bounds.nodes;
  limits.ignoreBudget = true;
  inputFromNode = bounds.inputFromNode;
}

bool isReplayingSearch() { return replaying; }

bool replayInputVisible(std::uint64_t nodes) { return !replaying || nodes >= static_cast<std::uint64_t>(inputFromNode); }

std::int32_t readClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Only differences are used, so wrapping at 32 bits is harmless.
  const std::uint64_t centiseconds = static_cast<std::uint64_t>(now.tv_sec) * CentisecondsPerSecond +
                                     static_cast<std::uint64_t>(now.tv_nsec / NanosecondsPerCentisecond);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(centiseconds));
}

void startSearchClock(const SearchLimits& limits) {
  searchClock.deepeningStart = readClock();
  searchClock.lastPoll = searchClock.deepeningStart;
  const MoveTimeLimits allowed = moveTimeLimits(limits);
  // Time the interface has already charged for this move (reading it, ordering the root) counts too.
  const std::int32_t spent = limits.timeRule == TimeRule::Managed ? searchClock.deepeningStart - limits.startTime : 0;
  searchClock.budget = allowed.hard - spent;
  searchClock.softLimit = allowed.soft == NO_TIME_LIMIT ? NO_TIME_LIMIT : allowed.soft - spent;
}

void pollClockAndInput() {
  if (!pollDue()) return;
  if (searchLimits.nodes > 0 && nodeCount >= searchLimits.nodes) abortSearch = 1;
  const std::int32_t now = readClock();
  if (now == searchClock.lastPoll && !replaying) return;
  searchClock.budget -= now - searchClock.lastPoll;
  searchClock.lastPoll = now;
  if (!searchLimits.ignoreInput && nodeCount >= inputFromNode && inputStopsSearch()) abortSearch = 1;
}

void startPondering(const SearchLimits& limits) { searchClock.pondering = limits.ponder; }

// The budget went on being charged while pondering: the time since the search began counts.
void ponderHit() { searchClock.pondering = false; }

bool softLimitReached() {
  if (searchLimits.analyse || searchLimits.ignoreBudget || searchClock.pondering ||
      searchClock.softLimit == NO_TIME_LIMIT) {
    return false;
  }
  return readClock() - searchClock.deepeningStart >= searchClock.softLimit;
}
