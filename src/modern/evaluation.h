// The modern search's evaluation: tapered terms read from the weights table, with a pawn hash table per object.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "modern/eval_weights.h"

// Game phase: knights and bishops count 1, rooks 2, queens 4; the full set of pieces makes MaxPhase.
constexpr std::int32_t MaxPhase = 24;
// Endgame scale: NormalScale leaves the endgame score whole, 0 makes it a draw.
constexpr std::int32_t NormalScale = 64;
// No static score reaches the mate scores of a search.
constexpr std::int32_t EvalLimit = 20000;

// The score of a middlegame/endgame pair at a phase, the endgame part scaled toward a draw.
inline std::int32_t blendPhases(std::int32_t mg, std::int32_t eg, std::int32_t phase, std::int32_t scale) {
  const std::int64_t endgame = static_cast<std::int64_t>(eg) * scale / NormalScale;
  return static_cast<std::int32_t>((static_cast<std::int64_t>(mg) * phase + endgame * (MaxPhase - phase)) / MaxPhase);
}

// What the pawn hash keeps for one pawn placement: its score from White's view and the sets the other
// terms read.
struct PawnEntry {
  Bitboard whitePawns;
  Bitboard blackPawns;
  std::int32_t mg;
  std::int32_t eg;
  Bitboard passed[2];      // by side: passed pawns
  Bitboard attackSpan[2];  // by side: squares its pawns attack now or could after advancing
};

// The evaluation as a linear form: how many times each weight counts for White minus for Black, the
// phase and the endgame scale for either side ahead. White's score is blendPhases(sum of mg, sum of eg,
// phase, scale[White] when the endgame sum is at least 0, else scale[Black]).
struct EvalTrace {
  std::int32_t coefficient[weight::Count];
  std::int32_t phase;
  std::int32_t scale[2];
};

class Evaluation {
 public:
  Evaluation();
  // The score in centipawns from the side to move's view.
  std::int32_t evaluate(const Position& pos, std::uint8_t sideToMove);
  // Empties the pawn hash table.
  void clear();

 private:
  const PawnEntry& probePawns(const Position& pos);
  std::vector<PawnEntry> pawnTable_;
};

// The same evaluation, term by term: fills trace (the tuner's input) without the pawn hash table.
void traceEvaluation(const Position& pos, std::uint8_t sideToMove, EvalTrace& trace);
// White's score of a trace under a weights table (evaluate's score from White's view for the table in use).
std::int32_t scoreOfTrace(const EvalTrace& trace, const EvalWeight* weights);
