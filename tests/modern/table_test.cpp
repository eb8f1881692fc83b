// The modern search's shared table: entries round-trip, keys separate positions, and threads writing one bucket never hand a reader a torn entry.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "modern/table.h"

namespace {

TEST(SharedTable, StoredEntriesComeBackWithTheirOwnKeyOnly) {
  SharedTable table;
  ASSERT_TRUE(table.resize(1));
  const TableHit stored{0x1234, -29950, 417, 12, Bound::Lower};
  table.store(0xABCDEF0123456789ULL, stored);
  TableHit hit{};
  ASSERT_TRUE(table.probe(0xABCDEF0123456789ULL, hit));
  EXPECT_EQ(hit.move, stored.move);
  EXPECT_EQ(hit.score, stored.score);
  EXPECT_EQ(hit.eval, stored.eval);
  EXPECT_EQ(hit.depth, stored.depth);
  EXPECT_EQ(hit.bound, stored.bound);
  // Same bucket, other key: a miss.
  EXPECT_FALSE(table.probe(0xABCDEF0123456789ULL ^ (1ULL << 60), hit));
  table.clear();
  EXPECT_FALSE(table.probe(0xABCDEF0123456789ULL, hit));
}

TEST(SharedTable, DeeperResultsOfAPositionAreNotOverwrittenByShallowBounds) {
  SharedTable table;
  ASSERT_TRUE(table.resize(1));
  const std::uint64_t key = 0x0F0F0F0F0F0F0F0FULL;
  table.store(key, TableHit{0x0101, 50, 10, 20, Bound::Exact});
  table.store(key, TableHit{0, 80, 10, 3, Bound::Upper});
  TableHit hit{};
  ASSERT_TRUE(table.probe(key, hit));
  EXPECT_EQ(hit.depth, 20);
  EXPECT_EQ(hit.score, 50);
  // An exact result always replaces, and keeps the move when it brings none.
  table.store(key, TableHit{0, 60, 10, 4, Bound::Exact});
  ASSERT_TRUE(table.probe(key, hit));
  EXPECT_EQ(hit.score, 60);
  EXPECT_EQ(hit.move, 0x0101);
}

// Every writer stores, for its keys, data that names the key (the score and the eval are drawn from it).
// The keys share one bucket and outnumber its entries, so writers overwrite each other's entries all the
// time; a reader that took a half-written entry would see data of another key.
std::int16_t scoreNaming(std::uint64_t key) { return static_cast<std::int16_t>((key >> 40) & 0x3FFF); }
std::int16_t evalNaming(std::uint64_t key) { return static_cast<std::int16_t>((key >> 24) & 0x3FFF); }

TEST(SharedTable, ConcurrentWritersNeverHandOutATornEntry) {
  SharedTable table;
  ASSERT_TRUE(table.resize(1));
  constexpr int KeyCount = 12;
  std::uint64_t keys[KeyCount];
  for (int i = 0; i < KeyCount; ++i) keys[i] = 0x5000ULL | (static_cast<std::uint64_t>(i + 1) * 0x9E3779B97F4A0000ULL);
  std::atomic<bool> done{false};
  long wrong = 0;
  long hits = 0;
  // Writers run until the reader has made its probes.
  auto writer = [&](int offset) {
    for (unsigned round = 0; !done.load(); ++round) {
      const std::uint64_t key = keys[(round + offset) % KeyCount];
      table.store(key, TableHit{static_cast<std::uint16_t>(round & 0xFFF), scoreNaming(key), evalNaming(key),
                                static_cast<std::uint8_t>(round % 30), Bound::Exact});
    }
  };
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w) writers.emplace_back(writer, w * 5);
  constexpr int ProbeRounds = 100000;
  for (int round = 0; round < ProbeRounds; ++round) {
    const std::uint64_t key = keys[round % KeyCount];
    TableHit hit{};
    if (!table.probe(key, hit)) continue;
    ++hits;
    if (hit.score != scoreNaming(key) || hit.eval != evalNaming(key)) ++wrong;
  }
  done.store(true);
  for (std::thread& w : writers) w.join();
  EXPECT_GT(hits, 0);
  EXPECT_EQ(wrong, 0);
}

TEST(SharedTable, AnEntryWhoseTwoWordsComeFromTwoWritesIsAMiss) {
  // The check word of one write beside the data word of another: what a reader between two writers meets.
  const std::uint64_t key = 0x1122334455667788ULL;
  const std::uint64_t first = SharedTable::packData(TableHit{1, 100, 5, 7, Bound::Exact}, 0);
  const std::uint64_t second = SharedTable::packData(TableHit{2, -100, 5, 9, Bound::Lower}, 0);
  EXPECT_NE((key ^ first) ^ second, key);
  EXPECT_EQ((key ^ first) ^ first, key);
  const TableHit back = SharedTable::unpackData(second);
  EXPECT_EQ(back.score, -100);
  EXPECT_EQ(back.bound, Bound::Lower);
}

}  // namespace
