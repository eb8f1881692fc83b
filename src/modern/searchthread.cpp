// The modern search of one thread: root, principal variation search with its pruning, quiescence, move picking and histories.
#include "modern/searchthread.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "engine/draws.h"
#include "makeunmake/makeunmake.h"
#include "modern/moves.h"
#include "moves/moves.h"

namespace {

// Plies are counted from the root, 0; the position's per-ply arrays count from its root ply, 1.
inline int boardPly(int ply) { return ply + RootPly; }

// Mate scores: the side mated at board ply p scores p - MATE_SCORE, as the reports read them.
inline std::int32_t matedAt(int ply) { return boardPly(ply) - MATE_SCORE; }
inline std::int32_t mateIn(int ply) { return MATE_SCORE - boardPly(ply); }
constexpr std::int32_t DrawScore = 0;
// Static values stay clear of the mate range.
constexpr std::int32_t EvalLimit = MATE_BOUND - 1;

// Table scores count mates and endgame-table wins from the node, not from the root.
std::int32_t scoreToTable(std::int32_t score, int ply) {
  if (score >= TB_WIN_BOUND) return score + ply;
  if (score <= -TB_WIN_BOUND) return score - ply;
  return score;
}
std::int32_t scoreFromTable(std::int32_t score, int ply) {
  if (score >= TB_WIN_BOUND) return score - ply;
  if (score <= -TB_WIN_BOUND) return score + ply;
  return score;
}
// An endgame-table verdict is stored as if searched this many plies deeper: no search of the node knows better.
constexpr int TablebaseDepthBonus = 6;
// A table move that is not singular while the node is expected to cut is searched a ply less.
constexpr int SingularNegativeExtension = -1;

// The tunable parameters' meanings are in their table (modern/searchparams.h).
// History: the bound the gravity formula keeps every entry within (the entries are 16-bit).
constexpr std::int32_t HistoryMax = 16384;
static_assert(searchParamRow(&SearchParams::historyBonusMax).maximum <= HistoryMax,
              "a history bonus stays within the bound");

// Move ordering keys: table move, winning noisy moves, killers and counter, quiets by history, losing noisy moves.
constexpr std::int32_t VictimWeight = 16;
constexpr std::int32_t PromotionWeight = 8;
constexpr std::int32_t LosingNoisyOffset = 1 << 20;

std::int32_t historyBonus(const SearchParams& params, int depth) {
  const std::int32_t bonus = params.historyBonusPerPly * depth - params.historyBonusOffset;
  return bonus > params.historyBonusMax ? params.historyBonusMax : bonus;
}
// Gravity: the entry moves towards the bonus's sign, more slowly the larger it already is.
void applyHistory(std::int16_t& entry, std::int32_t bonus) {
  const std::int32_t magnitude = bonus < 0 ? -bonus : bonus;
  entry = static_cast<std::int16_t>(entry + bonus - entry * magnitude / HistoryMax);
}

// Whether the man the move puts on its destination attacks the enemy king from there, over the
// occupancy before the move: the checks a pruning rule must not throw away. Discovered checks and a
// line opened by the move's own departure are not seen.
bool givesDirectCheck(const Position& pos, Move move, std::uint8_t side) {
  const int to = moveTo(move);
  const int kind = movePromotion(move) != NoKind ? movePromotion(move) : movePiece(move);
  const Bitboard king = SquareMask[kingSquareOf(pos, side ^ 1)];
  switch (kind) {
    case Pawn: return ((side == White ? pos.pawnAttacksWhite[to] : pos.pawnAttacksBlack[to]) & king) != 0;
    case Knight: return (pos.knightAttacks[to] & king) != 0;
    case Bishop: return (bishopAttacks(pos, to) & king) != 0;
    case Rook: return (rookAttacks(pos, to) & king) != 0;
    case Queen: return (queenAttacks(pos, to) & king) != 0;
    default: return false;
  }
}

constexpr int NoPiece = 12;
inline int pieceIndexOf(int kind, std::uint8_t side) { return kind - 1 + (side == White ? 0 : 6); }

}  // namespace

// Hands out the moves of one node in stages: the table move, winning captures and promotions, killers,
// the counter move, quiet moves by history, losing captures.
class MovePicker {
 public:
  enum Stage { TableMove, GenerateNoisy, GoodNoisy, Killer1, Killer2, Counter, GenerateQuiet, Quiet, BadNoisy, Done };

  MovePicker(SearchThread& thread, int ply, Move tableMove, bool noisyOnly)
      : t_(thread), ply_(ply), list_(thread.lists_[ply]), tableMove_(tableMove), noisyOnly_(noisyOnly) {
    const SearchThread::PlyState& state = thread.stack_[ply];
    killers_[0] = state.killers[0];
    killers_[1] = state.killers[1];
    const SearchThread::PlyState* before = ply > 0 ? &thread.stack_[ply - 1] : nullptr;
    counter_ = before != nullptr && before->movedPiece != NoPiece
                   ? thread.counterMoves_[before->movedPiece * 64 + moveTo(before->move)]
                   : 0;
    if (!thread.shared_->uses(TechHistoryOrdering)) killers_[0] = killers_[1] = counter_ = 0;
    if (tableMove_ != 0 && noisyOnly_ && !isNoisy(tableMove_)) tableMove_ = 0;
    stage_ = tableMove_ != 0 ? TableMove : GenerateNoisy;
  }

  // The next move, 0 when none is left; once skipQuiets is set, only quiet moves that give check come.
  Move next(bool skipQuiets) {
    switch (stage_) {
      case TableMove:
        stage_ = GenerateNoisy;
        return tableMove_;
      case GenerateNoisy:
        list_.count = 0;
        generateNoisyMoves(t_.pos_, boardPly(ply_), t_.side_, list_);
        scoreNoisy();
        noisyEnd_ = list_.count;
        cursor_ = 0;
        stage_ = GoodNoisy;
        [[fallthrough]];
      case GoodNoisy:
        while (cursor_ < noisyEnd_) {
          const int best = bestIndex(cursor_, noisyEnd_);
          if (list_.entries[best].score < 0 && !noisyOnly_) break;
          const Move move = take(best, cursor_);
          if (move != tableMove_) return move;
        }
        stage_ = noisyOnly_ ? Done : Killer1;
        if (noisyOnly_) return 0;
        [[fallthrough]];
      case Killer1:
        stage_ = Killer2;
        if (isUsableQuiet(killers_[0], skipQuiets)) return killers_[0];
        [[fallthrough]];
      case Killer2:
        stage_ = Counter;
        if (killers_[1] != killers_[0] && isUsableQuiet(killers_[1], skipQuiets)) return killers_[1];
        [[fallthrough]];
      case Counter:
        stage_ = GenerateQuiet;
        if (counter_ != killers_[0] && counter_ != killers_[1] && isUsableQuiet(counter_, skipQuiets)) return counter_;
        [[fallthrough]];
      case GenerateQuiet:
        quietStart_ = list_.count;
        generateQuietOnly(t_.pos_, boardPly(ply_), t_.side_, list_);
        for (int i = quietStart_; i < list_.count; ++i) list_.entries[i].score = t_.quietScore(list_.entries[i].move, ply_);
        quietCursor_ = quietStart_;
        stage_ = Quiet;
        [[fallthrough]];
      case Quiet:
        while (quietCursor_ < list_.count) {
          const Move move = take(bestIndex(quietCursor_, list_.count), quietCursor_);
          if (move == tableMove_ || move == killers_[0] || move == killers_[1] || move == counter_) continue;
          if (!skipQuiets || givesDirectCheck(t_.pos_, move, t_.side_)) return move;
        }
        stage_ = BadNoisy;
        [[fallthrough]];
      case BadNoisy:
        while (cursor_ < noisyEnd_) {
          const Move move = take(bestIndex(cursor_, noisyEnd_), cursor_);
          if (move != tableMove_) return move;
        }
        stage_ = Done;
        [[fallthrough]];
      case Done:
        break;
    }
    return 0;
  }

 private:
  void scoreNoisy() {
    for (int i = 0; i < list_.count; ++i) {
      ScoredMove& entry = list_.entries[i];
      const Move move = entry.move;
      std::int32_t score = VictimWeight * PieceValue[moveCaptured(move)] - movePiece(move);
      if (movePromotion(move) != NoKind) score += PromotionWeight * PieceValue[movePromotion(move)];
      if (!noisyOnly_ && !exchangeAtLeast(t_.pos_, move, 0)) score -= LosingNoisyOffset;
      entry.score = score;
    }
  }
  int bestIndex(int from, int end) const {
    int best = from;
    for (int i = from + 1; i < end; ++i) {
      if (list_.entries[i].score > list_.entries[best].score) best = i;
    }
    return best;
  }
  Move take(int index, int& cursor) {
    const ScoredMove chosen = list_.entries[index];
    list_.entries[index] = list_.entries[cursor];
    list_.entries[cursor++] = chosen;
    return chosen.move;
  }
  bool isUsableQuiet(Move move, bool skipQuiets) const {
    return move != 0 && move != tableMove_ && !isNoisy(move) && t_.isPseudoLegal(move, ply_) &&
           (!skipQuiets || givesDirectCheck(t_.pos_, move, t_.side_));
  }

  SearchThread& t_;
  int ply_;
  MoveList& list_;
  Move tableMove_;
  bool noisyOnly_;
  Move killers_[2] = {0, 0};
  Move counter_ = 0;
  Stage stage_;
  int cursor_ = 0;
  int noisyEnd_ = 0;
  int quietStart_ = 0;
  int quietCursor_ = 0;
};

void ReductionTable::fitTo(const SearchParams& params) {
  if (params.reductionBase == base && params.reductionDivisor == divisor) return;
  base = params.reductionBase;
  divisor = params.reductionDivisor;
  const double baseShare = base / ReductionHundredths;
  const double divisorShare = divisor / ReductionHundredths;
  for (int depth = 1; depth < Slots; ++depth) {
    for (int moves = 1; moves < Slots; ++moves) {
      plies[depth][moves] = static_cast<std::int8_t>(baseShare + std::log(depth) * std::log(moves) / divisorShare);
    }
  }
}

SearchThread::SearchThread(int index, EvalChoice eval)
    : index_(index),
      evaluator_(makeEvaluator(eval)),
      rootMoves_(new RootMove[MAX_MOVES]),
      history_(new std::int16_t[2 * 64 * 64]()),
      counterMoves_(new Move[PieceIndexes * 64]()),
      continuation_(new ContinuationRow[ContinuationRows]()) {
  network_ = dynamic_cast<NetworkEvaluator*>(evaluator_.get());
}

void SearchThread::clearHistories() {
  std::fill(history_.get(), history_.get() + 2 * 64 * 64, std::int16_t{0});
  std::fill(counterMoves_.get(), counterMoves_.get() + PieceIndexes * 64, Move{0});
  for (int row = 0; row < ContinuationRows; ++row) {
    std::fill(continuation_[row], continuation_[row] + PieceIndexes * 64, std::int16_t{0});
  }
  evaluator_->clear();
}

void SearchThread::prepare(const Position& pos, std::uint8_t side, const RootMove* moves, int count,
                           SharedSearch& shared) {
  pos_ = pos;
  rootSide_ = side;
  side_ = side;
  shared_ = &shared;
  rootCount_ = count;
  for (int i = 0; i < count; ++i) rootMoves_[i] = moves[i];
  nodes_.store(0, std::memory_order_relaxed);
  tbHits_.store(0, std::memory_order_relaxed);
  pollCountdown_ = shared.pollInterval;
  batchCountdown_ = shared.nodeLimit > 0 ? NodeBatch : 0;
  completedDepth_ = 0;
  selectiveDepth_ = 0;
  currentRootMove_ = 0;
  lineCount_ = std::max(1, std::min({shared.limits.multiPv, MaxMultiPv, count}));
  pvIndex_ = 0;
  for (int i = 0; i < lineCount_; ++i) {
    lines_[i].score = 0;
    lines_[i].length = i < count ? 1 : 0;
    lines_[i].moves[0] = i < count ? moves[i].move : 0;
  }
  for (PlyState& state : stack_) state = PlyState{0, NoPiece, NoScore, {0, 0}, 0, continuation_[ContinuationRows - 1], false, 0};
  if (network_ != nullptr) network_->newRoot(pos_);
  params_ = shared.settings.params;
  reductions_.fitTo(params_);
}

void SearchThread::countNode() {
  nodes_.store(nodes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (batchCountdown_ != 0 && --batchCountdown_ == 0) addNodeBatch();
}

// The thread that brings the count to the limit stops all; one that finds it there stops too, should the
// flag not have reached it yet.
void SearchThread::addNodeBatch() {
  batchCountdown_ = NodeBatch;
  const std::uint64_t counted = shared_->countedNodes.fetch_add(NodeBatch, std::memory_order_relaxed) + NodeBatch;
  if (counted < shared_->nodeLimit || !shared_->nodeLimitBinds.load(std::memory_order_relaxed)) return;
  shared_->nodeLimitReached.store(true, std::memory_order_relaxed);
  shared_->stop.store(true, std::memory_order_relaxed);
}

std::uint64_t SearchThread::rootMoveNodes(Move move) const {
  for (int i = 0; i < rootCount_; ++i) {
    if (rootMoves_[i].move == move) return rootMoves_[i].nodes;
  }
  return 0;
}

bool SearchThread::shouldStop() {
  if (index_ == 0 && --pollCountdown_ == 0) {
    pollCountdown_ = shared_->pollInterval;
    shared_->poll();
  }
  return shared_->stop.load(std::memory_order_relaxed);
}

bool SearchThread::hasNonPawnMaterial() const {
  const std::int8_t* counts = side_ == White ? pos_.whiteCount : pos_.blackCount;
  return counts[Knight] + counts[Bishop] + counts[Rook] + counts[Queen] > 0;
}

bool SearchThread::isPseudoLegal(Move move, int ply) const {
  if (move == 0) return false;
  const int from = moveFrom(move);
  const int to = moveTo(move);
  const int piece = movePiece(move);
  const int sign = side_ == White ? 1 : -1;
  if (piece < Pawn || piece > King || pos_.board[from] != sign * piece) return false;
  const int promotion = movePromotion(move);
  if (piece != Pawn) {
    if (promotion != NoKind || moveIsEnPassant(move)) return false;
    return isStoredMoveValid(pos_, boardPly(ply), side_, move) != 0;
  }
  // Pawns: the shared check knows pushes only, and promotions of any kind are this search's own.
  const bool toLastRank = rowOf(to) == (side_ == White ? 0 : 7);
  if (toLastRank != (promotion != NoKind) || moveIsCastle(move)) return false;
  if (promotion != NoKind && (promotion < Knight || promotion > Queen)) return false;
  const int forward = side_ == White ? -8 : 8;
  if (fileOf(from) == fileOf(to)) {
    if (moveCaptured(move) != NoKind || moveIsEnPassant(move) || pos_.board[to] != 0) return false;
    if (to - from == forward) return true;
    const int startRow = side_ == White ? 6 : 1;
    return to - from == 2 * forward && rowOf(from) == startRow && pos_.board[from + forward] == 0;
  }
  const Bitboard reach = side_ == White ? pos_.pawnAttacksWhite[from] : pos_.pawnAttacksBlack[from];
  if ((reach & SquareMask[to]) == 0) return false;
  if (moveIsEnPassant(move)) {
    const int passed = side_ == White ? pos_.epSquareBlack[boardPly(ply)] : pos_.epSquareWhite[boardPly(ply)];
    return to == passed && moveCaptured(move) == Pawn;
  }
  return moveCaptured(move) != NoKind && moveCaptured(move) != King && pos_.board[to] == -sign * moveCaptured(move);
}

bool SearchThread::makeLegal(Move move, int ply) {
  makeMove(pos_, boardPly(ply), ScoredMove{move, 0}, side_);
  if (inCheck(pos_, side_)) {
    unmakeMove(pos_, boardPly(ply), move, side_);
    return false;
  }
  if (network_ != nullptr) network_->played(pos_, move, side_);
  PlyState& state = stack_[ply];
  state.move = move;
  state.movedPiece = pieceIndexOf(movePiece(move), side_);
  state.continuation = continuation_[state.movedPiece * 64 + moveTo(move)];
  side_ ^= 1;
  return true;
}

void SearchThread::unmake(Move move, int ply) {
  side_ ^= 1;
  unmakeMove(pos_, boardPly(ply), move, side_);
  if (network_ != nullptr) network_->undone();
}

// A pass: the placement stays, the en-passant chance lapses and the fifty-move window restarts, so
// that no repetition is found across it.
void SearchThread::makeNull(int ply) {
  const int p = boardPly(ply);
  epSquaresOf(pos_, side_)[p + 1] = NO_SQUARE;
  pos_.castleLost[p + 1] = pos_.castleLost[p];
  pos_.fiftySaved[p] = pos_.fiftyCount;
  pos_.fiftyCount = 0;
  PlyState& state = stack_[ply];
  state.move = 0;
  state.movedPiece = NoPiece;
  state.continuation = continuation_[ContinuationRows - 1];
  side_ ^= 1;
  if (network_ != nullptr) network_->passed();
}

void SearchThread::unmakeNull(int ply) {
  side_ ^= 1;
  if (network_ != nullptr) network_->undone();
  pos_.fiftyCount = pos_.fiftySaved[boardPly(ply)];
}

std::int32_t SearchThread::staticEval() {
  const std::int32_t value = evaluator_->evaluate(pos_, side_);
  return value > EvalLimit ? EvalLimit : (value < -EvalLimit ? -EvalLimit : value);
}

int SearchThread::historyIndex(Move move) const { return (side_ * 64 + moveFrom(move)) * 64 + moveTo(move); }

std::int32_t SearchThread::quietScore(Move move, int ply) const {
  if (!shared_->uses(TechHistoryOrdering)) return 0;
  const int pieceTo = pieceIndexOf(movePiece(move), side_) * 64 + moveTo(move);
  std::int32_t score = history_[historyIndex(move)];
  if (ply >= 1) score += stack_[ply - 1].continuation[pieceTo];
  if (ply >= 2) score += stack_[ply - 2].continuation[pieceTo];
  return score;
}

// A quiet move that refuted the node: its histories rise, the quiet moves tried before it fall.
void SearchThread::updateQuietStats(Move best, const Move* tried, int triedCount, int depth, int ply) {
  if (!shared_->uses(TechHistoryOrdering)) return;
  const std::int32_t bonus = historyBonus(params_, depth);
  auto update = [&](Move move, std::int32_t amount) {
    applyHistory(history_[historyIndex(move)], amount);
    const int pieceTo = pieceIndexOf(movePiece(move), side_) * 64 + moveTo(move);
    if (ply >= 1) applyHistory(stack_[ply - 1].continuation[pieceTo], amount);
    if (ply >= 2) applyHistory(stack_[ply - 2].continuation[pieceTo], amount);
  };
  update(best, bonus);
  for (int i = 0; i < triedCount; ++i) {
    if (tried[i] != best) update(tried[i], -bonus);
  }
  PlyState& state = stack_[ply];
  if (state.killers[0] != best) {
    state.killers[1] = state.killers[0];
    state.killers[0] = best;
  }
  if (ply >= 1 && stack_[ply - 1].movedPiece != NoPiece) {
    counterMoves_[stack_[ply - 1].movedPiece * 64 + moveTo(stack_[ply - 1].move)] = best;
  }
}

void SearchThread::updatePv(int ply, Move move) {
  pv_[ply][ply] = move;
  const int childLength = pvLength_[ply + 1];
  for (int i = ply + 1; i < childLength; ++i) pv_[ply][i] = pv_[ply + 1][i];
  pvLength_[ply] = childLength > ply + 1 ? childLength : ply + 1;
}

// Under a shared node limit the helpers wait for the main thread's first iteration: a small budget is then
// not spent before the main thread has a line to play.
void SearchThread::awaitNodeLimit() const {
  while (!shared_->nodeLimitBinds.load(std::memory_order_relaxed) && !shared_->stop.load(std::memory_order_relaxed)) {
    std::this_thread::yield();
  }
}

void SearchThread::iterate(IterationHook onIteration) {
  if (index_ != 0 && shared_->nodeLimit > 0) awaitNodeLimit();
  const int lastDepth = shared_->limits.depth < MaxSearchPly ? shared_->limits.depth : MaxSearchPly;
  // Helpers of odd index start one ply deeper, so that the threads spread over two depths.
  std::int32_t previous = 0;
  for (int depth = 1 + (index_ % 2); depth <= lastDepth && rootCount_ > 0; ++depth) {
    if (lineCount_ > 1) {
      searchLines(depth);
    } else {
      const std::int32_t score = aspiration(depth, previous);
      if (shared_->stop.load(std::memory_order_relaxed)) break;
      previous = score;
      lines_[0].score = score;
    }
    if (shared_->stop.load(std::memory_order_relaxed)) break;
    completedDepth_ = depth;
    if (onIteration != nullptr) onIteration(*this, depth);
    if (shared_->stop.load(std::memory_order_relaxed)) break;
  }
}

// MultiPV: line k is the best of the root moves the lines before it did not take, each with its own
// aspiration window around its last score; then the lines are ordered by score.
void SearchThread::searchLines(int depth) {
  for (pvIndex_ = 0; pvIndex_ < lineCount_; ++pvIndex_) {
    const std::int32_t score = aspiration(depth, lines_[pvIndex_].score);
    if (shared_->stop.load(std::memory_order_relaxed)) break;
    lines_[pvIndex_].score = score;
  }
  pvIndex_ = 0;
  if (!shared_->stop.load(std::memory_order_relaxed)) sortLines();
}

// Insertion sort, stable: a later line that scores higher moves up, with its root move.
void SearchThread::sortLines() {
  for (int i = 1; i < lineCount_; ++i) {
    for (int j = i; j > 0 && lines_[j].score > lines_[j - 1].score; --j) {
      std::swap(lines_[j], lines_[j - 1]);
      std::swap(rootMoves_[j], rootMoves_[j - 1]);
    }
  }
}

std::int32_t SearchThread::aspiration(int depth, std::int32_t previous) {
  std::int32_t delta = params_.aspirationDelta;
  std::int32_t alpha = -INFINITE_SCORE;
  std::int32_t beta = INFINITE_SCORE;
  if (depth >= params_.aspirationMinDepth && shared_->uses(TechAspiration) && !isMateScore(previous)) {
    alpha = previous - delta;
    beta = previous + delta;
  }
  while (true) {
    const std::int32_t score = searchRoot(alpha, beta, depth);
    if (shared_->stop.load(std::memory_order_relaxed)) return score;
    if (score <= alpha) {
      beta = (alpha + beta) / 2;
      alpha = score - delta > -INFINITE_SCORE ? score - delta : -INFINITE_SCORE;
      if (index_ == 0 && shared_->onWidening != nullptr) shared_->onWidening(false);
    } else if (score >= beta) {
      beta = score + delta < INFINITE_SCORE ? score + delta : INFINITE_SCORE;
      if (index_ == 0 && shared_->onWidening != nullptr) shared_->onWidening(true);
    } else {
      return score;
    }
    delta += delta / 2;
  }
}

std::int32_t SearchThread::searchRoot(std::int32_t alpha, std::int32_t beta, int depth) {
  pvLength_[0] = 0;
  std::int32_t best = -INFINITE_SCORE;
  const std::uint8_t opponent = side_ ^ 1;
  RootLine& line = lines_[pvIndex_];
  for (int i = pvIndex_; i < rootCount_; ++i) {
    const Move move = rootMoves_[i].move;
    const int moveNumber = i - pvIndex_;  // among the moves this line may take
    currentRootMove_ = i;
    if (index_ == 0 && shared_->onRootMove != nullptr) shared_->onRootMove(*this);
    const std::uint64_t nodesBefore = nodes();
    countNode();
    if (!makeLegal(move, 0)) continue;  // the root list holds legal moves only
    const bool givesCheck = inCheck(pos_, opponent) != 0;
    const int newDepth = depth - 1 + (givesCheck && shared_->uses(TechCheckExtension) ? 1 : 0);
    std::int32_t score;
    if (moveNumber == 0) {
      score = -search(-beta, -alpha, newDepth, 1, false);
    } else {
      int reduction = 0;
      if (depth >= params_.reductionMinDepth && !isNoisy(move) && !givesCheck && shared_->uses(TechLateReductions)) {
        reduction = reductions_.at(depth, moveNumber + 1) - 1;
        if (reduction < 0) reduction = 0;
      }
      score = -search(-alpha - 1, -alpha, newDepth - reduction, 1, true);
      if (score > alpha && reduction > 0) score = -search(-alpha - 1, -alpha, newDepth, 1, true);
      if (score > alpha && score < beta) score = -search(-beta, -alpha, newDepth, 1, false);
    }
    unmake(move, 0);
    rootMoves_[i].nodes += nodes() - nodesBefore;
    if (shared_->stop.load(std::memory_order_relaxed)) break;
    if (score > best) best = score;
    if (score > alpha) {
      updatePv(0, move);
      // The new best move goes to the front of this line's moves, with its count; the others keep their order.
      const std::uint64_t moveNodes = rootMoves_[i].nodes;
      for (int j = i; j > pvIndex_; --j) rootMoves_[j] = rootMoves_[j - 1];
      rootMoves_[pvIndex_] = RootMove{move, score, score, moveNodes};
      line.length = pvLength_[0];
      for (int j = 0; j < line.length; ++j) line.moves[j] = pv_[0][j];
      line.score = score;
      if (score >= beta) break;
      alpha = score;
    }
  }
  return best;
}

std::int32_t SearchThread::search(std::int32_t alpha, std::int32_t beta, int depth, int ply, bool cutNode) {
  const bool pvNode = beta - alpha > 1;
  pvLength_[ply] = ply;
  if (depth <= 0) return quiesce(alpha, beta, ply);

  // Step 1: stop, draws by rule, the ply limit, mate distance.
  countNode();
  if (shouldStop()) return 0;
  if (ply > selectiveDepth_) selectiveDepth_ = ply;
  const bool inCheckNow = inCheck(pos_, side_) != 0;
  if (isDrawInTree(pos_, side_)) return DrawScore;
  if (ply >= MaxSearchPly) return inCheckNow ? DrawScore : staticEval();
  if (shared_->uses(TechMateDistance)) {
    alpha = alpha > matedAt(ply) ? alpha : matedAt(ply);
    beta = beta < mateIn(ply + 1) ? beta : mateIn(ply + 1);
    if (alpha >= beta) return alpha;
  }
  PlyState& state = stack_[ply];
  state.inCheck = inCheckNow;
  const Move excluded = state.excluded;
  stack_[ply + 2].killers[0] = stack_[ply + 2].killers[1] = 0;

  // Step 2: the table. A cut by bound only outside the principal variation.
  const std::uint64_t key = nodeKey(pos_, boardPly(ply), side_);
  TableHit hit{};
  const bool found = excluded == 0 && shared_->table->probe(key, hit);
  const Move tableMove = found ? unpackMove(pos_, hit.move) : 0;
  const Move usableTableMove = isPseudoLegal(tableMove, ply) ? tableMove : 0;
  const std::int32_t tableScore = found ? scoreFromTable(hit.score, ply) : NoScore;
  if (found && !pvNode && hit.depth >= depth && shared_->uses(TechTableCutoffs) &&
      (hit.bound == Bound::Exact || (hit.bound == Bound::Lower && tableScore >= beta) ||
       (hit.bound == Bound::Upper && tableScore <= alpha))) {
    return tableScore;
  }

  // Step 2b: the endgame tables, after a capture or a pawn move: a cut by their bound, or in the principal
  // variation a floor (a win) or a ceiling (a draw or a loss) for the node's score.
  std::int32_t tablebaseFloor = -INFINITE_SCORE;
  std::int32_t tablebaseCeiling = INFINITE_SCORE;
  std::int32_t tablebaseScore = 0;
  Bound tablebaseBound = Bound::None;
  if (shared_->tablebases.men > 0 && ply >= 1 && excluded == 0 &&
      probeSearchNode(pos_, side_, boardPly(ply), depth, shared_->tablebases, tablebaseScore, tablebaseBound)) {
    tbHits_.store(tbHits_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (tablebaseBound == Bound::Exact || (tablebaseBound == Bound::Lower && tablebaseScore >= beta) ||
        (tablebaseBound == Bound::Upper && tablebaseScore <= alpha)) {
      const int storedDepth = std::min(depth + TablebaseDepthBonus, MaxSearchPly);
      shared_->table->store(key, TableHit{0, static_cast<std::int16_t>(scoreToTable(tablebaseScore, ply)),
                                          static_cast<std::int16_t>(NoScore), static_cast<std::uint8_t>(storedDepth),
                                          tablebaseBound});
      return tablebaseScore;
    }
    if (pvNode && tablebaseBound == Bound::Lower) tablebaseFloor = tablebaseScore;
    if (pvNode && tablebaseBound == Bound::Upper) tablebaseCeiling = tablebaseScore;
  }

  // Step 3: the static value, and whether it improved on the one two plies up.
  std::int32_t eval = NoScore;
  if (!inCheckNow) {
    eval = found && hit.eval != NoScore ? hit.eval : staticEval();
    state.staticEval = eval;
    // The table's bound can sharpen the static value.
    if (found && !isMateScore(tableScore) &&
        (hit.bound == Bound::Exact || (hit.bound == Bound::Lower && tableScore > eval) ||
         (hit.bound == Bound::Upper && tableScore < eval))) {
      eval = tableScore;
    }
  } else {
    state.staticEval = NoScore;
  }
  const bool improving = !inCheckNow && ply >= 2 && stack_[ply - 2].staticEval != NoScore &&
                         state.staticEval > stack_[ply - 2].staticEval;

  // Step 4: internal iterative reduction: without a table move this node is likely less important.
  if (depth >= params_.reductionWithoutMoveDepth && usableTableMove == 0 && excluded == 0 &&
      shared_->uses(TechReductionWithoutMove)) {
    --depth;
  }

  if (!pvNode && !inCheckNow && excluded == 0) {
    // Step 5: reverse futility: far enough above beta, the static value holds.
    if (depth <= params_.reverseFutilityDepth && shared_->uses(TechReverseFutility) && !isMateScore(beta) &&
        eval - params_.reverseFutilityMargin * (depth - (improving ? 1 : 0)) >= beta) {
      return eval;
    }
    // Step 6: null move: if passing still fails high, a real move surely would.
    if (depth >= params_.nullMoveMinDepth && eval >= beta && ply >= 1 && stack_[ply - 1].move != 0 &&
        hasNonPawnMaterial() && shared_->uses(TechNullMove)) {
      int marginPlies = static_cast<int>((eval - beta) / params_.nullMoveMarginPerPly);
      if (marginPlies > params_.nullMoveMaxMarginPlies) marginPlies = params_.nullMoveMaxMarginPlies;
      const int reduction = params_.nullMoveBaseReduction + depth / params_.nullMoveDepthDivisor + marginPlies;
      makeNull(ply);
      stack_[ply + 1].doubleExtensions = state.doubleExtensions;
      const std::int32_t score = -search(-beta, -beta + 1, depth - reduction, ply + 1, !cutNode);
      unmakeNull(ply);
      if (shared_->stop.load(std::memory_order_relaxed)) return 0;
      if (score >= beta) return isMateScore(score) ? beta : score;
    }
  }

  // Step 7: singular extension test of the table move, before this node's list is built.
  int singularExtension = 0;
  if (depth >= params_.singularMinDepth && ply >= 1 && usableTableMove != 0 && excluded == 0 && found &&
      hit.bound == Bound::Lower && hit.depth >= depth - params_.singularTableDepthSlack && !isMateScore(tableScore) &&
      shared_->uses(TechSingular)) {
    const std::int32_t singularBeta = tableScore - params_.singularMarginPerPly * depth;
    state.excluded = usableTableMove;
    const std::int32_t score = search(singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode);
    state.excluded = 0;
    if (shared_->stop.load(std::memory_order_relaxed)) return 0;
    if (score < singularBeta) {
      singularExtension = !pvNode && score < singularBeta - params_.singularDoubleMargin &&
                                  state.doubleExtensions < params_.singularMaxDoubles
                              ? 2
                              : 1;
    } else if (singularBeta >= beta) {
      return singularBeta;  // several moves beat beta: cut at once
    } else if (tableScore >= beta || cutNode) {
      singularExtension = SingularNegativeExtension;  // not singular, and the node is likely to cut anyway
    }
    pvLength_[ply] = ply;
  }

  // Step 8: the moves.
  MovePicker picker(*this, ply, usableTableMove, false);
  Move quietsTried[MAX_MOVES];
  int quietCount = 0;
  int legalCount = 0;
  std::int32_t best = -INFINITE_SCORE;
  Move bestMove = 0;
  const std::int32_t alphaAtEntry = alpha;
  const std::uint8_t opponent = side_ ^ 1;
  bool skipQuiets = false;
  const bool mayPrune = ply >= 1 && hasNonPawnMaterial();
  while (const Move move = picker.next(skipQuiets)) {
    if (move == excluded) continue;
    const bool quiet = !isNoisy(move);
    // Step 9: pruning of late and hopeless moves, once a move has kept the node from being mated; checks stay.
    if (mayPrune && best > -MATE_BOUND && legalCount > 0 && !givesDirectCheck(pos_, move, side_)) {
      if (quiet && !inCheckNow) {
        const int lateLimit = (params_.lateMoveBase + depth * depth) / (improving ? 1 : 2);
        if (depth <= params_.lateMovePruningDepth && legalCount >= lateLimit && shared_->uses(TechLateMovePruning)) {
          skipQuiets = true;
          continue;
        }
        if (depth <= params_.futilityDepth && eval + params_.futilityBase + params_.futilityPerPly * depth <= alpha &&
            shared_->uses(TechFutility)) {
          skipQuiets = true;
          continue;
        }
      }
      if (depth <= params_.exchangePruningDepth && shared_->uses(TechExchangePruning)) {
        const std::int32_t threshold =
            quiet ? -params_.quietExchangePerPly * depth : -params_.captureExchangePerPly * depth;
        if (!exchangeAtLeast(pos_, move, threshold)) continue;
      }
    }

    if (!makeLegal(move, ply)) continue;
    ++legalCount;
    if (quiet && quietCount < MAX_MOVES) quietsTried[quietCount++] = move;
    const bool givesCheck = inCheck(pos_, opponent) != 0;
    int extension = move == usableTableMove ? singularExtension : 0;
    if (givesCheck && shared_->uses(TechCheckExtension)) extension = 1;
    const int newDepth = depth - 1 + extension;
    stack_[ply + 1].doubleExtensions = state.doubleExtensions + (extension >= 2 ? 1 : 0);

    // Step 10: principal variation search, late moves reduced.
    std::int32_t score;
    if (legalCount == 1) {
      score = -search(-beta, -alpha, newDepth, ply + 1, pvNode ? false : !cutNode);
    } else {
      int reduction = 0;
      if (depth >= params_.reductionMinDepth && quiet && shared_->uses(TechLateReductions)) {
        reduction = reductions_.at(depth, legalCount);
        if (!pvNode) ++reduction;
        if (cutNode) ++reduction;
        if (givesCheck || inCheckNow) --reduction;
        if (improving) --reduction;
        side_ ^= 1;  // the history is the mover's, who is to move again after unmake
        reduction -= quietScore(move, ply) / params_.reductionHistoryDivisor;
        side_ ^= 1;
        if (reduction < 0) reduction = 0;
        if (reduction > newDepth - 1) reduction = newDepth - 1 > 0 ? newDepth - 1 : 0;
      }
      score = -search(-alpha - 1, -alpha, newDepth - reduction, ply + 1, true);
      if (score > alpha && reduction > 0) score = -search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
      if (pvNode && score > alpha && score < beta) score = -search(-beta, -alpha, newDepth, ply + 1, false);
    }
    unmake(move, ply);
    if (shared_->stop.load(std::memory_order_relaxed)) return 0;

    if (score > best) {
      best = score;
      if (score > alpha) {
        bestMove = move;
        if (pvNode) updatePv(ply, move);
        if (score >= beta) {
          if (quiet) updateQuietStats(move, quietsTried, quietCount - 1, depth, ply);
          break;
        }
        alpha = score;
      }
    }
  }

  // Step 11: mate or stalemate; the table keeps the result.
  if (legalCount == 0) {
    if (excluded != 0) return alpha;
    return inCheckNow ? matedAt(ply) : DrawScore;
  }
  best = std::max(tablebaseFloor, std::min(best, tablebaseCeiling));
  if (excluded == 0) {
    const Bound bound = best >= beta ? Bound::Lower : (best > alphaAtEntry ? Bound::Exact : Bound::Upper);
    shared_->table->store(key, TableHit{packMove(bestMove), static_cast<std::int16_t>(scoreToTable(best, ply)),
                                        static_cast<std::int16_t>(state.staticEval), static_cast<std::uint8_t>(depth),
                                        bound});
  }
  return best;
}

std::int32_t SearchThread::quiesce(std::int32_t alpha, std::int32_t beta, int ply) {
  countNode();
  pvLength_[ply] = ply;
  if (shouldStop()) return 0;
  if (ply > selectiveDepth_) selectiveDepth_ = ply;
  if (isDrawInTree(pos_, side_)) return DrawScore;
  const bool inCheckNow = inCheck(pos_, side_) != 0;
  if (ply >= MaxSearchPly) return inCheckNow ? DrawScore : staticEval();
  const bool pvNode = beta - alpha > 1;

  const std::uint64_t key = nodeKey(pos_, boardPly(ply), side_);
  TableHit hit{};
  const bool found = shared_->table->probe(key, hit);
  const std::int32_t tableScore = found ? scoreFromTable(hit.score, ply) : NoScore;
  if (found && !pvNode && shared_->uses(TechTableCutoffs) &&
      (hit.bound == Bound::Exact || (hit.bound == Bound::Lower && tableScore >= beta) ||
       (hit.bound == Bound::Upper && tableScore <= alpha))) {
    return tableScore;
  }
  const Move tableMove = found ? unpackMove(pos_, hit.move) : 0;

  // Stand pat: out of check the side to move may decline every capture.
  std::int32_t best = -INFINITE_SCORE;
  std::int32_t standPat = NoScore;
  if (!inCheckNow) {
    standPat = found && hit.eval != NoScore ? hit.eval : staticEval();
    if (standPat >= beta) return standPat;
    if (standPat > alpha) alpha = standPat;
    best = standPat;
  }
  stack_[ply].staticEval = standPat;
  stack_[ply].inCheck = inCheckNow;

  MovePicker picker(*this, ply, isPseudoLegal(tableMove, ply) ? tableMove : 0, !inCheckNow);
  const std::int32_t alphaAtEntry = alpha;
  Move bestMove = 0;
  int legalCount = 0;
  while (const Move move = picker.next(false)) {
    if (!inCheckNow && shared_->uses(TechQuiescencePruning)) {
      // Delta: even winning the man outright leaves the score below alpha.
      const std::int32_t deltaBound = standPat + PieceValue[moveCaptured(move)] + params_.deltaMargin;
      if (movePromotion(move) == NoKind && deltaBound <= alpha) continue;
      if (!exchangeAtLeast(pos_, move, 0)) continue;
    }
    if (!makeLegal(move, ply)) continue;
    ++legalCount;
    const std::int32_t score = -quiesce(-beta, -alpha, ply + 1);
    unmake(move, ply);
    if (shared_->stop.load(std::memory_order_relaxed)) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        bestMove = move;
        updatePv(ply, move);
        if (score >= beta) break;
        alpha = score;
      }
    }
  }
  if (inCheckNow && legalCount == 0) return matedAt(ply);
  const Bound bound = best >= beta ? Bound::Lower : (best > alphaAtEntry ? Bound::Exact : Bound::Upper);
  shared_->table->store(key, TableHit{packMove(bestMove), static_cast<std::int16_t>(scoreToTable(best, ply)),
                                      static_cast<std::int16_t>(standPat), 0, bound});
  return best;
}
