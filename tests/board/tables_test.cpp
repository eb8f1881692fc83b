// Tests of the precomputed tables, the key generator, bit scanning, sliding attacks and the set-up of the initial position.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "board/board.h"

namespace {

// Builds the expected sets of these tests: square n is bit n, with a8 = 0, h8 = 7, a1 = 56 and h1
// = 63. A square named twice counts once. Numbers must stay within 0 to 63, since a wider shift of
// a 64-bit value is undefined.
Bitboard squares(std::initializer_list<int> list) {
  Bitboard set = 0;
  for (int sq : list) set |= Bitboard{1} << sq;
  return set;
}

// The tests read and sometimes damage the global thePosition, so the initial position is rebuilt
// before each one and their order does not matter.
class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

// The diagonal maps pack the diagonals one after another, shortest corner first. Seven diagonals
// of length 1 to 7 take 28 bits, so the long one fills bits 28 to 35: a8 and h1 in rotA8H1Bit, a1
// and h8 in rotA1H8Bit. MirrorSquare flips the ranks, taking e7 (12) to e2 (52).
TEST(RotationMaps, WorkedValues) {
  struct Case {
    const std::int32_t* table;
    int index;
    int expected;
  } const cases[] = {
      {rotR90Bit, 0, 56},   {rotR90Bit, 7, 0},    {rotR90Bit, 56, 63},  {rotA8H1Bit, 7, 0},
      {rotA8H1Bit, 0, 28},  {rotA8H1Bit, 63, 35}, {rotA1H8Bit, 0, 0},   {rotA1H8Bit, 8, 1},
      {rotA1H8Bit, 1, 2},   {rotA1H8Bit, 56, 28}, {rotA1H8Bit, 7, 35},  {diagA8H1Length, 0, 8},
      {diagA8H1Length, 7, 1}, {diagA1H8Length, 56, 8}, {diagA1H8Length, 0, 1}, {MirrorSquare, 12, 52},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table[c.index], c.expected) << "index " << c.index;
}

// Sixty-four squares can fill all 64 bits of seen only if no two share one, so the final
// comparison proves the map is one to one. The inner check then ties each map to its inverse
// table.
TEST(RotationMaps, AreBijectionsWithTheirInverses) {
  const std::int32_t* pairs[][2] = {
      {rotR90Bit, rotR90Square}, {rotA8H1Bit, rotA8H1Square}, {rotA1H8Bit, rotA1H8Square}};
  for (auto& pair : pairs) {
    Bitboard seen = 0;
    for (int sq = 0; sq < 64; ++sq) {
      seen |= Bitboard{1} << pair[0][sq];
      EXPECT_EQ(pair[1][pair[0][sq]], sq);
    }
    EXPECT_EQ(seen, ~Bitboard{0});
  }
}

// The entry is the number of the highest set bit. Index 0 has none and gives 0, the same as index
// 1, so the table alone cannot tell an empty word from bit 0.
TEST(HighBit16, Values) {
  EXPECT_EQ(HighBit16[0], 0);
  EXPECT_EQ(HighBit16[1], 0);
  EXPECT_EQ(HighBit16[2], 1);
  EXPECT_EQ(HighBit16[3], 1);
  EXPECT_EQ(HighBit16[4], 2);
  EXPECT_EQ(HighBit16[32768], 15);
  EXPECT_EQ(HighBit16[65535], 15);
}

// The set is searched in blocks of 16 bits, in the order 32-47, 48-63, 0-15, 16-31, and from the
// highest bit down within a block. That is why {3, 5, 40, 50} gives 40 before 50 but 5 before 3.
TEST(FindBit, VisitsBlocksInOrderHighestFirst) {
  struct Case {
    Bitboard set;
    std::vector<int> order;
  } const cases[] = {
      {squares({63}), {63}},
      {squares({0}), {0}},
      {squares({16}), {16}},
      {squares({32, 47}), {47, 32}},
      {squares({0, 63}), {63, 0}},
      {squares({3, 5, 40, 50}), {40, 50, 5, 3}},
      {squares({17, 31, 2, 33, 60}), {33, 60, 2, 31, 17}},
  };
  for (const Case& c : cases) {
    Bitboard set = c.set;
    std::vector<int> visited;
    while (set) {
      const int sq = findBit(set);
      visited.push_back(sq);
      // The returned square has to be cleared for the loop to end, and the loop condition keeps
      // findBit from being called on an empty set.
      set &= ~SquareMask[sq];
    }
    EXPECT_EQ(visited, c.order);
  }
}

// Edge squares show that nothing wraps round the board: a White pawn on a2 (48) attacks b3 (41)
// only, not 39 on the h-file. White pawns go towards lower numbers, so their table is empty on the
// eighth rank (5) and Black's on the first (60).
TEST_F(BoardTest, LeaperAndPawnTables) {
  const Position& pos = thePosition;
  EXPECT_EQ(pos.knightAttacks[0], squares({10, 17}));
  EXPECT_EQ(pos.kingAttacks[63], squares({54, 55, 62}));
  EXPECT_EQ(pos.pawnAttacksWhite[48], squares({41}));
  EXPECT_EQ(pos.pawnAttacksWhite[5], 0u);
  EXPECT_EQ(pos.pawnAttacksBlack[60], 0u);
  EXPECT_EQ(pos.pawnAttacksBlack[8], squares({17}));
  EXPECT_EQ(pos.pawnAttacksWhite[36], squares({27, 29}));
}

// direction[from][to] is the step that leads from one square towards the other, and 0 when they
// share no line or are the same square. rays is indexed by direction first, then square, and
// leaves out the starting square.
TEST_F(BoardTest, RaysAndDirections) {
  const Position& pos = thePosition;
  EXPECT_EQ(pos.direction[60][4], -8);
  EXPECT_EQ(pos.direction[63][0], -9);
  EXPECT_EQ(pos.direction[0][63], 9);
  EXPECT_EQ(pos.direction[0][17], 0);
  EXPECT_EQ(pos.direction[5][5], 0);
  EXPECT_EQ(pos.direction[56][63], 1);
  EXPECT_EQ(pos.direction[7][56], 7);
  // Direction order: +1, +7, +8, +9, -1, -7, -8, -9.
  EXPECT_EQ(pos.rays[4][10], squares({9, 8}));
  EXPECT_EQ(pos.rays[0][15], 0u);
  EXPECT_EQ(pos.rays[3][0], squares({9, 18, 27, 36, 45, 54, 63}));
  EXPECT_EQ(pos.rays[1][7], squares({14, 21, 28, 35, 42, 49, 56}));
  EXPECT_EQ(pos.rays[5][56], squares({49, 42, 35, 28, 21, 14, 7}));
}

// Sliding attacks from a board holding only the given men.
class SlidingTest : public ::testing::Test {
 protected:
  // Writes the men straight into the board, positive codes for White and negative for Black, so
  // setupPosition has to follow to rebuild the fields derived from it. No kings are needed.
  void place(std::initializer_list<std::pair<int, int>> men) {
    clearPosition(thePosition);
    for (auto [sq, code] : men) thePosition.board[sq] = static_cast<std::int8_t>(code);
    setupPosition(thePosition);
  }
};

// An attack set runs up to and including the first man met, whatever its colour: the rook on e1
// reaches both its own knight on a1 and the enemy one on h1. The queen on an empty board has 14
// rook and 13 bishop squares, 27 together.
TEST_F(SlidingTest, AttackSets) {
  place({{56, Rook}});
  EXPECT_EQ(rookAttacks(thePosition, 56), squares({0, 8, 16, 24, 32, 40, 48, 57, 58, 59, 60, 61, 62, 63}));
  place({{7, Bishop}});
  EXPECT_EQ(bishopAttacks(thePosition, 7), squares({14, 21, 28, 35, 42, 49, 56}));
  place({{7, Bishop}, {35, -Pawn}});
  EXPECT_EQ(bishopAttacks(thePosition, 7), squares({14, 21, 28, 35}));
  place({{35, Queen}});
  EXPECT_EQ(__builtin_popcountll(queenAttacks(thePosition, 35)), 27);
  place({{58, Bishop}});
  EXPECT_EQ(bishopAttacks(thePosition, 58), squares({49, 40, 51, 44, 37, 30, 23}));
  // Rook on e1 with men on a1 and h1, e-file empty.
  place({{60, Rook}, {56, Knight}, {63, -Knight}});
  EXPECT_EQ(rookAttacks(thePosition, 60),
            squares({56, 57, 58, 59, 61, 62, 63, 52, 44, 36, 28, 20, 12, 4}));
}

// Brute-force ray walking agrees with every table lookup on random boards.
TEST_F(SlidingTest, LookupsAgreeWithRayWalking) {
  // A fixed seed gives the same boards on every run. It must not be zero, because the shifts and
  // XORs below would then return zero for ever.
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  // The first four steps are the rook's and the last four the bishop's; the test d < 4 below
  // relies on this order.
  const int steps[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (int trial = 0; trial < 40; ++trial) {
    // The AND of two random words sets about one bit in four, some 16 men, which leaves both open
    // and blocked lines.
    const Bitboard men = next() & next();
    clearPosition(thePosition);
    for (int sq = 0; sq < 64; ++sq) {
      if (men & (Bitboard{1} << sq)) thePosition.board[sq] = Pawn;
    }
    setupPosition(thePosition);
    for (int sq = 0; sq < 64; ++sq) {
      Bitboard rook = 0, bishop = 0;
      for (int d = 0; d < 8; ++d) {
        int r = rowOf(sq) + steps[d][0], f = fileOf(sq) + steps[d][1];
        for (; r >= 0 && r < 8 && f >= 0 && f < 8; r += steps[d][0], f += steps[d][1]) {
          (d < 4 ? rook : bishop) |= Bitboard{1} << (r * 8 + f);
          // The walk stops after the occupied square has been added, so the blocker itself counts
          // as attacked.
          if (men & (Bitboard{1} << (r * 8 + f))) break;
        }
      }
      ASSERT_EQ(rookAttacks(thePosition, sq), rook) << "square " << sq;
      ASSERT_EQ(bishopAttacks(thePosition, sq), bishop) << "square " << sq;
    }
  }
}

TEST(KeyGenerator, FirstKeysFollowSquareThenTableOrder) {
  // Without a key file the keys are the generator's first outputs, square outer and table inner.
  // Re-derive the generator sequence independently of its state.
  std::uint32_t y[55];
  for (int i = 0; i < 55; ++i) y[i] = RandomSeeds[i];
  int j = 23, k = 54;
  auto next32 = [&] {
    // An additive generator over 55 words: the sum wraps at 32 bits, replaces the word at k and is
    // also the output. Both indices then step down, going from 0 back to 54.
    y[k] += y[j];
    const std::uint32_t r = y[k];
    j = j == 0 ? 54 : j - 1;
    k = k == 0 ? 54 : k - 1;
    return r;
  };
  auto next64 = [&] {
    // The low half is drawn first. Two separate statements fix that order, which a single
    // expression with both calls would not.
    const std::uint64_t lo = next32();
    return lo | (static_cast<std::uint64_t>(next32()) << 32);
  };
  EXPECT_EQ(ZobristKeys[0][0], next64());
  EXPECT_EQ(ZobristKeys[1][0], next64());
  // Skips tables 2 to 11 of square 0, so the next key drawn belongs to table 0 on square 1.
  for (int t = 2; t < 12; ++t) next64();
  EXPECT_EQ(ZobristKeys[0][1], next64());
  EXPECT_NE(ZobristKeys[0][0], 0u);
}

TEST_F(BoardTest, InitialPositionSetUp) {
  const Position& pos = thePosition;
  // Entries 1 to 5 count single kinds of men. Entry 0 is their sum without the pawns, 2 + 2 + 2 +
  // 1 = 7, and entry 6 adds the 8 pawns to make 15; the king is in neither.
  const std::int8_t expectedCounts[7] = {7, 8, 2, 2, 2, 1, 15};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(pos.whiteCount[i], expectedCounts[i]);
    EXPECT_EQ(pos.blackCount[i], expectedCounts[i]);
  }
  EXPECT_EQ(pos.whiteMaterial, 4000);
  EXPECT_EQ(pos.blackMaterial, 4000);
  EXPECT_EQ(pos.occupied, 0xFFFF00000000FFFFull);
  EXPECT_EQ(pos.whiteKingSquare, 60);
  EXPECT_EQ(pos.blackKingSquare, 4);
  EXPECT_EQ(pos.castleLost[1], 0);
  EXPECT_EQ(pos.epSquareWhite[1], NO_SQUARE);
  EXPECT_EQ(pos.epSquareBlack[1], NO_SQUARE);
  EXPECT_EQ(pos.moveCount, 0);
  EXPECT_EQ(pos.board[0], -Rook);
  EXPECT_EQ(pos.board[59], Queen);
  // The key is worked out again from the men alone. That it matches shows that neither side to
  // move nor castling rights add anything to the initial hashKey.
  std::uint64_t key = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const int code = pos.board[sq];
    if (code) key ^= ZobristKeys[manSetIndex(code > 0 ? code : -code, code > 0 ? White : Black)][sq];
  }
  EXPECT_EQ(pos.hashKey, key);
  const char* why = nullptr;
  EXPECT_TRUE(positionIsConsistent(pos, &why)) << why;
}

TEST_F(BoardTest, SetupIsRepeatableAndKingScanKeepsHighestSquare) {
  const std::uint64_t key = thePosition.hashKey;
  setupPosition(thePosition);  // derived fields are cleared first, so nothing doubles
  EXPECT_EQ(thePosition.hashKey, key);
  EXPECT_EQ(thePosition.whiteMaterial, 4000);

  clearPosition(thePosition);
  // Two White kings are not a legal position; they show that the scan goes upwards and a later
  // king replaces an earlier one.
  thePosition.board[10] = King;
  thePosition.board[20] = King;
  setupPosition(thePosition);
  EXPECT_EQ(thePosition.whiteKingSquare, 20);
  EXPECT_EQ(thePosition.blackKingSquare, 0);  // no Black king: the value the wipe gave
}

TEST_F(BoardTest, ConsistencyCheckCatchesATamperedRecord) {
  const char* why = nullptr;
  thePosition.whiteMaterial += 1;
  EXPECT_FALSE(positionIsConsistent(thePosition, &why));
  EXPECT_STREQ(why, "whiteMaterial is wrong");
  // Repairs the first damage, so that the flipped bit below is the only fault left to find. Bit 0
  // of the rotated set stands for h8.
  setupPosition(thePosition);
  thePosition.occupiedR90 ^= 1;
  EXPECT_FALSE(positionIsConsistent(thePosition, &why));
}

}  // namespace
