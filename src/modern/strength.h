// A chosen playing strength: the ladder from Elo to a node budget, lines and a margin, the skill levels on it, and the draw among near-best lines.
#pragma once

#include <cstdint>

#include "modern/evaluator.h"

// One rung of the ladder: at this Elo a move may search this many nodes (0: no budget, only the clock)
// over this many lines, and any line scoring within margin centipawns of the best may be played
// instead. Between rungs the nodes grow geometrically and the margin and lines shrink linearly; toward
// a rung without a budget the budget is lifted, so that lines and margin alone set those levels apart.
// Matches against reference engines set these numbers: adjust them here. The top rung is full strength
// (one line, no margin, no budget): at 10 s + 0.1 s the clock bounds the levels above 2000 anyway.
struct StrengthRung {
  std::int32_t elo;
  std::int32_t nodes;
  std::int32_t margin;
  std::int32_t lines;
};
// Lines searched at the root at the weaker levels, so that there are near-best moves to choose from.
constexpr int StrengthLines = 4;
// The ladder was measured with the hand-written evaluation: every level plays with it, whatever evaluation
// full strength uses.
constexpr EvalChoice StrengthEvaluation = EvalChoice::Tuned;
constexpr StrengthRung StrengthLadder[] = {
    // Elo, nodes, margin, lines
    {1000, 500, 180, StrengthLines},    {1300, 1500, 110, StrengthLines},  {1600, 5000, 60, StrengthLines},
    {1800, 20000, 40, StrengthLines},   {2000, 100000, 20, StrengthLines}, {2100, 0, 13, 3},
    {2200, 0, 0, 1},
};
constexpr int StrengthRungCount = sizeof(StrengthLadder) / sizeof(StrengthLadder[0]);
constexpr std::int32_t MinStrengthElo = StrengthLadder[0].elo;
constexpr std::int32_t MaxStrengthElo = StrengthLadder[StrengthRungCount - 1].elo;

// What a level plays with, interpolated on the ladder (an Elo outside it is taken at its end).
struct StrengthLevel {
  std::int32_t nodes;  // 0: no budget
  std::int32_t margin;
  std::int32_t lines;
};
StrengthLevel strengthLevelFor(std::int32_t elo);

// UCI's skill levels, for the interfaces that drive them: the top level is full strength, and each
// level below it stands for an Elo on the ladder, evenly spaced from its first rung toward its top.
constexpr int MaxSkillLevel = 20;
std::int32_t skillLevelElo(int level);
// The level a limited strength of this Elo shows as: the highest whose Elo is not above it.
int skillLevelAt(std::int32_t elo);

// The index of the line to play among count lines scored best first: one within margin of the best,
// drawn from seed with weights that favour the better ones. Line 0 when the best is a mate score or
// the margin is not positive.
int pickNearBestLine(const std::int32_t* scores, int count, std::int32_t margin, std::uint64_t seed);

// The next number of a small seeded generator (splitmix64): the front end draws each move's seed so.
std::uint64_t nextStrengthSeed(std::uint64_t& state);
