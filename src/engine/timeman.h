// Time manager: how long one move may take, and the console's own clock after a move.
#pragma once

#include <cstdint>

#include "engine/limits.h"

struct MoveTimeLimits {
  std::int32_t soft;  // centiseconds after which no new iteration starts
  std::int32_t hard;  // centiseconds after which the search stops at once
};
MoveTimeLimits moveTimeLimits(const SearchLimits& limits);
// The console's own clock after a move that took elapsed centiseconds: it loses whole seconds only.
std::int32_t clockAfterMove(std::int32_t clock, std::int32_t elapsed);
// An interface's clock once it has charged a move that took elapsed centiseconds and added the increment,
// before it sends "time" again; never below zero.
std::int32_t clockAfterChargedMove(std::int32_t clock, std::int32_t elapsed, std::int32_t increment);
