// What both searches share of one search's request: the score scale and mates, the clock's units, the table size limit and the limits record.
#pragma once

#include <cstdint>

#include "board/board.h"

// Score scale (side to move's view).
constexpr std::int32_t INFINITE_SCORE = 32767;
constexpr std::int32_t MATE_SCORE = 30000;
constexpr std::int32_t MATE_BOUND = 29950;

inline bool isMateScore(std::int32_t score) { return score >= MATE_BOUND || score <= -MATE_BOUND; }
// Endgame-table wins, below the mates and above every evaluation: a win the tables prove at board ply p
// scores TB_WIN_SCORE - p (a loss the negation), shown as a score in centipawns, never as a mate.
constexpr std::int32_t TB_WIN_SCORE = 20000;
constexpr std::int32_t TB_WIN_BOUND = TB_WIN_SCORE - 2 * MAX_PLY;
inline bool isTablebaseScore(std::int32_t score) {
  return !isMateScore(score) && (score >= TB_WIN_BOUND || score <= -TB_WIN_BOUND);
}
// Moves to the mate a mate score announces: positive when the side to move mates, negative when it is mated.
inline int mateInMoves(std::int32_t score) {
  const int plies = MATE_SCORE - (score > 0 ? score : -score);
  return score > 0 ? (plies + 1) / 2 : -(plies / 2);
}

// Whether a search with these limits may end on a mate it scored: any mate, unless "go mate N" asked for
// one in N moves or fewer.
struct SearchLimits;
bool mateEndsSearch(const SearchLimits& limits, std::int32_t score);

// Clock units: every time in the search is in centiseconds.
constexpr std::int32_t CentisecondsPerSecond = 100;
// A limit that never falls due.
constexpr std::int32_t NO_TIME_LIMIT = 0x3FFFFFFF;
// The clock a new game starts with: five minutes.
constexpr std::int32_t DEFAULT_CLOCK = 30000;
// The score a search answers when the opening book chose the move.
constexpr std::int32_t BOOK_SCORE = 1000;

// Largest size in megabytes of a search's transposition table (one size sizes both searches' tables): the
// classic table's size arithmetic is 32-bit.
constexpr std::int32_t MAX_TABLE_MEGABYTES = 4095;
inline bool tableSizeIsValid(long long megabytes) { return megabytes >= 1 && megabytes <= MAX_TABLE_MEGABYTES; }

// No overhead stated: a fixed move time keeps a tenth and a tenth of a second back, as it always has.
constexpr std::int32_t NoMoveOverhead = -1;

// One way in: everything that bounds or shapes one search, filled by whoever starts it (the game
// driver, the developer tool, the tests). A search reads nothing else from the front end.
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
  // leaves in row 1 of the position's PV record. Null: no book.
  bool (*bookProbe)(Position& pos, std::uint8_t side, MoveList& rootList) = nullptr;
  // Centiseconds the interface loses on every move (UCI's Move Overhead), taken from the clock and the
  // fixed move time, which then keeps no other margin; NoMoveOverhead: the protocol's own margins.
  std::int32_t moveOverhead = NoMoveOverhead;
  std::int32_t nodes = 0;     // nodes (evaluations for the classic search) after which the search stops; 0 = no limit
  // The modern search starts no new iteration once it has searched this many nodes (data generation's fixed
  // effort that still finishes its iterations); 0 = no such limit. The classic search ignores it.
  std::int32_t softNodes = 0;
  // "go mate N": the search ends once it has proved a mate in N moves or fewer (a longer one does not end
  // it); 0 = no such goal.
  std::int32_t mateIn = 0;
  std::int32_t startTime = 0; // the clock when the move was asked for (reports count from it)
  // When searchMoveCount > 0, only these root moves are searched.
  std::int32_t searchMoveCount = 0;
  Move searchMoves[MAX_MOVES];
};

inline bool mateEndsSearch(const SearchLimits& limits, std::int32_t score) {
  return limits.mateIn <= 0 || (score > 0 && mateInMoves(score) <= limits.mateIn);
}
