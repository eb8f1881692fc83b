// Root search: one iteration over the ordered root moves, the cursor that steps through them, each new best move recorded and reported.
#include "search/search.h"

#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

// A child search of the root move just made: the interior search while depth remains, else the
// quiescence search.
std::int32_t searchChild(Position& pos, int newDepth, std::uint8_t opponent, std::int32_t alpha, std::int32_t beta) {
  if (newDepth > 0) return -alphaBeta(pos, newDepth, RootPly + 1, opponent, -beta, -alpha, true);
  return -quiesce(pos, RootPly + 1, opponent, -beta, -alpha);
}

}  // namespace

// The root list's cursor walks the ordered legal moves of the root.
bool nextRootMove(Position& pos, std::uint8_t) {
  MoveList& root = pos.moveLists[RootPly];
  root.cursor += 1;
  return root.cursor < root.count;
}

std::int32_t searchRoot(Position& pos, int depth, std::uint8_t side, std::int32_t alpha, std::int32_t beta) {
  pollClockAndInput();
  std::int32_t best = alpha;
  MoveList& root = pos.moveLists[RootPly];
  const std::uint8_t opponent = side ^ 1;

  while (nextRootMove(pos, side) && !abortSearch) {
    const int i = root.cursor;
    reportRootMove(pos, i, root.count);

    ScoredMove& entry = root.entries[i];
    makeMove(pos, RootPly, entry, side);
    pos.lineMoves[RootPly + 1] = entry;

    // A root move that gives check is searched one ply deeper.
    const bool check = inCheck(pos, opponent) != 0;
    pos.inCheckAt[RootPly + 1] = check;
    const int newDepth = depth - 1 + (check ? 1 : 0);

    std::int32_t score;
    if (i == 0) {
      score = searchChild(pos, newDepth, opponent, best, beta);
    } else {
      score = searchChild(pos, newDepth, opponent, best, best + 1);
      if (score > best && score < beta) score = searchChild(pos, newDepth, opponent, best, beta);
    }

    pos.lineMoves[RootPly + 1].score = score;
    entry.score = score;
    unmakeMove(pos, RootPly, entry.move, side);

    if (abortSearch) break;
    if (score > best) {
      recordNewBestLine(pos, side, searchProgress.iterationDepth);
      if (score >= beta) return score;
      best = score;
    } else if (i == 0) {
      // A first move that does not beat alpha ends the iteration as a fail low.
      return best;
    }
  }
  return best;
}

void recordNewBestLine(Position& pos, std::uint8_t side, int depth) {
  MoveList& pv = pos.pvTable[RootPly];
  pv.count = depth;
  // The move too: a child answered from the table writes no line, and row 1 would name an older move.
  pv.entries[1] = pos.lineMoves[RootPly + 1];
  reportNewBestLine(pos, side, depth);
}
