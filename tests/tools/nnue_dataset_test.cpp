// The trainer's data loading: held-out blocks that stay held out while a file grows, the share held out, the limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "nnue/dataset.h"
#include "nnue_fixture.h"
#include "transcript_util.h"

namespace {

class DatasetTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override { removeDir(dir_); }
  // Writes the first count positions of one fixed game-like sequence to worker-0.bin and loads the directory.
  nnue::Dataset load(std::size_t count, const nnue::DataFilter& filter) {
    std::vector<std::uint8_t> bytes;
    for (const record::Position& p : positions_) {
      if (bytes.size() / record::Size == count) break;
      nnue_test::appendRecord(bytes, p);
    }
    nnue_test::writeBytes(dir_ + "/worker-0.bin", bytes);
    nnue::Dataset data;
    std::ostringstream report;
    std::string error;
    EXPECT_TRUE(nnue::loadDataset({dir_}, filter, data, report, error)) << error;
    return data;
  }
  // The held-out records, by their bytes (the random positions are all different).
  static std::set<std::string> heldOut(const nnue::Dataset& data) {
    std::set<std::string> keys;
    for (const std::uint32_t i : data.validation) {
      keys.insert(std::string(reinterpret_cast<const char*>(data.records.data()) + i * record::Size, record::Size));
    }
    return keys;
  }
  std::string dir_;
  std::vector<record::Position> positions_ = nnue_test::materialPositions(40 * nnue::ValidationBlock, 9);
};

TEST_F(DatasetTest, HeldOutBlocksStayHeldOutWhileTheFileGrows) {
  nnue::DataFilter filter;
  filter.maxScore = 32767;
  filter.validationShare = 0.25;
  const nnue::Dataset small = load(10 * nnue::ValidationBlock + 17, filter);
  const nnue::Dataset large = load(40 * nnue::ValidationBlock, filter);
  const std::set<std::string> before = heldOut(small);
  const std::set<std::string> after = heldOut(large);
  ASSERT_FALSE(before.empty());
  for (const std::string& key : before) EXPECT_EQ(after.count(key), 1u);
  EXPECT_EQ(small.training.size() + small.validation.size(), 10 * nnue::ValidationBlock + 17);
  // About a quarter held out, in whole blocks.
  EXPECT_EQ(large.validation.size() % nnue::ValidationBlock, 0u);
  EXPECT_GT(large.validation.size(), 4 * nnue::ValidationBlock);
  EXPECT_LT(large.validation.size(), 18 * nnue::ValidationBlock);
}

TEST_F(DatasetTest, TheLimitAndTheScoreBoundKeepWhatTheySay) {
  nnue::DataFilter filter;
  filter.maxScore = 500;
  std::size_t withinBound = 0;
  for (const record::Position& p : positions_) withinBound += std::abs(p.score) <= 500;
  const nnue::Dataset bounded = load(positions_.size(), filter);
  EXPECT_EQ(bounded.training.size() + bounded.validation.size(), withinBound);
  EXPECT_EQ(bounded.filtered, positions_.size() - withinBound);
  filter.maxPositions = 1000;
  const nnue::Dataset limited = load(positions_.size(), filter);
  EXPECT_EQ(limited.training.size() + limited.validation.size(), 1000u);
  EXPECT_EQ(limited.records.size(), 1000u * record::Size);
}

}  // namespace
