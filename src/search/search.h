// The classic search: iterative deepening, root and interior search, move picker, quiescence, transposition table, poll and budget, reports.
#pragma once

#include <csignal>
#include <cstdint>

#include "board/board.h"
#include "engine/clock.h"
#include "engine/draws.h"
#include "engine/limits.h"
#include "engine/report.h"
#include "engine/timeman.h"
#include "eval/eval.h"  // nodeCount, the evaluations since the search began

// Search globals
extern SearchLimits searchLimits;        // the record of the search under way

// The search under way: the iteration it is in (the last completed one once it ends) and the picker's
// stage at each ply. resetSearchProgress zeroes it with nodeCount and abortSearch, once the book has not
// answered.
struct SearchProgress {
  std::int32_t iterationDepth = 0;
  std::int32_t pickPhase[PLY_SLOTS] = {};
};
extern SearchProgress searchProgress;
void resetSearchProgress();

// The table's and the cut-offs' statistics of the journal's line after each move. resetSearchStatistics
// zeroes them as each search starts, before the book may answer.
struct SearchStatistics {
  std::int32_t ttHits = 0;
  std::int32_t ttCollisions = 0;
  std::int32_t refutations = 0;  // cut-offs made by a move that was not first
};
extern SearchStatistics searchStatistics;
void resetSearchStatistics();

// Iterative deepening
std::int32_t iterativeDeepening(Position& pos, std::uint8_t side, const SearchLimits& limits);
// The classic search's way in from a session: iterative deepening with its reports handed to listener,
// which stays the search's listener afterwards; the result as a record.
SearchResult classicSearch(Position& pos, std::uint8_t side, const SearchLimits& limits, SearchListener& listener);

// Clock, budget and poll: the one place that reads the clock for the search.
struct SearchClock {
  std::int32_t budget = 0;                 // centiseconds left before the hard limit
  std::int32_t lastPoll = 0;               // the clock at the last poll
  std::int32_t deepeningStart = 0;         // the clock when the iterations started
  std::int32_t thinkStart = 0;             // the clock when the move was asked for
  std::int32_t softLimit = NO_TIME_LIMIT;  // centiseconds after deepeningStart from which no iteration starts
};
extern SearchClock searchClock;
// The clock's one reset: starts the clock of one search, its start times, the hard budget and the soft
// limit from the limits record.
void startSearchClock(const SearchLimits& limits);
// When the count says so, charges the time since the last poll to the budget and asks for input.
void pollClockAndInput();
// The hard limit has passed: interior nodes return at once (never in analysis, without a budget or pondering).
inline bool budgetSpent() {
  return searchClock.budget <= 0 && !searchLimits.analyse && !searchLimits.ignoreBudget && !isPondering();
}
// The soft limit has passed: no new iteration should start.
bool softLimitReached();

// One way out: the search reports through these, which turn its globals into typed records for the
// listener of the search (one the session handed it; a quiet one until then).
extern SearchListener* searchListener;
void reportRootMove(const Position& pos, int index, int count);  // before each root move is searched
void reportNewBestLine(Position& pos, std::uint8_t side, int depth);  // a new best root move, in the PV record
void reportFailHigh();
void reportFailLow();
void reportMateFound();                           // a mate ends the thinking
void reportAbort();                               // input or a signal stopped the iteration
// The end: the result from row 1 of the PV record (the book's move when fromBook), kept until the next search.
void reportSearchEnd(Position& pos, std::uint8_t side, bool fromBook);
const SearchResult& lastSearchResult();
// Asked by the poll: does input waiting for the session stop the search?
bool inputStopsSearch();

// Root search
bool nextRootMove(Position& pos, std::uint8_t side);
std::int32_t searchRoot(Position& pos, int depth, std::uint8_t side, std::int32_t alpha, std::int32_t beta);
// Records the new best root move's score in the PV record (row 1 of pvTable) and reports it.
void recordNewBestLine(Position& pos, std::uint8_t side, int depth);

// Interior search
std::int32_t alphaBeta(Position& pos, int depth, int ply, std::uint8_t side, std::int32_t alpha,
                       std::int32_t beta, bool nullOk);

// Move ordering and selection
// Picker stages held in searchProgress.pickPhase[ply], in the order they run; the interior search starts a node at
// PhaseHashMove and loops until PhaseDone.
constexpr std::int32_t PhaseHashMove = 9;
constexpr std::int32_t PhasePvMove = 2;
constexpr std::int32_t PhaseCaptures = 3;
constexpr std::int32_t PhaseGoodCaptures = 4;
constexpr std::int32_t PhaseKiller1 = 5;
constexpr std::int32_t PhaseKiller2 = 6;
constexpr std::int32_t PhaseAllMoves = 8;
constexpr std::int32_t PhaseRemaining = 7;
constexpr std::int32_t PhaseDone = 10;
// Where a move handed out came from, read as searchProgress.pickPhase[ply] right after nextMove answered true.
constexpr std::int32_t PickedHashMove = PhasePvMove;
constexpr std::int32_t PickedPvMove = PhaseCaptures;
constexpr std::int32_t PickedCapture = PhaseGoodCaptures;
constexpr std::int32_t PickedKiller1 = PhaseKiller2;
constexpr std::int32_t PickedKiller2 = PhaseAllMoves;
constexpr std::int32_t PickedGenerated = PhaseRemaining;
bool nextMove(Position& pos, int ply, std::uint8_t side);
void recordKiller(Position& pos, Move move, int ply);

// Quiescence search (the list sort it shares with the root and the book is moves/moves.h)
std::int32_t quiesce(Position& pos, int ply, std::uint8_t side, std::int32_t alpha, std::int32_t beta);

// Transposition table
enum ProbeResult : int { ProbeMiss, ProbeExact, ProbeUpperCut, ProbeLowerCut, ProbeNoCut };
enum BoundType : int { BoundNone = 0, BoundExact = 1, BoundUpper = 2, BoundLower = 3 };

struct TTEntry {
  std::uint32_t dataLow;   // depth (12 bits) and move bits 0..19
  std::uint32_t dataHigh;  // move bits 20..31, score (16), bound type (bits 61-62 of the word)
  std::uint32_t keyLow;
  std::uint32_t keyHigh;
};

class TTableTrans {
 public:
  // sizeMegabytes must be 1..4095; check with tableSizeIsValid first.
  explicit TTableTrans(std::int32_t sizeMegabytes);
  ~TTableTrans();
  TTableTrans(const TTableTrans&) = delete;
  TTableTrans& operator=(const TTableTrans&) = delete;

  ProbeResult probe(Position& pos, int ply, int depth, std::uint8_t side, std::int32_t& alpha, std::int32_t& beta);
  bool storeCutoff(Position& pos, int ply, int depth, std::uint8_t side, std::int32_t score, std::int32_t alpha,
                   std::int32_t beta);
  bool storeResult(Position& pos, int ply, int depth, std::uint8_t side, std::int32_t score,
                   std::int32_t alphaAtEntry);

  std::int32_t entryCount() const { return entryCount_; }  // per table
  void clear();  // every entry empty, as a new table has them
  bool allocated() const { return whiteTable_ != nullptr && blackTable_ != nullptr; }
  TTEntry& slot(const Position& pos, std::uint8_t side);

 private:
  TTEntry* whiteTable_;
  TTEntry* blackTable_;
  std::int32_t entryCount_;
  std::uint32_t indexMask_;
};

extern TTableTrans* transTable;
