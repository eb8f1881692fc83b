// The strength ladder read at one Elo, the skill levels on it, and the weighted draw among the lines near the best.
#include "modern/strength.h"

#include <cmath>

#include "modern/modern.h"

StrengthLevel strengthLevelFor(std::int32_t elo) {
  const StrengthRung& first = StrengthLadder[0];
  if (elo <= first.elo) return StrengthLevel{first.nodes, first.margin, first.lines};
  for (int i = 1; i < StrengthRungCount; ++i) {
    const StrengthRung& low = StrengthLadder[i - 1];
    const StrengthRung& high = StrengthLadder[i];
    if (elo > high.elo) continue;
    const double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
    std::int32_t nodes = 0;
    if (high.nodes > 0) {
      nodes = static_cast<std::int32_t>(std::lround(low.nodes * std::pow(static_cast<double>(high.nodes) / low.nodes, t)));
    }
    const double margin = low.margin + (high.margin - low.margin) * t;
    const double lines = low.lines + (high.lines - low.lines) * t;
    // Lines round up, so that a level short of a one-line rung keeps a second line to draw from.
    return StrengthLevel{nodes, static_cast<std::int32_t>(std::lround(margin)), static_cast<std::int32_t>(std::ceil(lines - 1e-9))};
  }
  const StrengthRung& top = StrengthLadder[StrengthRungCount - 1];
  return StrengthLevel{top.nodes, top.margin, top.lines};
}

std::int32_t skillLevelElo(int level) {
  if (level <= 0) return MinStrengthElo;
  if (level >= MaxSkillLevel) return MaxStrengthElo;
  return MinStrengthElo + (MaxStrengthElo - MinStrengthElo) * level / MaxSkillLevel;
}

int skillLevelAt(std::int32_t elo) {
  int level = 0;
  while (level < MaxSkillLevel && skillLevelElo(level + 1) <= elo) ++level;
  return level;
}

std::uint64_t nextStrengthSeed(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int pickNearBestLine(const std::int32_t* scores, int count, std::int32_t margin, std::uint64_t seed) {
  if (count < 2 || margin <= 0 || scores[0] >= MATE_BOUND) return 0;
  // A line's weight grows with the square of how far inside the margin it stays: the best weighs most.
  std::uint64_t weights[MaxMultiPv];
  std::uint64_t total = 0;
  int candidates = 0;
  for (int i = 0; i < count && i < MaxMultiPv; ++i) {
    const std::int64_t loss = static_cast<std::int64_t>(scores[0]) - scores[i];
    // Stopping here relies on the scores being sorted best first.
    if (loss > margin) break;
    const std::uint64_t inside = static_cast<std::uint64_t>(margin - (loss > 0 ? loss : 0) + 1);
    weights[candidates++] = inside * inside;
    total += inside * inside;
  }
  std::uint64_t state = seed;
  std::uint64_t draw = nextStrengthSeed(state) % total;
  for (int i = 0; i < candidates; ++i) {
    if (draw < weights[i]) return i;
    draw -= weights[i];
  }
  return 0;
}
