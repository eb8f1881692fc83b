// Time manager: how long one move may take, how the soft limit follows the search's iterations, and the console's own clock after a move.
#pragma once

#include <cstdint>

#include "engine/limits.h"

struct MoveTimeLimits {
  std::int32_t soft;  // centiseconds after which no new iteration starts
  std::int32_t hard;  // centiseconds after which the search stops at once
};
MoveTimeLimits moveTimeLimits(const SearchLimits& limits);

// How a search's iterations have gone so far, as the soft limit reads them.
struct IterationTrend {
  int depth = 0;                    // the last iteration completed
  int stableIterations = 0;         // iterations before it in a row that ended on the same best move
  Move bestMove = 0;                // the best move at its end
  std::uint64_t bestMoveNodes = 0;  // nodes the best move's subtree has taken in this search
  std::uint64_t rootNodes = 0;      // nodes all the root's moves have taken in this search
};
// Records the iteration just completed at depth: its best move and the nodes counted under it and the root.
void recordIteration(IterationTrend& trend, int depth, Move best, std::uint64_t bestMoveNodes, std::uint64_t rootNodes);
// The soft limit once the trend is known: shorter when the best move has held and took most of the nodes,
// longer when it has just changed or the other moves took much of the effort; within the hard limit, and
// the soft limit itself while the iterations are too shallow to tell (or there is no soft limit).
std::int32_t scaledSoftLimit(const MoveTimeLimits& limits, const IterationTrend& trend);

// The console's own clock after a move that took elapsed centiseconds: it loses whole seconds only.
std::int32_t clockAfterMove(std::int32_t clock, std::int32_t elapsed);
// An interface's clock once it has charged a move that took elapsed centiseconds and added the increment,
// before it sends "time" again; never below zero.
std::int32_t clockAfterChargedMove(std::int32_t clock, std::int32_t elapsed, std::int32_t increment);
