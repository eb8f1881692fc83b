// The modern search's tunable parameters: the values its nodes read and the one table of their names, ranges and steps.
#pragma once

// The values one search reads, copied into each thread as it starts: plain ints, no look-up at a node.
// The reduction table's base and divisor are hundredths.
struct SearchParams {
  int aspirationDelta;
  int aspirationMinDepth;
  int reverseFutilityDepth;
  int reverseFutilityMargin;
  int nullMoveMinDepth;
  int nullMoveBaseReduction;
  int nullMoveDepthDivisor;
  int nullMoveMarginPerPly;
  int nullMoveMaxMarginPlies;
  int reductionWithoutMoveDepth;
  int lateMovePruningDepth;
  int lateMoveBase;
  int futilityDepth;
  int futilityBase;
  int futilityPerPly;
  int exchangePruningDepth;
  int quietExchangePerPly;
  int captureExchangePerPly;
  int reductionBase;
  int reductionDivisor;
  int reductionMinDepth;
  int reductionHistoryDivisor;
  int singularMinDepth;
  int singularTableDepthSlack;
  int singularMarginPerPly;
  int singularDoubleMargin;
  int singularMaxDoubles;
  int deltaMargin;
  int historyBonusPerPly;
  int historyBonusOffset;
  int historyBonusMax;
};

// The hundredths the reduction table's base and divisor are counted in.
constexpr double ReductionHundredths = 100.0;

// One parameter: its name (its hidden option's too), its field, its default, the range a setting may take
// and the step a tuner perturbs it by at its last iteration (OpenBench's c_end).
struct SearchParamRow {
  const char* name;
  int SearchParams::*field;
  int defaultValue;
  int minimum;
  int maximum;
  double step;
};

// OpenBench's learning rate at the last iteration (r_end), the same for every parameter.
constexpr double SpsaRateEnd = 0.002;

// Ranges keep every divisor above 0 and the history bonus within the history's bound and not below 0 at depth 1.
inline constexpr SearchParamRow SearchParamRows[] = {
    // Aspiration: the first window around the last score, from this depth; it widens by half at each failure.
    {"AspirationDelta", &SearchParams::aspirationDelta, 20, 5, 60, 3},
    {"AspirationMinDepth", &SearchParams::aspirationMinDepth, 4, 2, 8, 0.5},
    // Reverse futility: a static value this far above beta per ply of depth (a ply less when improving) fails high.
    {"RfpDepth", &SearchParams::reverseFutilityDepth, 8, 3, 12, 0.5},
    {"RfpMargin", &SearchParams::reverseFutilityMargin, 75, 30, 150, 6},
    // Null move: from this depth, reduced by a base, a share of the depth and the margin over beta.
    {"NmpMinDepth", &SearchParams::nullMoveMinDepth, 3, 2, 6, 0.5},
    {"NmpBaseReduction", &SearchParams::nullMoveBaseReduction, 3, 2, 6, 0.5},
    {"NmpDepthDivisor", &SearchParams::nullMoveDepthDivisor, 3, 2, 8, 0.5},
    {"NmpMarginPerPly", &SearchParams::nullMoveMarginPerPly, 200, 80, 400, 15},
    {"NmpMaxMarginPlies", &SearchParams::nullMoveMaxMarginPlies, 3, 0, 6, 0.5},
    // Internal iterative reduction: from this depth a node without a table move is searched a ply shallower.
    {"IirDepth", &SearchParams::reductionWithoutMoveDepth, 4, 2, 8, 0.5},
    // Late move pruning: quiet moves after (base + depth^2) / (2 - improving), up to this depth.
    {"LmpDepth", &SearchParams::lateMovePruningDepth, 8, 3, 12, 0.5},
    {"LmpBase", &SearchParams::lateMoveBase, 3, 0, 10, 0.5},
    // Futility: a quiet move that leaves the static value this far below alpha.
    {"FutilityDepth", &SearchParams::futilityDepth, 8, 3, 12, 0.5},
    {"FutilityBase", &SearchParams::futilityBase, 100, 0, 250, 10},
    {"FutilityPerPly", &SearchParams::futilityPerPly, 100, 40, 200, 8},
    // Exchange pruning: moves that lose more than this per ply of depth.
    {"SeePruneDepth", &SearchParams::exchangePruningDepth, 8, 3, 12, 0.5},
    {"SeeQuietPerPly", &SearchParams::quietExchangePerPly, 60, 20, 150, 6},
    {"SeeCapturePerPly", &SearchParams::captureExchangePerPly, 100, 40, 200, 8},
    // Late move reductions: base + ln(depth) ln(moves) / divisor, in hundredths; less for a good history.
    {"LmrBase", &SearchParams::reductionBase, 75, 0, 200, 8},
    {"LmrDivisor", &SearchParams::reductionDivisor, 225, 120, 400, 12},
    {"LmrMinDepth", &SearchParams::reductionMinDepth, 3, 2, 6, 0.5},
    {"LmrHistoryDivisor", &SearchParams::reductionHistoryDivisor, 8192, 2048, 32768, 1000},
    // Singular extension: the depth, how much shallower the table's entry may be, and the margin per ply.
    {"SingularMinDepth", &SearchParams::singularMinDepth, 8, 4, 12, 0.5},
    {"SingularDepthSlack", &SearchParams::singularTableDepthSlack, 3, 1, 6, 0.5},
    {"SingularMarginPerPly", &SearchParams::singularMarginPerPly, 1, 1, 6, 0.5},
    // A table move this much more singular is extended by two plies, at most this many times on one path.
    {"SingularDoubleMargin", &SearchParams::singularDoubleMargin, 20, 0, 80, 3},
    {"SingularMaxDoubles", &SearchParams::singularMaxDoubles, 6, 0, 12, 0.5},
    // Quiescence delta pruning: the margin over the captured man's value.
    {"DeltaMargin", &SearchParams::deltaMargin, 200, 50, 400, 15},
    // History: bonus per ply of depth, less an offset, capped.
    {"HistoryBonusPerPly", &SearchParams::historyBonusPerPly, 170, 100, 400, 15},
    {"HistoryBonusOffset", &SearchParams::historyBonusOffset, 60, 0, 100, 6},
    {"HistoryBonusMax", &SearchParams::historyBonusMax, 1600, 400, 4000, 150},
};
constexpr int SearchParamCount = static_cast<int>(sizeof(SearchParamRows) / sizeof(SearchParamRows[0]));
static_assert(SearchParamCount * sizeof(int) == sizeof(SearchParams), "every field of SearchParams has its row");

// The defaults, from the table.
constexpr SearchParams defaultsOf(const SearchParamRow (&rows)[SearchParamCount]) {
  SearchParams params{};
  for (const SearchParamRow& row : rows) params.*row.field = row.defaultValue;
  return params;
}
inline constexpr SearchParams DefaultSearchParams = defaultsOf(SearchParamRows);

// The row of a field, for checks at compile time.
constexpr const SearchParamRow& searchParamRow(int SearchParams::*field) {
  int index = 0;
  while (index + 1 < SearchParamCount && SearchParamRows[index].field != field) ++index;
  return SearchParamRows[index];
}
