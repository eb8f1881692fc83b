// The classic evaluation behind the modern search's evaluator interface, and the choice between evaluations.
#include "modern/evaluator.h"

#include "eval/eval.h"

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

}  // namespace

std::unique_ptr<Evaluator> makeEvaluator(EvalChoice choice) {
  switch (choice) {
    case EvalChoice::Classic:
    case EvalChoice::Tuned:
      break;
  }
  return std::make_unique<ClassicEvaluator>();
}
