// tarzo-train: a run over a data directory writes readable nets; damaged data is reported and bad input refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "modern/netfile.h"
#include "nnue/dataset.h"
#include "nnue_fixture.h"
#include "transcript_util.h"

namespace {

// Runs the trainer's binary through a shell and judges it from outside, by exit status, printed
// messages and the files it leaves. Each test writes its own data files below a temporary
// directory, some with deliberately broken bytes, and passes the paths as arguments. The statuses
// expected are 0 for a finished run, 1 for unusable data, 2 for bad arguments and 3 for a run
// stopped by a signal.
class TrainToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempDir();
    std::filesystem::create_directory(dir_ + "/data");
  }
  void TearDown() override { removeDir(dir_); }
  ToolRun train(const std::string& arguments) {
    return runShell(std::string(TARZO_TRAIN_BINARY) + " " + arguments, true);
  }
  // The records of material positions; beyondBound counts those the default score bound leaves out.
  static std::vector<std::uint8_t> materialRecords(std::size_t count, std::uint32_t seed, int& beyondBound) {
    std::vector<std::uint8_t> bytes;
    for (const record::Position& p : nnue_test::materialPositions(count, seed)) {
      nnue_test::appendRecord(bytes, p);
      // Adds to the caller's count without resetting it, so that one counter can cover several
      // files.
      if (std::abs(p.score) > nnue::DataFilter{}.maxScore) beyondBound++;
    }
    return bytes;
  }
  std::string dir_;
};

TEST_F(TrainToolTest, ARunWritesEachEpochsNetAndReportsDamagedData) {
  // Starting at 1 is right only while record 11 of the second file is within the bound before its
  // score is overwritten; otherwise that record counts twice. Check this when changing the seed.
  int beyondBound = 1;  // the score written below
  std::vector<std::uint8_t> bytes = materialRecords(1500, 1, beyondBound);
  // Fewer bytes than the 32 of a record, so they form an incomplete tail after 1500 whole ones.
  bytes.insert(bytes.end(), 20, 0x55);
  nnue_test::writeBytes(dir_ + "/data/worker-0.bin", bytes);
  bytes = materialRecords(1500, 2, beyondBound);
  bytes[32 * 7 + 26] = 9;                                                         // a result no game has
  bytes[32 * 9 + 8] = static_cast<std::uint8_t>((bytes[32 * 9 + 8] & 0xF0) | 6);  // a seventh kind of man
  // Both bytes are equal, so the score is 0x3030 in either byte order. The record still holds a
  // position and is therefore counted as beyond the bound, not as skipped.
  bytes[32 * 11 + 24] = 0x30;  // a score of 12336 cp: beyond the bound
  bytes[32 * 11 + 25] = 0x30;
  nnue_test::writeBytes(dir_ + "/data/worker-1.bin", bytes);
  nnue_test::writeBytes(dir_ + "/data/notes.txt", {'h', 'i'});  // not a data file: not read

  const std::string out = dir_ + "/out";
  const ToolRun run = train(dir_ + "/data --out " + out + " --hidden 16 --epochs 2 --threads 2 --batch 512 --lr 0.01");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "worker-0.bin: the last 20 bytes are no whole record and are ignored")) << run.out;
  EXPECT_TRUE(
      contains(run.out, "worker-1.bin: 2 of 1500 records hold no position and are skipped (the first is record 7)"))
      << run.out;
  // The total includes the skipped and out-of-bound records, but not the 20 stray bytes.
  EXPECT_TRUE(contains(run.out, "3000 records read, 2 without a position, " + std::to_string(beyondBound) +
                                    " beyond the score bound of 3000"))
      << run.out;
  EXPECT_TRUE(contains(run.out, "epoch 1/2 done: training loss ")) << run.out;
  EXPECT_TRUE(contains(run.out, "epoch 2/2 done: training loss ")) << run.out;
  for (const std::string name : {"/epoch-1.nnue", "/epoch-2.nnue", "/latest.nnue"}) {
    NetworkWeights net;
    std::string error;
    EXPECT_TRUE(loadNetworkFile((out + name).c_str(), net, error)) << name << ": " << error;
    EXPECT_EQ(net.hidden, 16u);
  }
  EXPECT_EQ(countOf(transcript_detail::readFile(out + "/train.log"), " done: "), 2);

  // The same command again finds the run finished and trains no more.
  const ToolRun again =
      train(dir_ + "/data --out " + out + " --hidden 16 --epochs 2 --threads 2 --batch 512 --lr 0.01");
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(contains(again.out, "resuming from")) << again.out;
  EXPECT_FALSE(contains(again.out, " done: ")) << again.out;
}

// SIGTERM in the middle of a run that would go on for hours: it stops at the next batch with a checkpoint.
TEST_F(TrainToolTest, ASignalStopsTheRunWithACheckpoint) {
  int beyondBound = 0;
  nnue_test::writeBytes(dir_ + "/data/worker-0.bin", materialRecords(3000, 3, beyondBound));
  const std::string log = dir_ + "/log.txt";
  // The loop waits until the log shows that the data is loaded, or until the process has gone, so
  // it cannot spin forever. timeout passes the TERM on to the trainer and returns the trainer's
  // own status; had the 60 seconds run out, it would return 124 instead. The trainer's output goes
  // to the log, which leaves the echoed status for run.out.
  const std::string command =
      "timeout 60 " + std::string(TARZO_TRAIN_BINARY) + " " + dir_ + "/data --out " + dir_ +
      "/out --hidden 16 --batch 64 --epochs 100000 --report-seconds 1000 >" + log +
      " 2>&1 & pid=$!; until grep -q 'validation positions' " + log +
      " || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done; kill -TERM $pid; wait $pid; echo status $?";
  const ToolRun run = runShell(command, true);
  EXPECT_TRUE(contains(run.out, "status 3")) << run.out;
  const std::string printed = transcript_detail::readFile(log);
  EXPECT_TRUE(contains(printed, "stopped at epoch ")) << printed;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/checkpoint.bin"));
}

TEST_F(TrainToolTest, BadDataAndArgumentsAreRefused) {
  const std::string out = " --out " + dir_ + "/out";
  std::filesystem::create_directory(dir_ + "/empty");
  std::filesystem::create_directory(dir_ + "/junk");
  // Exactly 40 whole records, so the refusal comes from their contents and not from a broken
  // length.
  nnue_test::writeBytes(dir_ + "/junk/worker-0.bin", std::vector<std::uint8_t>(32 * 40, 0xFF));
  nnue_test::writeBytes(dir_ + "/short.bin", std::vector<std::uint8_t>(31, 0));
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  };
  // The usage cases mostly name the junk directory, which gives status 1 once it is read. Getting
  // 2 shows that the arguments are judged before the data. A width of 24 is refused because it is
  // no multiple of 16, and a lambda of 1.5 because a blend share lies between 0 and 1.
  const Case cases[] = {
      {dir_ + "/missing" + out, 1, "no such data file or directory"},
      {dir_ + "/empty" + out, 1, "no .bin data files in"},
      {dir_ + "/junk" + out, 1, "no usable training positions in the data (40 records read)"},
      {dir_ + "/short.bin" + out, 1, "the last 31 bytes are no whole record"},
      {"", 2, "usage:"},
      {dir_ + "/junk", 2, "usage:"},
      {dir_ + "/junk --out", 2, "usage:"},
      {dir_ + "/junk" + out + " --hidden 24", 2, "usage:"},
      {dir_ + "/junk" + out + " --epochs 0", 2, "usage:"},
      {dir_ + "/junk" + out + " --lambda 1.5", 2, "usage:"},
      {dir_ + "/junk" + out + " --speed 3", 2, "usage:"},
  };
  for (const Case& c : cases) {
    const ToolRun run = train(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
    EXPECT_TRUE(contains(run.out, c.message)) << c.arguments << "\n" << run.out;
  }
}

}  // namespace
