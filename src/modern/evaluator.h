// The evaluations the modern search can call, one object per search thread, chosen by a setting.
#pragma once

#include <cstdint>
#include <memory>

#include "board/board.h"

// Which evaluation the modern search uses: the classic one, Tuned, the evaluation written for this
// search (modern/evaluation.h), or Network, the net in use (modern/network.h).
enum class EvalChoice : std::uint8_t { Classic, Tuned, Network };

class Evaluator {
 public:
  virtual ~Evaluator() = default;
  // Centipawns from the side to move's view.
  virtual std::int32_t evaluate(const Position& pos, std::uint8_t sideToMove) = 0;
  // Forgets what it cached (a new game).
  virtual void clear() = 0;
};

std::unique_ptr<Evaluator> makeEvaluator(EvalChoice choice);
