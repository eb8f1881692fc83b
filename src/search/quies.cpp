// Quiescence search over captures.
#include "search/search.h"

#include "eval/eval.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

// A capture must be able to lift the score this far above alpha's material shortfall to be worth trying.
constexpr std::int32_t DeltaMargin = 100;

inline std::uint8_t opponentOf(std::uint8_t side) { return side == White ? Black : White; }

// Keeps, in generation order, the captures worth searching and scores them. Answers false when a king can
// be taken: the move that led here left its king en prise.
bool filterCaptures(const Position& pos, std::uint8_t side, std::int32_t margin, MoveList& list) {
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    const Move move = list.entries[i].move;
    const std::int32_t victimValue = PieceValue[moveCaptured(move)];
    if (victimValue < margin) continue;
    if (moveCaptured(move) == King) return false;
    const std::int32_t gain = victimValue - PieceValue[movePiece(move)];
    std::int32_t score = gain;
    if (gain < 0 || (gain == 0 && margin > 0)) {
      // Looks losing, or even when an even trade is not enough: let the exchange decide.
      score = staticExchange(pos, moveFrom(move), moveTo(move), side);
      if (score < 0) continue;
    }
    list.entries[kept].move = move;
    list.entries[kept].score = score;
    ++kept;
  }
  list.count = kept;
  return true;
}

}  // namespace

std::int32_t quiesce(Position& pos, int ply, std::uint8_t side, std::int32_t alpha, std::int32_t beta) {
  // Step 1: the per-ply arrays end at the ply limit; a ply before the root (1) is no node at all.
  if (ply >= MAX_PLY || ply < 1) return beta;

  // Step 2: stand pat from the mover's view; an exact 0 counts as 1 so it is never taken for a draw.
  std::int32_t standPat = evaluate(pos);
  if (side != White) standPat = -standPat;
  if (standPat == 0) standPat = 1;

  // Step 3
  const std::int32_t alphaAtEntry = alpha;
  if (standPat > alpha) {
    if (standPat >= beta) return standPat;
    alpha = standPat;
  }

  // Steps 4 to 6: captures, pre-filtered against the delta margin.
  MoveList& list = pos.moveLists[ply];
  list.count = 0;
  generateCaptures(pos, ply, side, list);
  const std::int32_t balance = pos.whiteMaterial - pos.blackMaterial;
  const std::int32_t margin = alpha - DeltaMargin - (side == White ? balance : -balance);
  if (!filterCaptures(pos, side, margin, list)) return beta;

  // Step 7
  list.cursor = -1;
  sortMoveList(list);
  searchProgress.pickPhase[ply] = PhaseGoodCaptures;

  // Step 8: best first; the picker's first false ends the loop.
  const std::uint8_t opponent = opponentOf(side);
  while (nextMove(pos, ply, side)) {
    ScoredMove& entry = list.entries[list.cursor];
    makeMove(pos, ply, entry, side);
    pos.lineMoves[ply + 1] = entry;
    const bool illegal = inCheck(pos, side) != 0;
    std::int32_t score = 0;
    if (!illegal) {
      score = -quiesce(pos, ply + 1, opponent, -beta, -alpha);
      entry.score = score;
    }
    unmakeMove(pos, ply, entry.move, side);
    if (illegal) continue;
    if (score > alpha) {
      if (score >= beta) return score;
      alpha = score;
    }
  }

  // Steps 9 and 10: the move that led here joins the parent's line.
  if (alpha == alphaAtEntry) return alpha;
  pos.pvTable[ply - 1].entries[ply - 1] = pos.lineMoves[ply];
  return alpha;
}
