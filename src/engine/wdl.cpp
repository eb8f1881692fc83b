// The win-draw-loss model's material count and its fitted curves.
#include "engine/wdl.h"

#include <cmath>

#include "engine/limits.h"

namespace {

constexpr int KindValue[7] = {0, 1, 3, 3, 5, 9, 0};

// Fitted by tools/wdl/fit.py on 2027-01-04 to 1,500,109 positions (|score| <= 2000) of 12,780 games of the modern
// search against itself at 10,000 nodes a move from data/openings.txt (scripts/wdl-data.sh -c 142 -n 10000: 14,200
// games, every tenth held out). P(win) = 1 / (1 + exp((a(x) - score) / b(x))), P(loss) the same at -score, with
// x = material / 78 and the material held to [3, 78]: a and b are cubics in x, lowest power first.
constexpr double WinScore[] = {489.766, -1939.712, 2966.543, -1454.874};
constexpr double WinSpread[] = {158.806, -537.701, 955.069, -490.199};
constexpr int FitMaterialLow = 3;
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
