// The win-draw-loss model's material count and its fitted curves.
#include "engine/wdl.h"

namespace {

constexpr int KindValue[7] = {0, 1, 3, 3, 5, 9, 0};

int sideMaterial(const std::int8_t* count) {
  int sum = 0;
  for (int kind = Pawn; kind <= Queen; kind++) sum += KindValue[kind] * count[kind];
  return sum;
}

}  // namespace

int wdlMaterial(const Position& pos) { return sideMaterial(pos.whiteCount) + sideMaterial(pos.blackCount); }
