// What both searches hand out: typed reports of a line and a root move, the result of a search, and the listener that receives them.
#pragma once

#include <cstdint>

#include "board/board.h"

// Longest line a report carries: one move per ply the searches reach.
constexpr int MaxReportedLine = MAX_PLY + 1;

// A line of moves from the root, legal one after the other, first move first.
struct ReportedLine {
  int length = 0;
  Move moves[MaxReportedLine] = {};
};

// Where a report stands in the search: the clock since the move was asked for and since the iterations began
// (an interface's analysis counts from the latter), and the nodes so far (the classic search counts evaluations).
struct SearchProgressReport {
  int depth = 0;                 // the iteration under search (a line: the iteration it completes or improves)
  std::uint64_t nodes = 0;
  std::int32_t sinceAsked = 0;   // centiseconds
  std::int32_t sinceStart = 0;   // centiseconds
};

// Before each root move is searched.
struct RootMoveReport {
  SearchProgressReport progress;
  int index = 0;  // from 0, in the order searched
  int count = 0;  // root moves of the iteration
  Move move = 0;
};

// A new best line at the root, or one of several ranked lines.
struct LineReport {
  SearchProgressReport progress;
  int selectiveDepth = 0;   // deepest ply reached; 0 when the search keeps none
  int multiPv = 0;          // the line's rank when several are reported, else 0
  std::int32_t score = 0;
  int hashfull = -1;        // the table's fill in permille; -1 when the search keeps none
  std::int64_t tbhits = -1; // tablebase probes that answered; -1 when none were made
  int rootIndex = 0;        // the root move's place in the iteration, from 0
  int rootCount = 0;
  ReportedLine pv;
};

// The end of a search: the move to play and what is known of it.
struct SearchResult {
  Move best = 0;            // 0 only when the root has no legal move
  Move ponder = 0;          // the reply the line expects, 0 when it has none
  std::int32_t score = 0;   // BOOK_SCORE for a book move
  int depth = 0;            // last completed iteration
  std::uint64_t nodes = 0;
  std::int32_t elapsed = 0; // centiseconds since the move was asked for
  bool fromBook = false;
  bool aborted = false;     // stopped by input, a node bound or a signal
  int rootCount = 0;        // legal root moves searched
  // The root list's cursor when the search stopped (-1 before the first move of an iteration, rootCount
  // past the last) and the move under it, 0 when it points at none: an analysis names it.
  int rootCursor = -1;
  Move rootCursorMove = 0;
  ReportedLine pv;          // the line played, best move first
  // The classic search's table and cut-off counts, for the journal's line after the move; 0 from the modern one.
  std::int32_t tableHits = 0;
  std::int32_t tableCollisions = 0;
  std::int32_t refutations = 0;  // cut-offs made by a move that was not first
  std::int64_t tbhits = -1;      // endgame-table probes that answered; -1 when no tables were in use
};

// What a session hands to a search: every report as it happens, and the question of its input. The
// default listener shows nothing and never stops the search.
class SearchListener {
 public:
  virtual ~SearchListener() = default;
  virtual void onRootMove(const RootMoveReport&) {}
  virtual void onLine(const LineReport&) {}
  virtual void onFailHigh() {}
  virtual void onFailLow() {}
  virtual void onMate() {}   // a mate ends the thinking
  virtual void onAbort() {}  // input or a signal stopped the iteration
  virtual void onEnd(const SearchResult&) {}
  // Asked by a search's poll: does input waiting for the session stop the search?
  virtual bool inputStopsSearch() { return false; }
};

// The moves of a line as far as they are legal one after the other from the position (at the root ply,
// side to move); the position is left as it was.
void fillLegalLine(ReportedLine& line, Position& pos, std::uint8_t side, const ScoredMove* entries, int count);
void fillLegalLine(ReportedLine& line, Position& pos, std::uint8_t side, const Move* moves, int count);
// A move the opening book chose: nothing searched, no line behind it.
SearchResult bookMoveResult(Move move, std::int32_t elapsed, int rootCount);
