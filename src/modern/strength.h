// A chosen playing strength: the ladder from Elo to a node budget and a margin, and the draw among near-best lines.
#pragma once

#include <cstdint>

// One rung of the ladder: at this Elo a move may search this many nodes, and any line scoring within
// margin centipawns of the best may be played instead. Between rungs the nodes grow geometrically and
// the margin shrinks linearly. Matches against reference engines set these numbers: adjust them here.
// Above 2000 a blitz clock rather than the budget bounds the search (2200 played like about 2020 at
// 10 s + 0.1 s), so the ladder ends at the last rung that was measured.
struct StrengthRung {
  std::int32_t elo;
  std::int32_t nodes;
  std::int32_t margin;
};
constexpr StrengthRung StrengthLadder[] = {
    // Elo, nodes, margin
    {1000, 500, 180},   {1300, 1500, 110},  {1600, 5000, 60},
    {1800, 20000, 40},  {2000, 100000, 20}, {2200, 1000000, 10},
};
constexpr int StrengthRungCount = sizeof(StrengthLadder) / sizeof(StrengthLadder[0]);
constexpr std::int32_t MinStrengthElo = StrengthLadder[0].elo;
constexpr std::int32_t MaxStrengthElo = StrengthLadder[StrengthRungCount - 1].elo;
// Lines searched at the root so that there are near-best moves to choose from.
constexpr int StrengthLines = 4;

// What a level plays with, interpolated on the ladder (an Elo outside it is taken at its end).
struct StrengthLevel {
  std::int32_t nodes;
  std::int32_t margin;
};
StrengthLevel strengthLevelFor(std::int32_t elo);

// The index of the line to play among count lines scored best first: one within margin of the best,
// drawn from seed with weights that favour the better ones. Line 0 when the best is a mate score or
// the margin is not positive.
int pickNearBestLine(const std::int32_t* scores, int count, std::int32_t margin, std::uint64_t seed);

// The next number of a small seeded generator (splitmix64): the front end draws each move's seed so.
std::uint64_t nextStrengthSeed(std::uint64_t& state);
