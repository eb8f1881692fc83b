// Search: iterative deepening, root and interior search, move picker, quiescence, transposition table, draws, poll and clock.
#pragma once

#include <csignal>
#include <cstdint>

#include "board/board.h"
#include "eval/eval.h"  // nodeCount, the evaluations since the search began

// Score scale (side to move's view).
constexpr std::int32_t INFINITE_SCORE = 32767;
constexpr std::int32_t MATE_SCORE = 30000;
constexpr std::int32_t MATE_BOUND = 29950;

// Clock units: every time in the search is in centiseconds.
constexpr std::int32_t CentisecondsPerSecond = 100;
// A limit that never falls due.
constexpr std::int32_t NO_TIME_LIMIT = 0x3FFFFFFF;
// The clock a new game starts with: five minutes.
constexpr std::int32_t DEFAULT_CLOCK = 30000;
// The score iterativeDeepening answers when the opening book chose the move.
constexpr std::int32_t BOOK_SCORE = 1000;

// One way in: everything that bounds or shapes one search, filled by whoever starts it (the game
// driver, the developer tool, the tests). The search reads nothing else from the front end.
enum class TimeRule : std::uint8_t {
  Classic,  // a thirtieth of the clock in whole seconds, a fixed move time less its margin
  Managed,  // a soft limit for new iterations and a hard limit with a safety margin (time manager)
};
struct SearchLimits {
  std::int32_t depth = MAX_PLY;                // last iteration searched, 1..MAX_PLY
  std::int32_t moveTime = 0;                   // centiseconds per move as a hard limit; 0 = from the clock
  std::int32_t clock = DEFAULT_CLOCK;          // the engine's remaining time
  std::int32_t opponentClock = DEFAULT_CLOCK;  // the opponent's remaining time
  std::int32_t increment = 0;                  // added to the clock after each move
  std::int32_t movesToGo = 0;                  // moves to the next time control, this one included; 0 = none
  TimeRule timeRule = TimeRule::Classic;
  bool analyse = false;       // no budget and no mate or gain stop; only input or a signal ends it
  bool ignoreInput = false;   // the poll never asks for input (tool and tests)
  bool ignoreBudget = false;  // never consult the budget; unlike analysis, output and stop rules stay
  // The position after the opponent's expected move, searched before it is played: no budget and no early
  // stop until ponderHit; then the clock's limits apply, counted from startTime.
  bool ponder = false;
  std::int32_t multiPv = 1;   // best root lines searched and reported (the modern search; the classic one shows one)
  // The opening book's probe, when the book may answer first: the front end fills it (bookChooseMove of
  // book/book.h). Called with the legal root list once it is built; true when it chose the move, which it
  // leaves in row 1 of the PV record. Null: no book.
  bool (*bookProbe)(Position& pos, std::uint8_t side, MoveList& rootList) = nullptr;
  std::int32_t nodes = 0;     // evaluations after which the search stops; 0 = no limit
  std::int32_t startTime = 0; // the clock when the move was asked for (thinking lines count from it)
  // When searchMoveCount > 0, only these root moves are searched.
  std::int32_t searchMoveCount = 0;
  Move searchMoves[MAX_MOVES];
};

// What a finished search hands to its reporter.
struct SearchSummary {
  std::int32_t score;    // BOOK_SCORE for a book move
  std::int32_t depth;    // last completed iteration
  std::int32_t nodes;    // evaluations
  std::int32_t elapsed;  // centiseconds since the move was asked for
  bool fromBook;
  bool aborted;          // stopped by input or a signal
};

// What a search knows of a new best line beyond the PV record, for the reports that show it: the
// deepest ply reached and the table's fill in permille; 0 and -1 (left out) when the search keeps none;
// the line's rank among several.
struct LineExtras {
  std::int32_t selectiveDepth = 0;
  std::int32_t hashfull = -1;
  std::int32_t multiPv = 0;  // the line's rank when several are reported, else 0
};
extern LineExtras lineExtras;

// Search globals
extern SearchLimits searchLimits;        // the record of the search under way
// Set by the poll and the signal handler: a global of its own, since only a volatile std::sig_atomic_t
// object may be written from a signal handler.
extern volatile std::sig_atomic_t abortSearch;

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

// Clock, budget and poll: the one place that reads the clock for the search.
struct SearchClock {
  std::int32_t budget = 0;                 // centiseconds left before the hard limit
  std::int32_t lastPoll = 0;               // the clock at the last poll
  std::int32_t deepeningStart = 0;         // the clock when the iterations started
  std::int32_t thinkStart = 0;             // the clock when the move was asked for
  std::int32_t softLimit = NO_TIME_LIMIT;  // centiseconds after deepeningStart from which no iteration starts
  bool pondering = false;                  // a ponder search before its hit: the limits wait
};
extern SearchClock searchClock;
std::int32_t readClock();                // centiseconds, monotonic
// The clock's one reset: starts the clock of one search, its start times, the hard budget and the soft
// limit from the limits record.
void startSearchClock(const SearchLimits& limits);
// When the count says so, charges the time since the last poll to the budget and asks for input.
void pollClockAndInput();
// Pondering: each search starts pondering when its limits say ponder, before the book is asked; the front
// end calls ponderHit when the expected move is played, from its poll or once the search has ended.
void startPondering(const SearchLimits& limits);
void ponderHit();
inline bool isPondering() { return searchClock.pondering; }
// A harness that must replay a session from its input alone (the session fuzzer) bounds every search by
// nodes and chooses when input reaches the poll: set, this is asked as each search starts. The clock then
// stops nothing (the budget is ignored) and the poll looks at the input at every poll, not once a tick.
// Null in the engine and the tool.
struct ReplayBounds {
  std::int32_t nodes;          // evaluations after which the search stops, counted at the poll
  std::int32_t inputFromNode;  // the poll looks at the input from this evaluation count on
};
extern ReplayBounds (*replayBoundsOfNextSearch)();
// Applies the harness's bounds, if any, to the limits of the search starting now.
void boundSearchForReplay(SearchLimits& limits);
// For a search that counts its own nodes: whether the search starting last was bounded for replay (its
// poll then runs every ReplayPollInterval nodes and ignores clock ticks), and whether, at this count, its
// poll looks at the input.
constexpr std::int32_t ReplayPollInterval = 64;
bool isReplayingSearch();
bool replayInputVisible(std::uint64_t nodes);
// The hard limit has passed: interior nodes return at once (never in analysis, without a budget or pondering).
inline bool budgetSpent() {
  return searchClock.budget <= 0 && !searchLimits.analyse && !searchLimits.ignoreBudget && !searchClock.pondering;
}
// The soft limit has passed: no new iteration should start.
bool softLimitReached();

// Time manager: how long one move may take.
struct MoveTimeLimits {
  std::int32_t soft;  // centiseconds after which no new iteration starts
  std::int32_t hard;  // centiseconds after which the search stops at once
};
MoveTimeLimits moveTimeLimits(const SearchLimits& limits);
// The console's own clock after a move that took elapsed centiseconds: it loses whole seconds only.
std::int32_t clockAfterMove(std::int32_t clock, std::int32_t elapsed);

// One way out: the search reports through these; the front end implements them and makes the texts.
void reportRootMove(int index, int count);        // before each root move is searched
void reportNewBestLine(Position& pos, std::uint8_t side, int depth);  // a new best root move, in the PV record
void reportFailHigh();
void reportFailLow();
void reportMateFound();                           // a mate ends the thinking
void reportAbort();                               // input or a signal stopped the iteration
void reportSearchEnd(const SearchSummary& summary);
// Asked by the poll: does input waiting on the front end's channel stop the search?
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

// Repetition and draw detection
bool isDrawInTree(const Position& pos, std::uint8_t side);
enum DrawState : std::int32_t { NoDraw = 0, DrawByRepetition = 1, DrawByMaterial = 2, DrawByFiftyMoves = 5 };
// The game's claim, by the rules of chess; it tries captures en passant at the root ply and takes them back.
std::int32_t gameDrawState(Position& pos, std::uint8_t side);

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

// Largest table size in megabytes: the size arithmetic is 32-bit.
constexpr std::int32_t MAX_TABLE_MEGABYTES = 4095;
inline bool tableSizeIsValid(long long megabytes) { return megabytes >= 1 && megabytes <= MAX_TABLE_MEGABYTES; }

extern TTableTrans* transTable;
