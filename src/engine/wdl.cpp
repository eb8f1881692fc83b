// The win-draw-loss model's material count and its fitted curves.
#include "engine/wdl.h"

#include <cmath>

#include "engine/limits.h"

namespace {

constexpr int KindValue[7] = {0, 1, 3, 3, 5, 9, 0};

// Fitted by tools/wdl/fit.py: provisional, from the first 756 games of the data set.
// P(win) = 1 / (1 + exp((a(x) - score) / b(x))), P(loss) the same at -score, x = material / 78, with the
// material held to [10, 78]: a and b are polynomials in x, lowest power first.
constexpr double WinScore[] = {327.188, -696.066, 477.502};
constexpr double WinSpread[] = {112.094, -177.258, 174.346};
constexpr int FitMaterialLow = 10;
constexpr int FitMaterialHigh = 78;
constexpr double PerMille = 1000.0;

int sideMaterial(const std::int8_t* count) {
  int sum = 0;
  for (int kind = Pawn; kind <= Queen; kind++) sum += KindValue[kind] * count[kind];
  return sum;
}

template <std::size_t N>
double polynomial(const double (&coefficients)[N], int material) {
  const int held = material < FitMaterialLow ? FitMaterialLow : material > FitMaterialHigh ? FitMaterialHigh : material;
  const double x = static_cast<double>(held) / FitMaterialHigh;
  double sum = 0.0;
  for (std::size_t i = N; i-- > 0;) sum = sum * x + coefficients[i];
  return sum;
}

}  // namespace

int wdlMaterial(const Position& pos) { return sideMaterial(pos.whiteCount) + sideMaterial(pos.blackCount); }

double wdlWinScore(int material) { return polynomial(WinScore, material); }
double wdlWinSpread(int material) { return polynomial(WinSpread, material); }

WinDrawLoss winDrawLoss(std::int32_t score, int material) {
  if (score >= MATE_BOUND) return WinDrawLoss{1000, 0, 0};
  if (score <= -MATE_BOUND) return WinDrawLoss{0, 0, 1000};
  const double a = wdlWinScore(material);
  const double b = wdlWinSpread(material);
  const double s = static_cast<double>(score);
  const int win = static_cast<int>(std::lround(PerMille / (1.0 + std::exp((a - s) / b))));
  int loss = static_cast<int>(std::lround(PerMille / (1.0 + std::exp((a + s) / b))));
  // Rounding both may pass 1000 by one where the draw chance is nil.
  if (win + loss > 1000) loss = 1000 - win;
  return WinDrawLoss{win, 1000 - win - loss, loss};
}
