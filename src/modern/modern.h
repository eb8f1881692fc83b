// The modern search: lazy SMP threads over a shared lock-free table, chosen beside the classic search.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "engine/clock.h"
#include "engine/limits.h"
#include "engine/report.h"
#include "modern/evaluator.h"
#include "modern/searchparams.h"

// Techniques of the modern search, each of which a setting may switch off to measure what it gives.
enum Technique : std::uint32_t {
  TechAspiration = 1u << 0,
  TechTableCutoffs = 1u << 1,
  TechNullMove = 1u << 2,
  TechReverseFutility = 1u << 3,
  TechLateReductions = 1u << 4,
  TechLateMovePruning = 1u << 5,
  TechFutility = 1u << 6,
  TechExchangePruning = 1u << 7,
  TechReductionWithoutMove = 1u << 8,  // internal iterative reduction
  TechCheckExtension = 1u << 9,
  TechMateDistance = 1u << 10,
  TechSingular = 1u << 11,
  TechQuiescencePruning = 1u << 12,    // exchange and delta pruning in the quiescence search
  TechHistoryOrdering = 1u << 13,      // killers, counter moves, histories
  TechTimeScaling = 1u << 14,          // the soft limit follows the best move's stability and node share
};
// The technique names a setting takes, in the order of the bits.
constexpr const char* TechniqueNames[] = {"aspiration", "ttcut",  "nullmove", "rfp",      "lmr",
                                          "lmp",        "fp",     "see",      "iir",      "checkext",
                                          "mdp",        "singular", "qsprune", "history",  "timescale"};
constexpr int TechniqueCount = sizeof(TechniqueNames) / sizeof(TechniqueNames[0]);

constexpr int MaxSearchThreads = 64;
// Most principal variations one search keeps (MultiPV).
constexpr int MaxMultiPv = 64;

// One principal variation of the root: its score and moves, first move first.
struct RootLine {
  std::int32_t score = 0;
  int length = 0;
  Move moves[MAX_PLY + 1] = {};
};

// Settings of the modern search that the limits record does not carry.
struct ModernSettings {
  int threads = 1;
  EvalChoice eval = EvalChoice::Network;
  std::int32_t tableMegabytes = 1;  // the table's size when no size was set before the first search
  // Technique bits switched off, until they measure as a gain: the check extension (-2 +/- 17 in 1004 games
  // at 25,000 nodes a move) and futility pruning (+4 +/- 14 in 1503 games there; about 0 in 122 at 10 s + 0.1 s
  // with the net), both by SPRTs left undecided.
  std::uint32_t disabled = TechCheckExtension | TechFutility;
  // A weaker player: with several lines searched, the move played is drawn (from this seed) among the
  // lines within pickMargin of the best; 0 always plays the best line.
  std::int32_t pickMargin = 0;
  std::uint64_t pickSeed = 0;
  // The tunable parameters (hidden options, for tuning only).
  SearchParams params = DefaultSearchParams;
};

// Searches the position for side through the shared limits record, its reports handed to listener as they
// come, and answers the result; pos is left as it was (the book's probe alone may write its PV record and
// root list), abortSearch set when input, a node bound or a signal stopped it. Helper threads search copies of pos.
SearchResult modernSearch(Position& pos, std::uint8_t side, const SearchLimits& limits, const ModernSettings& settings,
                          SearchListener& listener);

// The lines of the last search's last completed iteration, best first: limits.multiPv of them, fewer when
// the root has fewer moves. The threads keep them until the next search.
int modernLineCount();
const RootLine& modernLine(int index);

// Forgets the table and the histories (a new game, or Clear Hash).
void modernClear();
// A new, empty table of that many megabytes; false, the old one kept, when the memory cannot be had.
bool modernResizeTable(std::int32_t megabytes);
// The size the table was last given; 0 before it has one.
std::int32_t modernTableMegabytes();
// The positions the modern table holds.
std::int64_t modernTablePositions();
