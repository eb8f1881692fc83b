// Interior alpha-beta search with null move, check extension, futility reduction and killers.
#include "search/search.h"

#include "eval/eval.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

constexpr int NullMoveReduction = 3;
// The null move needs more than this many men besides the king: with fewer, zugzwang is likely.
constexpr int NullMoveMinMen = 5;
// Only nodes deeper than this try the null move.
constexpr int NullMoveMinDepth = 3;
// At depth 2 a quiet move whose static value stays this far below alpha goes to the quiescence search.
constexpr int FutilityDepth = 2;
constexpr std::int32_t FutilityMargin = 50;
// Score given to a move that leaves the mover's king attacked; it never leaves the node.
constexpr std::int32_t IllegalMoveScore = -INFINITE_SCORE;

// The negated result of a child search: interior while depth remains, else quiescence.
std::int32_t searchChild(Position& pos, int newDepth, int childPly, std::uint8_t opponent, std::int32_t alpha,
                         std::int32_t beta) {
  if (newDepth > 0) return -alphaBeta(pos, newDepth, childPly, opponent, -beta, -alpha, true);
  return -quiesce(pos, childPly, opponent, -beta, -alpha);
}

// Credits the killer slot that produced a cut-off, or makes a generated move a killer.
void updateKillers(Position& pos, Move move, int ply) {
  switch (searchProgress.pickPhase[ply]) {
    case PickedKiller1: pos.killers[ply].hits1 += 1; break;
    case PickedKiller2: pos.killers[ply].hits2 += 1; break;
    case PickedGenerated: recordKiller(pos, move, ply); break;
    default: break;
  }
}

}  // namespace

std::int32_t alphaBeta(Position& pos, int depth, int ply, std::uint8_t side, std::int32_t alpha, std::int32_t beta,
                       bool nullOk) {
  // Step 1-3: ply limit, abort and time-out, poll.
  if (ply >= MAX_PLY) return beta;
  if (abortSearch || budgetSpent()) return beta;
  pollClockAndInput();

  const std::int32_t alphaAtEntry = alpha;
  const std::uint8_t opponent = side ^ 1;

  // Step 5: draw by rule; the parent taking the draw gets this node's move into its line.
  if (isDrawInTree(pos, side)) {
    if (beta > 0) pos.pvTable[ply - 1].entries[ply - 1] = pos.lineMoves[ply];
    return 0;
  }

  // Step 6: transposition table.
  if (transTable != nullptr) {
    switch (transTable->probe(pos, ply, depth, side, alpha, beta)) {
      case ProbeExact: return alpha;
      case ProbeUpperCut: return alpha;
      case ProbeLowerCut: return beta;
      case ProbeNoCut: nullOk = false; break;
      case ProbeMiss: break;
    }
  }

  // Step 7: null move, the side to move passes and the opponent searches a reduced null window.
  if (nullOk && !pos.inCheckAt[ply] && countOf(pos, side)[6] > NullMoveMinMen && depth > NullMoveMinDepth) {
    const std::int32_t savedEpWhite = pos.epSquareWhite[ply + 1];
    const std::int32_t savedEpBlack = pos.epSquareBlack[ply + 1];
    const std::uint8_t savedCastleLost = pos.castleLost[ply + 1];
    pos.epSquareWhite[ply + 1] = NO_SQUARE;
    pos.epSquareBlack[ply + 1] = NO_SQUARE;
    // A pass keeps the castling rights; the entry left by an earlier sibling's move may have lost fewer.
    pos.castleLost[ply + 1] = pos.castleLost[ply];
    const std::int32_t score =
        -alphaBeta(pos, depth - NullMoveReduction, ply + 1, opponent, -beta, -beta + 1, false);
    pos.epSquareWhite[ply + 1] = savedEpWhite;
    pos.epSquareBlack[ply + 1] = savedEpBlack;
    pos.castleLost[ply + 1] = savedCastleLost;
    if (score >= beta) {
      if (transTable != nullptr) transTable->storeCutoff(pos, ply, depth, side, score, alpha, beta);
      return score;
    }
  }

  // Step 8: the moves, in the picker's order.
  MoveList& list = pos.moveLists[ply];
  searchProgress.pickPhase[ply] = PhaseHashMove;
  int movesSearched = 0;
  while (searchProgress.pickPhase[ply] != PhaseDone) {
    if (!nextMove(pos, ply, side)) continue;
    const ScoredMove move = list.entries[list.cursor];
    makeMove(pos, ply, move, side);
    pos.lineMoves[ply + 1] = move;

    if (inCheck(pos, side)) {
      list.entries[list.cursor].score = IllegalMoveScore;
      unmakeMove(pos, ply, move.move, side);
      continue;
    }
    movesSearched += 1;

    const bool check = inCheck(pos, opponent) != 0;
    pos.inCheckAt[ply + 1] = check;
    int extension = check ? 1 : 0;
    if (depth == FutilityDepth && !pos.inCheckAt[ply] && !check) {
      std::int32_t value = evaluate(pos);
      if (side == Black) value = -value;
      if (value + FutilityMargin < alpha) extension = -1;
    }
    const int newDepth = depth - 1 + extension;

    std::int32_t score;
    if (movesSearched == 1) {
      score = searchChild(pos, newDepth, ply + 1, opponent, alpha, beta);
    } else {
      score = searchChild(pos, newDepth, ply + 1, opponent, alpha, alpha + 1);
      if (score > alpha && score < beta) score = searchChild(pos, newDepth, ply + 1, opponent, alpha, beta);
    }

    list.entries[list.cursor].score = score;
    unmakeMove(pos, ply, move.move, side);

    if (score > alpha) {
      if (score >= beta) {
        if (transTable != nullptr) transTable->storeCutoff(pos, ply, depth, side, score, alpha, beta);
        searchStatistics.refutations += 1;
        updateKillers(pos, move.move, ply);
        return score;
      }
      alpha = score;
    }
  }

  // Step 9: no legal move is stalemate (nothing stored) or checkmate, counted from the root so that a
  // nearer mate scores higher.
  if (movesSearched == 0) {
    if (!inCheck(pos, side)) return 0;
    alpha = -MATE_SCORE + ply;
  }

  // Step 10: this node's line becomes the parent's, behind the move that led here.
  if (alpha != alphaAtEntry) {
    MoveList& parentRow = pos.pvTable[ply - 1];
    const MoveList& row = pos.pvTable[ply];
    const int lastEntry =
        searchProgress.iterationDepth + 1 < MAX_MOVES ? searchProgress.iterationDepth + 1 : MAX_MOVES - 1;
    for (int j = ply; j <= lastEntry; ++j) parentRow.entries[j] = row.entries[j];
    parentRow.entries[ply - 1] = pos.lineMoves[ply];
  }

  if (transTable != nullptr) transTable->storeResult(pos, ply, depth, side, alpha, alphaAtEntry);
  return alpha;
}
