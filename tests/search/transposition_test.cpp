// Transposition table: sizes, the packed entry layout, mates relative to the node and the replacement rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "search/search.h"

namespace {

// The table reads only the key and the principal-variation row and writes only the hash move,
// so a record of its own keeps these tests away from the global position.
Position& scratchPosition() {
  static Position* pos = new Position{};
  return *pos;
}

class TranspositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::internal::CaptureStdout();
    table = std::make_unique<TTableTrans>(1);
    testing::internal::GetCapturedStdout();
    resetSearchStatistics();
    pos.hashKey = 0x0123456789ABCDEFull;
    for (ScoredMove& m : pos.hashMoves) m = {0, 0};
  }
  void TearDown() override { resetSearchStatistics(); }

  // Stores score as an end-of-node result with move as the best move of the row at ply.
  bool storeResultWithMove(int ply, int depth, std::int32_t score, std::int32_t alphaAtEntry, Move move,
                           std::uint8_t side = White) {
    pos.pvTable[ply].entries[ply].move = move;
    return table->storeResult(pos, ply, depth, side, score, alphaAtEntry);
  }

  ProbeResult probe(int ply, int depth, std::int32_t& alpha, std::int32_t& beta, std::uint8_t side = White) {
    return table->probe(pos, ply, depth, side, alpha, beta);
  }

  Position& pos = scratchPosition();
  std::unique_ptr<TTableTrans> table;
};

TEST(TranspositionSize, SplitsThePowerOfTwoBetweenTheSidesSilently) {
  struct Case {
    std::int32_t megabytes;
    std::int32_t perTable;
  };
  // Total entries: largest power of two not above megabytes * 65536.
  const Case cases[] = {{1, 32768}, {2, 65536}, {3, 65536}, {5, 131072}, {16, 524288}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    TTableTrans table(c.megabytes);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(table.allocated()) << c.megabytes;
    EXPECT_EQ(table.entryCount(), c.perTable) << c.megabytes;
    // The engine announces the size; the table itself never writes to standard output.
    EXPECT_EQ(out, "") << c.megabytes;
  }
}

TEST(TranspositionSize, InvalidSizesAllocateNothingAndPrintNothing) {
  for (std::int32_t megabytes : {0, -5, 4096, 100000}) {
    testing::internal::CaptureStdout();
    TTableTrans table(megabytes);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << megabytes;
    EXPECT_FALSE(table.allocated()) << megabytes;
  }
}

TEST_F(TranspositionTest, NewTableIsEmpty) {
  std::int32_t alpha = -100, beta = 100;
  EXPECT_EQ(probe(1, 1, alpha, beta), ProbeMiss);
  const TTEntry& e = table->slot(pos, White);
  EXPECT_EQ(e.dataLow | e.dataHigh | e.keyLow | e.keyHigh, 0u);
}

TEST_F(TranspositionTest, EntryPacksEveryFieldInItsBits) {
  const Move move = 0xABCDE123u;  // bits set in both halves of the split move field
  ASSERT_TRUE(storeResultWithMove(3, 0xABC, -1234, -2000, move));
  const TTEntry& e = table->slot(pos, White);
  const std::uint64_t data = (static_cast<std::uint64_t>(e.dataHigh) << 32) | e.dataLow;
  EXPECT_EQ(data & 0xFFF, 0xABCu);
  EXPECT_EQ((data >> 12) & 0xFFFFFFFFull, move);
  EXPECT_EQ(static_cast<std::int16_t>((data >> 44) & 0xFFFF), -1234);
  EXPECT_EQ((data >> 60) & 1, 0u);
  EXPECT_EQ((data >> 61) & 3, static_cast<std::uint64_t>(BoundExact));
  EXPECT_EQ(data >> 63, 0u);
  EXPECT_EQ(e.keyLow, 0x89ABCDEFu);
  EXPECT_EQ(e.keyHigh, 0x01234567u);

  std::int32_t alpha = -3000, beta = 3000;
  EXPECT_EQ(probe(7, 0xABC, alpha, beta), ProbeExact);
  EXPECT_EQ(alpha, -1234);
  EXPECT_EQ(beta, 3000);
  EXPECT_EQ(pos.hashMoves[7].move, move);
  EXPECT_EQ(pos.hashMoves[7].score, 0);
  EXPECT_EQ(searchStatistics.ttHits, 1);
}

TEST_F(TranspositionTest, MateScoresKeepTheirDistanceFromTheNodeWhereverTheyAreFound) {
  // The search counts a mate from the root: the side mated at ply p scores -30000 + p. An entry stored at
  // one ply and found at another gives the same distance from its node, counted from the new root.
  struct Case {
    std::int32_t stored;
    int storedAtPly;
    int probedAtPly;
    std::int32_t expected;
  };
  const Case cases[] = {
      {-29998, 2, 2, -29998},  // mated right here, found again at the same ply
      {-29998, 2, 6, -29994},  // mated right here, found four plies deeper
      {29995, 3, 3, 29995},    // mates in two plies from the node
      {29995, 3, 9, 29989},
      {29989, 9, 3, 29995},    // the same mate found six plies nearer the root
      {-29960, 40, 2, -29998},
      {29899, 2, 7, 29899},    // below the mate range: a plain score
      {-29899, 2, 7, -29899},
      {500, 4, 9, 500},
  };
  for (const Case& c : cases) {
    for (const bool cutoff : {false, true}) {
      table = nullptr;
      testing::internal::CaptureStdout();
      table = std::make_unique<TTableTrans>(1);
      testing::internal::GetCapturedStdout();
      std::int32_t alpha = -32767, beta = 32767;
      if (cutoff) {
        // A lower bound, read where it gives a cut-off.
        ASSERT_TRUE(table->storeCutoff(pos, c.storedAtPly, 4, White, c.stored, 0, 0));
        beta = c.expected;
        EXPECT_EQ(probe(c.probedAtPly, 4, alpha, beta), ProbeLowerCut) << c.stored;
        EXPECT_EQ(beta, c.expected) << c.stored << " from ply " << c.storedAtPly << " at ply " << c.probedAtPly;
        beta = c.expected + 1;
        EXPECT_EQ(probe(c.probedAtPly, 4, alpha, beta), ProbeNoCut) << c.stored;
      } else {
        ASSERT_TRUE(storeResultWithMove(c.storedAtPly, 4, c.stored, c.stored - 1, 0));
        EXPECT_EQ(probe(c.probedAtPly, 4, alpha, beta), ProbeExact) << c.stored;
        EXPECT_EQ(alpha, c.expected) << c.stored << " from ply " << c.storedAtPly << " at ply " << c.probedAtPly;
      }
    }
  }
}

TEST_F(TranspositionTest, BoundsCutOnlyOutsideTheWindow) {
  // Upper bound (stored score not above alpha at entry).
  ASSERT_TRUE(storeResultWithMove(1, 5, 120, 120, 0));
  std::int32_t alpha = 120, beta = 32767;
  EXPECT_EQ(probe(5, 5, alpha, beta), ProbeUpperCut);
  EXPECT_EQ(alpha, 120);
  alpha = 119;
  EXPECT_EQ(probe(5, 5, alpha, beta), ProbeNoCut);
  EXPECT_EQ(alpha, 119);

  // Lower bound from a cut-off.
  pos.hashKey ^= 0x10000000000ull;  // another position on the same slot
  ASSERT_TRUE(table->storeCutoff(pos, RootPly, 5, White, -300, 0, 0));
  alpha = -32767;
  beta = -300;
  EXPECT_EQ(probe(5, 4, alpha, beta), ProbeLowerCut);
  EXPECT_EQ(beta, -300);
  beta = -299;
  EXPECT_EQ(probe(5, 4, alpha, beta), ProbeNoCut);
  EXPECT_EQ(beta, -299);
  EXPECT_EQ(pos.hashMoves[5].move, 0u);  // cut-offs store no move
  EXPECT_EQ(searchStatistics.ttHits, 4);
}

TEST_F(TranspositionTest, CutoffReplacesEqualDepthButResultDoesNot) {
  ASSERT_TRUE(table->storeCutoff(pos, RootPly, 4, White, 77, 0, 0));
  EXPECT_FALSE(storeResultWithMove(1, 4, 12, 0, 0x123));
  EXPECT_EQ(searchStatistics.ttCollisions, 0);  // a refused end-of-node store counts nothing

  std::int32_t alpha = 0, beta = 50;
  EXPECT_EQ(probe(1, 4, alpha, beta), ProbeLowerCut);
  EXPECT_EQ(beta, 77);

  ASSERT_TRUE(table->storeCutoff(pos, RootPly, 4, White, 88, 0, 0));
  beta = 50;
  EXPECT_EQ(probe(1, 4, alpha, beta), ProbeLowerCut);
  EXPECT_EQ(beta, 88);

  EXPECT_TRUE(storeResultWithMove(1, 5, 12, 0, 0x123));
  alpha = 0;
  beta = 50;
  EXPECT_EQ(probe(1, 5, alpha, beta), ProbeExact);
  EXPECT_EQ(alpha, 12);
}

TEST_F(TranspositionTest, DeeperEntryRefusesShallowerStoresAndCountsOnlyCutoffs) {
  ASSERT_TRUE(storeResultWithMove(1, 6, 40, 0, 0x456));
  EXPECT_FALSE(table->storeCutoff(pos, RootPly, 5, White, 90, 0, 0));
  EXPECT_EQ(searchStatistics.ttCollisions, 1);
  EXPECT_FALSE(storeResultWithMove(1, 5, 90, 0, 0x789));
  EXPECT_EQ(searchStatistics.ttCollisions, 1);
  // Any position sharing the slot is refused too: the rules never look at the stored key.
  pos.hashKey += 0x100000000ull;
  EXPECT_FALSE(table->storeCutoff(pos, RootPly, 2, White, 90, 0, 0));
  EXPECT_EQ(searchStatistics.ttCollisions, 2);
  std::int32_t alpha = -100, beta = 100;
  EXPECT_EQ(probe(1, 1, alpha, beta), ProbeMiss);  // same index, different key
  EXPECT_TRUE(table->storeCutoff(pos, RootPly, 6, White, 90, 0, 0));
  EXPECT_EQ(probe(1, 6, alpha, beta), ProbeNoCut);
  EXPECT_EQ(searchStatistics.ttHits, 1);
}

TEST_F(TranspositionTest, ShallowerEntryGivesNoHashMoveAndLeavesTheLastOne) {
  ASSERT_TRUE(storeResultWithMove(2, 3, 10, 0, 0x321));
  std::int32_t alpha = -100, beta = 100;
  EXPECT_EQ(probe(4, 3, alpha, beta), ProbeExact);
  EXPECT_EQ(pos.hashMoves[4].move, 0x321u);

  ASSERT_TRUE(storeResultWithMove(2, 4, 10, 0, 0x654));
  alpha = -100;
  EXPECT_EQ(probe(4, 5, alpha, beta), ProbeMiss);
  EXPECT_EQ(alpha, -100);
  EXPECT_EQ(pos.hashMoves[4].move, 0x321u);  // kept from the last hit at this ply
  EXPECT_EQ(searchStatistics.ttHits, 1);
}

TEST_F(TranspositionTest, SidesHaveTablesOfTheirOwn) {
  ASSERT_TRUE(storeResultWithMove(1, 3, 10, 0, 0x111, White));
  std::int32_t alpha = -100, beta = 100;
  EXPECT_EQ(probe(1, 3, alpha, beta, Black), ProbeMiss);
  ASSERT_TRUE(storeResultWithMove(1, 3, -20, 0, 0x222, Black));
  EXPECT_EQ(probe(1, 3, alpha, beta, White), ProbeExact);
  EXPECT_EQ(alpha, 10);
  EXPECT_EQ(probe(1, 3, alpha, beta, Black), ProbeUpperCut);
  EXPECT_EQ(alpha, -20);
}

TEST_F(TranspositionTest, IndexUsesTheLowKeyBitsUnderTheMask) {
  pos.hashKey = 0x00000000FFFFFFFFull;
  TTEntry& high = table->slot(pos, White);
  pos.hashKey = 0x0000000000007FFFull;  // 32768 slots per table: mask 0x7FFF
  EXPECT_EQ(&high, &table->slot(pos, White));
  pos.hashKey = 0x0000000000008000ull;
  TTEntry& zero = table->slot(pos, White);
  pos.hashKey = 0;
  EXPECT_EQ(&zero, &table->slot(pos, White));
}

}  // namespace
