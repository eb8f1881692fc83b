// One search thread of the modern search: its position copy, move stack, histories, PV and the search itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "board/board.h"
#include "modern/evaluator.h"
#include "modern/modern.h"
#include "modern/network.h"
#include "modern/table.h"
#include "modern/tablebase.h"

// Deepest ply of the modern search below the root: the position's per-ply arrays hold a few more.
constexpr int MaxSearchPly = MAX_PLY - 4;
constexpr std::int32_t NoScore = -INFINITE_SCORE - 1;

class SearchThread;

// What the threads of one search share: the table, the stop flag, the limits and the settings.
// Main-thread poll: every this many nodes (a harness replaying a session asks for more often).
constexpr std::uint32_t PollInterval = 1024;
// With a node limit and several threads, each thread adds its nodes to the shared count every this many
// and stops all once the count reaches the limit: the search then ends within threads x (NodeBatch + 1)
// nodes past the limit. One thread keeps its poll's stopping point, which replays rely on.
constexpr std::uint32_t NodeBatch = 64;

struct SharedSearch {
  SharedTable* table = nullptr;
  std::atomic<bool> stop{false};
  std::uint64_t nodeLimit = 0;                 // 0: the threads keep no shared count
  std::atomic<std::uint64_t> countedNodes{0};  // the threads' nodes, added in batches
  // Whether the node limit binds yet (see shareNodeLimit); the main thread sets it as it ends an iteration.
  std::atomic<bool> nodeLimitBinds{false};
  std::atomic<bool> nodeLimitReached{false};
  SearchLimits limits;
  ModernSettings settings;
  // Run by the main thread only: the clock, input and node poll, and the report of each root move.
  void (*poll)() = nullptr;
  std::uint32_t pollInterval = PollInterval;  // main-thread nodes between polls
  void (*onRootMove)(const SearchThread& thread) = nullptr;
  void (*onWidening)(bool failedHigh) = nullptr;
  TablebaseProbeRule tablebases;               // the endgame tables' probes inside the tree (none: men 0)
  bool uses(Technique technique) const { return (settings.disabled & technique) == 0; }
};

// Late move reductions by depth and move number: base + ln(depth) ln(moves) / divisor, from the parameters.
struct ReductionTable {
  static constexpr int Slots = 64;
  std::int8_t plies[Slots][Slots] = {};
  int base = -1;  // the parameters it was built from; -1 before the first build
  int divisor = -1;
  // Builds it again only when the parameters' base or divisor changed.
  void fitTo(const SearchParams& params);
  int at(int depth, int moveNumber) const {
    return plies[depth < Slots ? depth : Slots - 1][moveNumber < Slots ? moveNumber : Slots - 1];
  }
};

// A root move with the score of its last search and the nodes its subtree has taken in this search.
struct RootMove {
  Move move;
  std::int32_t score;
  std::int32_t previousScore;
  std::uint64_t nodes = 0;
};

class SearchThread {
  friend class MovePicker;

 public:
  SearchThread(int index, EvalChoice eval);
  SearchThread(const SearchThread&) = delete;
  SearchThread& operator=(const SearchThread&) = delete;

  // Prepares one search of pos (copied) for side over the given root moves.
  void prepare(const Position& pos, std::uint8_t side, const RootMove* moves, int count, SharedSearch& shared);
  // Iterative deepening; the main thread (index 0) also polls, decides and reports through onIteration.
  using IterationHook = void (*)(SearchThread& thread, int depth);
  void iterate(IterationHook onIteration);
  void clearHistories();

  std::uint64_t nodes() const { return nodes_.load(std::memory_order_relaxed); }
  std::uint64_t tablebaseHits() const { return tbHits_.load(std::memory_order_relaxed); }
  int index() const { return index_; }
  int completedDepth() const { return completedDepth_; }
  int selectiveDepth() const { return selectiveDepth_; }
  const RootMove* rootMoves() const { return rootMoves_.get(); }
  int rootMoveCount() const { return rootCount_; }
  int currentRootMove() const { return currentRootMove_; }
  // Nodes this thread has searched under that root move in this search; 0 for a move not at the root.
  std::uint64_t rootMoveNodes(Move move) const;
  // The principal variation of the last completed iteration, best move first.
  const Move* bestLine() const { return lines_[0].moves; }
  int bestLineLength() const { return lines_[0].length; }
  std::int32_t bestScore() const { return lines_[0].score; }
  // The lines of the last completed iteration, best first (several with MultiPV).
  int lineCount() const { return lineCount_; }
  const RootLine& line(int index) const { return lines_[index]; }

 private:
  struct PlyState {
    Move move;                       // the move made from this ply, 0 for a null move
    int movedPiece;                  // its man's history index, NoPiece for a null move
    std::int32_t staticEval;
    Move killers[2];
    Move excluded;                   // the move a singular test leaves out
    std::int16_t* continuation;      // the continuation-history row of the move made here
    bool inCheck;
    int doubleExtensions;            // singular moves extended by two plies on the path to this node
  };
  static constexpr int PieceIndexes = 12;
  static constexpr int ContinuationRows = PieceIndexes * 64 + 1;  // the last row stands for no move
  using ContinuationRow = std::int16_t[PieceIndexes * 64];

  std::int32_t searchRoot(std::int32_t alpha, std::int32_t beta, int depth);
  std::int32_t search(std::int32_t alpha, std::int32_t beta, int depth, int ply, bool cutNode);
  std::int32_t quiesce(std::int32_t alpha, std::int32_t beta, int ply);
  std::int32_t aspiration(int depth, std::int32_t previous);
  void searchLines(int depth);
  void sortLines();

  bool shouldStop();
  void countNode();
  void awaitNodeLimit() const;
  void addNodeBatch();
  bool isPseudoLegal(Move move, int ply) const;
  bool makeLegal(Move move, int ply);
  void unmake(Move move, int ply);
  void makeNull(int ply);
  void unmakeNull(int ply);
  std::int32_t staticEval();
  int historyIndex(Move move) const;
  std::int32_t quietScore(Move move, int ply) const;
  void updateQuietStats(Move best, const Move* tried, int triedCount, int depth, int ply);
  void updatePv(int ply, Move move);
  bool hasNonPawnMaterial() const;

  int index_;
  Position pos_;
  std::uint8_t rootSide_ = White;
  std::uint8_t side_ = White;  // side to move at the node under search
  SharedSearch* shared_ = nullptr;
  SearchParams params_ = DefaultSearchParams;  // this search's, copied from the settings as it starts
  ReductionTable reductions_;
  std::unique_ptr<Evaluator> evaluator_;
  NetworkEvaluator* network_ = nullptr;  // the evaluator when it is the network's: told of every move made
  std::unique_ptr<RootMove[]> rootMoves_;
  int rootCount_ = 0;
  int currentRootMove_ = 0;
  std::atomic<std::uint64_t> nodes_{0};
  std::atomic<std::uint64_t> tbHits_{0};  // endgame-table probes that answered
  std::uint32_t pollCountdown_ = 0;
  std::uint32_t batchCountdown_ = 0;  // nodes until the next batch is added; 0 with no shared count
  int completedDepth_ = 0;
  int selectiveDepth_ = 0;
  // Line pvIndex_ is searched over the root moves from index pvIndex_ on: the lines before it hold
  // the moves already chosen.
  RootLine lines_[MaxMultiPv];
  int lineCount_ = 1;
  int pvIndex_ = 0;

  PlyState stack_[MAX_PLY + 4] = {};
  Move pv_[MAX_PLY + 2][MAX_PLY + 2] = {};
  int pvLength_[MAX_PLY + 2] = {};
  MoveList lists_[MAX_PLY + 2];
  std::unique_ptr<std::int16_t[]> history_;                // [side][from][to]
  std::unique_ptr<Move[]> counterMoves_;                   // [piece index][to]
  std::unique_ptr<ContinuationRow[]> continuation_;        // [previous piece-to][piece-to]
};
