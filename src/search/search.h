// Search: iterative deepening, root and interior search, move picker, quiescence, transposition table, draws, poll and clock.
#pragma once

#include <csignal>
#include <cstdint>

#include "board/board.h"

// Score scale (side to move's view).
constexpr std::int32_t INFINITE_SCORE = 32767;
constexpr std::int32_t MATE_SCORE = 30000;
constexpr std::int32_t MATE_BOUND = 29950;

// Search globals
extern std::int32_t nodeCount;           // evaluations since the search began
extern std::int32_t iterationDepth;
extern volatile std::sig_atomic_t abortSearch;  // set by the poll and the signal handler
extern std::int32_t timeBudget;          // centiseconds left for this move
extern std::int32_t lastPollTime;
extern std::int32_t deepeningStartTime;
extern std::int32_t thinkStartTime;      // set by the game driver before each search
extern std::int32_t ttHits;
extern std::int32_t ttCollisions;
extern std::int32_t refutationCount;
extern std::int32_t pickPhase[PLY_SLOTS];

// Iterative deepening and time control
std::int32_t iterativeDeepening(Position& pos, std::uint8_t side);
void pollClockAndInput();

// Search limits for the protocol ("sd", "st") and the developer tool; the defaults change nothing.
extern std::int32_t depthLimit;     // last iteration searched, 1..MAX_PLY (default MAX_PLY)
extern std::int32_t fixedMoveTime;  // centiseconds per move as a hard limit; 0 = a share of engineTime
extern bool ignoreTimeBudget;       // never consult the budget (tool); unlike analysis, output and stop rules stay
extern bool ignoreInput;            // the poll never asks standard input (tool and tests)

// Root search and thinking output
bool nextRootMove(Position& pos, std::uint8_t side);
std::int32_t searchRoot(Position& pos, int depth, std::uint8_t side, std::int32_t alpha, std::int32_t beta);
void printThinking(Position& pos, int depth);

// Interior search
std::int32_t alphaBeta(Position& pos, int depth, int ply, std::uint8_t side, std::int32_t alpha,
                       std::int32_t beta, bool nullOk);

// Move ordering and selection
// Picker stages held in pickPhase[ply], in the order they run; the interior search starts a node at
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
// Where a move handed out came from, read as pickPhase[ply] right after nextMove answered true.
constexpr std::int32_t PickedHashMove = PhasePvMove;
constexpr std::int32_t PickedPvMove = PhaseCaptures;
constexpr std::int32_t PickedCapture = PhaseGoodCaptures;
constexpr std::int32_t PickedKiller1 = PhaseKiller2;
constexpr std::int32_t PickedKiller2 = PhaseAllMoves;
constexpr std::int32_t PickedGenerated = PhaseRemaining;
bool nextMove(Position& pos, int ply, std::uint8_t side);
void recordKiller(Position& pos, Move move, int ply);

// Quiescence search and list sort
std::int32_t quiesce(Position& pos, int ply, std::uint8_t side, std::int32_t alpha, std::int32_t beta);
void sortMoveList(MoveList& list);

// Repetition and draw detection
bool isDrawInTree(const Position& pos, std::uint8_t side);
enum DrawState : std::int32_t { NoDraw = 0, DrawByRepetition = 1, DrawByMaterial = 2, DrawByFiftyMoves = 5 };
// The game's claim, by the rules of chess; it tries captures en passant at the root ply and takes them back.
std::int32_t gameDrawState(Position& pos, std::uint8_t side);

// Input poll and clock
bool inputPending();
std::int32_t readClock();  // centiseconds, monotonic

// Buffered standard input shared by the word reader, command arguments and the poll.
// Reads one whitespace-delimited word, cut to size - 1 characters (the rest of it is dropped); false at end of input.
bool readInputWord(char* word, int size);
// Reads a decimal integer like scanf("%d"); on a non-number returns false and leaves that word unread.
bool readInputInteger(std::int32_t& value);
// Discards up to maxChars characters of the current line, its newline included.
void discardInputLine(int maxChars);
// Reads the rest of the current line without its newline (which is consumed), cut to size - 1 characters
// (the rest of the line is dropped); false when the input ends before any character of it.
bool readInputLine(char* text, int size);
// True once standard input has ended and every buffered byte is consumed.
bool inputAtEnd();
// Forgets buffered input and the end-of-input mark; for tests that put a new stream on descriptor 0.
void resetInputBuffer();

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
