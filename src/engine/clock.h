// What both searches share while one runs: the clock, the stop flag, the ponder flag and a replaying harness's bounds.
#pragma once

#include <csignal>
#include <cstdint>
#include <limits>

#include "engine/limits.h"

// Centiseconds, monotonic; only differences mean anything.
std::int32_t readClock();
// The time between two readings: the readings wrap at 32 bits, so their difference is taken modulo 2^32.
constexpr std::int32_t centisecondsBetween(std::int32_t earlier, std::int32_t later) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}

// Clocks, increments and times spent, in centiseconds, add and subtract saturating at the 32-bit limits:
// an interface may send any 32-bit clock, and an overflow there would be undefined.
constexpr std::int32_t saturatedCentiseconds(std::int64_t centiseconds) {
  return centiseconds > std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
         : centiseconds < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                                   : static_cast<std::int32_t>(centiseconds);
}
constexpr std::int32_t addCentiseconds(std::int32_t a, std::int32_t b) {
  return saturatedCentiseconds(std::int64_t{a} + b);
}
constexpr std::int32_t subtractCentiseconds(std::int32_t a, std::int32_t b) {
  return saturatedCentiseconds(std::int64_t{a} - b);
}

// Set by a search's poll and by the signal handler: a global of its own, since only a volatile
// std::sig_atomic_t object may be written from a signal handler.
extern volatile std::sig_atomic_t abortSearch;

// Pondering: each search starts pondering when its limits say ponder, before the book is asked; the front
// end calls ponderHit when the expected move is played, from its poll or once the search has ended.
void startPondering(const SearchLimits& limits);
void ponderHit();
bool isPondering();

// A harness that must replay a session from its input alone (the session fuzzer) bounds every search by
// nodes and chooses when input reaches the poll: set, this is asked as each search starts. The clock then
// stops nothing (the budget is ignored) and the poll looks at the input at every poll, not once a tick.
// Null in the engine and the tool.
struct ReplayBounds {
  std::int32_t nodes;          // nodes after which the search stops, counted at the poll
  std::int32_t inputFromNode;  // the poll looks at the input from this node count on
};
extern ReplayBounds (*replayBoundsOfNextSearch)();
// Applies the harness's bounds, if any, to the limits of the search starting now.
void boundSearchForReplay(SearchLimits& limits);
// Whether the search starting last was bounded for replay (its poll then runs every ReplayPollInterval
// nodes and ignores clock ticks), and whether, at this count, its poll looks at the input.
constexpr std::int32_t ReplayPollInterval = 64;
bool isReplayingSearch();
bool replayInputVisible(std::uint64_t nodes);
