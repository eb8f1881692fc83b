// The classic, the tuned and the network evaluations behind the modern search's evaluator interface, and the choice between them.
#include "modern/evaluator.h"

#include "eval/eval.h"
#include "modern/evaluation.h"
#include "modern/network.h"

namespace {

// The classic terms from White's view, negated for Black, with a pawn cache of the thread's own and
// no node counting (the classic search's counter is not the modern search's to touch).
class ClassicEvaluator final : public Evaluator {
 public:
  std::int32_t evaluate(const Position& pos, std::uint8_t sideToMove) override {
    const std::int32_t white = evaluateUncounted(pos, pawns_);
    return sideToMove == White ? white : -white;
  }
  void clear() override { pawns_.clear(); }

 private:
  PawnTermCache pawns_;
};

// The modern search's own evaluation: tapered terms from the tuned weights table, its own pawn hash.
class TunedEvaluator final : public Evaluator {
 public:
  std::int32_t evaluate(const Position& pos, std::uint8_t sideToMove) override {
    return evaluation_.evaluate(pos, sideToMove);
  }
  void clear() override { evaluation_.clear(); }

 private:
  Evaluation evaluation_;
};

}  // namespace

// The modern search's evaluation by choice: Tuned (its default), the network or the classic terms.
std::unique_ptr<Evaluator> makeEvaluator(EvalChoice choice) {
  switch (choice) {
    case EvalChoice::Classic:
      break;
    case EvalChoice::Tuned:
      return std::make_unique<TunedEvaluator>();
    case EvalChoice::Network:
      return std::make_unique<NetworkEvaluator>();
  }
  return std::make_unique<ClassicEvaluator>();
}
