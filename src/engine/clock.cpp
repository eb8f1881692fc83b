// The clock, the stop flag, the ponder flag and a replaying harness's bounds.
#include "engine/clock.h"

#include <time.h>

volatile std::sig_atomic_t abortSearch = 0;
ReplayBounds (*replayBoundsOfNextSearch)() = nullptr;

namespace {

constexpr long NanosecondsPerCentisecond = 10000000;

bool pondering = false;
// Set for a search bounded by a replaying harness: its poll looks at the input from inputFromNode on.
bool replaying = false;
std::int32_t inputFromNode = 0;

}  // namespace

std::int32_t readClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Only differences are used, so wrapping at 32 bits is harmless.
  const std::uint64_t centiseconds = static_cast<std::uint64_t>(now.tv_sec) * CentisecondsPerSecond +
                                     static_cast<std::uint64_t>(now.tv_nsec / NanosecondsPerCentisecond);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(centiseconds));
}

void startPondering(const SearchLimits& limits) { pondering = limits.ponder; }

// The budget went on being charged while pondering: the time since the search began counts.
void ponderHit() { pondering = false; }

bool isPondering() { return pondering; }

void boundSearchForReplay(SearchLimits& limits) {
  replaying = replayBoundsOfNextSearch != nullptr;
  inputFromNode = 0;
  if (!replaying) return;
  const ReplayBounds bounds = replayBoundsOfNextSearch();
  if (limits.nodes <= 0 || bounds.nodes < limits.nodes) limits.nodes = bounds.nodes;
  limits.ignoreBudget = true;
  inputFromNode = bounds.inputFromNode;
}

bool isReplayingSearch() { return replaying; }

bool replayInputVisible(std::uint64_t nodes) { return !replaying || nodes >= static_cast<std::uint64_t>(inputFromNode); }
