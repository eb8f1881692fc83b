// Staged move picker and killer moves.
#include "search/search.h"

#include "moves/moves.h"

namespace {

// Material won by bare values: the victim minus the capturer.
inline std::int32_t bareGain(Move move) { return PieceValue[moveCaptured(move)] - PieceValue[movePiece(move)]; }

// Offers a remembered move as a one-entry list when it is still playable here.
[[gnu::noinline]] bool offerStoredMove(Position& pos, int ply, std::uint8_t side, const ScoredMove& stored) {
  if (!isStoredMoveValid(pos, ply, side, stored.move)) return false;
  MoveList& list = pos.moveLists[ply];
  list.entries[0] = stored;
  list.count = 1;
  list.cursor = 0;
  return true;
}

// Killers sit at entry 0 with their hit counter as score; the list is left with no counted entries.
[[gnu::noinline]] bool offerKiller(Position& pos, int ply, std::uint8_t side, Move killer, std::int32_t hits) {
  if (!isStoredMoveValid(pos, ply, side, killer)) return false;
  MoveList& list = pos.moveLists[ply];
  list.entries[0].move = killer;
  list.entries[0].score = hits;
  list.cursor = 0;
  list.count = 0;
  return true;
}

// Winning-first order score: the bare gain, or the exchange value when the bare gain is a loss.
void scoreCaptures(const Position& pos, std::uint8_t side, MoveList& list) {
  for (int i = 0; i < list.count; ++i) {
    ScoredMove& entry = list.entries[i];
    const std::int32_t gain = bareGain(entry.move);
    entry.score = gain < 0 ? staticExchange(pos, moveFrom(entry.move), moveTo(entry.move), side) : gain;
  }
}

// Stage 4: brings the best remaining capture to the cursor; losing captures are left for the last stage.
[[gnu::noinline]] bool pickGoodCapture(Position& pos, int ply) {
  MoveList& list = pos.moveLists[ply];
  list.cursor += 1;
  if (list.count <= 0 || list.cursor >= list.count) {
    searchProgress.pickPhase[ply] = PhaseKiller1;
    return false;
  }
  int best = list.cursor;
  for (int i = list.cursor + 1; i < list.count; ++i) {
    if (list.entries[i].score > list.entries[best].score) best = i;
  }
  if (list.entries[best].score < 0) {
    searchProgress.pickPhase[ply] = PhaseKiller1;
    return false;
  }
  if (best != list.cursor) {
    const ScoredMove held = list.entries[list.cursor];
    list.entries[list.cursor] = list.entries[best];
    list.entries[best] = held;
  }
  return true;
}

// Stage 7: every generated move in list order, except captures that gain by bare values (stage 4 had them).
[[gnu::noinline]] bool pickRemaining(Position& pos, int ply) {
  MoveList& list = pos.moveLists[ply];
  while (list.cursor < list.count - 1) {
    list.cursor += 1;
    const Move move = list.entries[list.cursor].move;
    if (moveCaptured(move) == NoKind || bareGain(move) <= 0) return true;
  }
  searchProgress.pickPhase[ply] = PhaseDone;
  return false;
}

// Stage 3: the captures, scored, and the best of them.
[[gnu::noinline]] bool startCaptures(Position& pos, int ply, std::uint8_t side) {
  MoveList& list = pos.moveLists[ply];
  searchProgress.pickPhase[ply] = PhaseGoodCaptures;
  list.cursor = -1;
  list.count = 0;
  generateCaptures(pos, ply, side, list);
  if (list.count == 0) {
    searchProgress.pickPhase[ply] = PhaseKiller1;
    return false;
  }
  scoreCaptures(pos, side, list);
  return pickGoodCapture(pos, ply);
}

// Stage 8: every move, captures first in generation order.
[[gnu::noinline]] bool startAllMoves(Position& pos, int ply, std::uint8_t side) {
  MoveList& list = pos.moveLists[ply];
  searchProgress.pickPhase[ply] = PhaseRemaining;
  generateAllMoves(pos, ply, side, list);
  list.cursor = -1;
  if (list.count == 0) {
    searchProgress.pickPhase[ply] = PhaseDone;
    return false;
  }
  return pickRemaining(pos, ply);
}

}  // namespace

// Each stage is a function of its own, kept out of line: the picker runs for every move of every node,
// and a call then costs the stage's own work and a jump, not the registers the largest stage needs.
bool nextMove(Position& pos, int ply, std::uint8_t side) {
  switch (searchProgress.pickPhase[ply]) {
    case PhaseHashMove:
      searchProgress.pickPhase[ply] = PhasePvMove;
      return offerStoredMove(pos, ply, side, pos.hashMoves[ply]);

    case PhasePvMove:
      searchProgress.pickPhase[ply] = PhaseCaptures;
      return offerStoredMove(pos, ply, side, pos.pvTable[RootPly].entries[ply]);

    case PhaseCaptures:
      return startCaptures(pos, ply, side);

    case PhaseGoodCaptures:
      return pickGoodCapture(pos, ply);

    case PhaseKiller1:
      searchProgress.pickPhase[ply] = PhaseKiller2;
      return offerKiller(pos, ply, side, pos.killers[ply].move1, pos.killers[ply].hits1);

    case PhaseKiller2:
      searchProgress.pickPhase[ply] = PhaseAllMoves;
      return offerKiller(pos, ply, side, pos.killers[ply].move2, pos.killers[ply].hits2);

    case PhaseAllMoves:
      return startAllMoves(pos, ply, side);

    case PhaseRemaining:
      return pickRemaining(pos, ply);

    default:
      return false;
  }
}

void recordKiller(Position& pos, Move move, int ply) {
  KillerPair& pair = pos.killers[ply];
  if (pair.hits1 > pair.hits2) {
    pair.move2 = move;
    pair.hits2 = 0;
  } else {
    pair.move1 = move;
    pair.hits1 = 0;
  }
}
