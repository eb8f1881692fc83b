// Static evaluation: material, square tables, pawn structure, rooks and king safety, from White's point of view.
#pragma once

#include <cstdint>

#include "board/board.h"

// Evaluations since the search began: the classic search's node count (its reset belongs to the search).
extern std::int32_t nodeCount;
// Adds 1 to nodeCount on every call; keeps its pawn terms in one table of the process.
std::int32_t evaluate(const Position& pos);

// Pawn terms by pawn placement, for a caller that evaluates on a thread of its own.
struct PawnStructure;
class PawnTermCache {
 public:
  static constexpr int IndexBits = 13;
  static constexpr int Entries = 1 << IndexBits;
  PawnTermCache();
  ~PawnTermCache();
  PawnTermCache(const PawnTermCache&) = delete;
  PawnTermCache& operator=(const PawnTermCache&) = delete;
  void clear();

 private:
  friend std::int32_t evaluateUncounted(const Position& pos, PawnTermCache& cache);
  PawnStructure* entries_;
};

// The same value as evaluate, counted nowhere, with the caller's pawn terms: safe beside other threads.
std::int32_t evaluateUncounted(const Position& pos, PawnTermCache& cache);
