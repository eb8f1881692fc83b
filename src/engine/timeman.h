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
