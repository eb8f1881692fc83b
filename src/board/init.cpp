// Start-up tables: highest-bit table, Zobrist keys and their generator, and the attack tables rebuilt by every set-up.
#include "board/board.h"

Bitboard SquareMask[64];
std::uint8_t HighBit16[65536];
std::uint64_t ZobristKeys[12][64];

namespace {

// Additive lagged-Fibonacci generator, lags 24 and 55.
constexpr int GeneratorLags = 55;
std::uint32_t generatorState[GeneratorLags];
int generatorJ = 0;
int generatorK = 0;
bool generatorFirstUse = true;

constexpr int KnightSteps[8] = {17, 15, 10, 6, -6, -10, -15, -17};
constexpr int KingSteps[8] = {9, 8, 7, 1, -1, -7, -8, -9};

int absolute(int v) { return v < 0 ? -v : v; }

void fillHighBit16() {
  HighBit16[0] = 0;
  for (std::uint32_t v = 1; v < 65536; ++v) HighBit16[v] = static_cast<std::uint8_t>(highestBit(v));
}

void generateKeys() {
  for (int sq = 0; sq < 64; ++sq) {
    for (int table = 0; table < 12; ++table) ZobristKeys[table][sq] = nextRandom64();
  }
}

void buildPawnAttacks(Position& pos) {
  for (int sq = 8; sq < 64; ++sq) {
    if (fileOf(sq) != 0) pos.pawnAttacksWhite[sq] |= SquareMask[sq - 9];
    if (fileOf(sq) != 7) pos.pawnAttacksWhite[sq] |= SquareMask[sq - 7];
  }
  for (int sq = 0; sq < 56; ++sq) {
    if (fileOf(sq) != 0) pos.pawnAttacksBlack[sq] |= SquareMask[sq + 7];
    if (fileOf(sq) != 7) pos.pawnAttacksBlack[sq] |= SquareMask[sq + 9];
  }
}

void buildLeaperAttacks(Bitboard* table, const int* steps, int reach) {
  for (int sq = 0; sq < 64; ++sq) {
    for (int i = 0; i < 8; ++i) {
      const int target = sq + steps[i];
      if (target < 0 || target > 63) continue;
      if (absolute(rowOf(target) - rowOf(sq)) > reach || absolute(fileOf(target) - fileOf(sq)) > reach) continue;
      table[sq] |= SquareMask[target];
    }
  }
}

// Attacks along one line of eight bits from bit b, stopping at the first occupied bit either way.
std::uint8_t lineAttackBytes[8][256];

void buildLineAttackBytes() {
  for (int b = 0; b < 8; ++b) {
    for (int o = 0; o < 256; ++o) {
      int attacks = 0;
      for (int i = b - 1; i >= 0; --i) {
        attacks |= 1 << i;
        if (o & (1 << i)) break;
      }
      for (int i = b + 1; i < 8; ++i) {
        attacks |= 1 << i;
        if (o & (1 << i)) break;
      }
      lineAttackBytes[b][o] = static_cast<std::uint8_t>(attacks);
    }
  }
}

// Turns a set of rotated bits into the set of the squares they stand for.
Bitboard translateBits(Bitboard bits, const std::int32_t* bitToSquare) {
  Bitboard squares = 0;
  while (bits) {
    const int bit = findBit(bits);
    squares |= SquareMask[bitToSquare[bit]];
    bits &= ~SquareMask[bit];
  }
  return squares;
}

// The occupancy byte of a line whose inner squares (bits 1..6) hold the six bits of inner; the end
// squares count as empty, which changes no attack set.
unsigned lineByteOfInner(unsigned inner) { return (inner & InnerSquares) << 1; }

// One diagonal's attack set for each inner occupancy: bits beyond the diagonal's own inner squares are
// ignored, so every index that a neighbouring diagonal's men may produce finds the right set.
void buildDiagonalAttacks(Bitboard (&table)[64][64], const std::int32_t* index, const std::int32_t* length,
                          const std::int32_t* shift, const std::int32_t* bitToSquare) {
  for (int sq = 0; sq < 64; ++sq) {
    const int innerLength = length[sq] > 2 ? length[sq] - 2 : 0;
    const unsigned lineMask = (1u << length[sq]) - 1;
    for (unsigned o = 0; o < 64; ++o) {
      const unsigned line = lineByteOfInner(o & ((1u << innerLength) - 1));
      const Bitboard v = static_cast<Bitboard>(lineAttackBytes[index[sq]][line] & lineMask) << shift[sq];
      table[sq][o] = translateBits(v, bitToSquare);
    }
  }
}

void buildSlidingAttacks(Position& pos) {
  for (int sq = 0; sq < 64; ++sq) {
    for (unsigned o = 0; o < 64; ++o) {
      pos.rankAttacks[sq][o] = static_cast<Bitboard>(lineAttackBytes[fileOf(sq)][lineByteOfInner(o)]) << (8 * rowOf(sq));
    }
  }
  for (int r = 0; r < 8; ++r) {
    for (int b = 0; b < 8; ++b) {
      for (unsigned o = 0; o < 64; ++o) {
        const Bitboard v = static_cast<Bitboard>(lineAttackBytes[b][lineByteOfInner(o)]) << (8 * r);
        pos.fileAttacks[rotR90Square[8 * r + b]][o] = translateBits(v, rotR90Square);
      }
    }
  }
  buildDiagonalAttacks(pos.diagA8H1Attacks, diagA8H1Index, diagA8H1Length, diagA8H1Shift, rotA8H1Square);
  buildDiagonalAttacks(pos.diagA1H8Attacks, diagA1H8Index, diagA1H8Length, diagA1H8Shift, rotA1H8Square);
}

// A ray ends before it would wrap onto the far edge or leave the board.
bool rayStepLeavesBoard(int from, int step) {
  const int to = from + step;
  if (to < 0 || to > 63) return true;
  return absolute(fileOf(to) - fileOf(from)) > 1;
}

void buildRays(Position& pos) {
  for (int sq = 0; sq < 64; ++sq) {
    for (int d = 0; d < 8; ++d) {
      for (int at = sq; !rayStepLeavesBoard(at, RaySteps[d]); at += RaySteps[d]) {
        pos.rays[d][sq] |= SquareMask[at + RaySteps[d]];
      }
    }
  }
}

int lineStep(int a, int b) {
  const int dr = rowOf(b) - rowOf(a);
  const int df = fileOf(b) - fileOf(a);
  int step = 0;
  if (dr > 0) {
    step = df > 0 ? 9 : (df == 0 ? 8 : 7);
  } else if (dr == 0) {
    step = df > 0 ? 1 : (df < 0 ? -1 : 0);
  } else {
    step = df > 0 ? -7 : (df == 0 ? -8 : -9);
  }
  if (df != 0 && dr != 0 && absolute(df) != absolute(dr)) step = 0;
  return step;
}

void buildDirections(Position& pos) {
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) pos.direction[a][b] = lineStep(a, b);
  }
}

}  // namespace

std::uint32_t nextRandom32() {
  if (generatorFirstUse) {
    for (int i = 0; i < GeneratorLags; ++i) generatorState[i] = RandomSeeds[i];
    generatorJ = 23;
    generatorK = 54;
    generatorFirstUse = false;
  }
  generatorState[generatorK] += generatorState[generatorJ];
  const std::uint32_t result = generatorState[generatorK];
  generatorJ = generatorJ == 0 ? GeneratorLags - 1 : generatorJ - 1;
  generatorK = generatorK == 0 ? GeneratorLags - 1 : generatorK - 1;
  return result;
}

std::uint64_t nextRandom64() {
  const std::uint64_t low = nextRandom32();
  const std::uint64_t high = nextRandom32();
  return low | (high << 32);
}

// The engine replaces the generated keys by those of its book's key file at start-up.
void initTables() {
  fillHighBit16();
  generateKeys();
}

void buildSquareMasks() {
  for (int n = 0; n < 64; ++n) SquareMask[n] = Bitboard{1} << n;
}

void buildPositionTables(Position& pos) {
  buildPawnAttacks(pos);
  buildLeaperAttacks(pos.knightAttacks, KnightSteps, 2);
  buildLeaperAttacks(pos.kingAttacks, KingSteps, 1);
  buildLineAttackBytes();
  buildSlidingAttacks(pos);
  buildRays(pos);
  buildDirections(pos);
}
