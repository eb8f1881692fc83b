// The training run: it lowers the held-out loss, exports every epoch, and a run stopped anywhere resumes to the same weights.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "nnue/trainer.h"
#include "nnue_fixture.h"
#include "transcript_util.h"

namespace {

// Trains a small network on 3000 generated positions held in memory, then checks the returned
// losses and weights against the files on disk. Each test starts with a fresh temporary directory
// and the same dataset, takes its settings from options() and trains through run(). A second run
// into the same output directory picks up the checkpoint left there, so the directory name decides
// whether two runs are linked or independent.
class TrainingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempDir();
    data_ = nnue_test::datasetOf(nnue_test::materialPositions(3000, 17));
  }
  void TearDown() override { removeDir(dir_); }
  nnue::TrainOptions options(const std::string& out) const {
    nnue::TrainOptions o;
    o.outDir = dir_ + "/" + out;
    o.hidden = 16;
    o.epochs = 3;
    o.batchSize = 256;
    o.rate = 0.01;
    o.finalRate = 0.001;
    o.seed = 5;
    // Intervals this long keep timed reports and checkpoints out of a short test, so timing cannot
    // influence what it sees.
    o.reportSeconds = 1e9;
    o.checkpointSeconds = 1e9;
    return o;
  }
  // A run stopped early still passes this check, with finished left false. A refused run does not,
  // so tests that expect a refusal call trainOn directly.
  nnue::TrainResult run(const nnue::TrainOptions& o) {
    std::ostringstream log;
    nnue::TrainResult result = nnue::trainOn(data_, o, log);
    EXPECT_TRUE(result.ok) << result.error << "\n" << log.str();
    return result;
  }
  // Rounds up for a partial last batch: 3000 positions less 600 held out leave 2400, which is nine
  // batches of 256 and one of 96, so 10. The 256 must match batchSize in options().
  std::size_t batchesPerEpoch() const { return (data_.training.size() + 255) / 256; }
  std::string dir_;
  nnue::Dataset data_;
};

TEST_F(TrainingTest, TrainingLowersTheValidationLossAndExportsEveryEpoch) {
  nnue::TrainOptions o = options("out");
  o.epochs = 6;
  o.threads = 2;
  const nnue::TrainResult result = run(o);
  ASSERT_TRUE(result.finished);
  // One entry more than the six epochs, while the training loss has exactly one per epoch.
  ASSERT_EQ(result.validationLoss.size(), 7u);
  ASSERT_EQ(result.trainingLoss.size(), 6u);
  EXPECT_LT(result.validationLoss.back(), 0.5 * result.validationLoss.front());
  EXPECT_LT(result.trainingLoss.back(), result.trainingLoss.front());
  // The last epoch held the output weights on the grid the file stores them on.
  for (std::size_t i = result.net.outputWeightsAt(); i < result.net.outputBiasAt(); i++) {
    const double scaled = static_cast<double>(result.net.params[i]) * NetworkQB;
    ASSERT_EQ(scaled, std::round(scaled)) << i;
  }
  for (int epoch = 1; epoch <= o.epochs; epoch++) {
    NetworkWeights net;
    std::string error;
    EXPECT_TRUE(loadNetworkFile(nnue::epochNetPath(o.outDir, epoch).c_str(), net, error)) << error;
    EXPECT_EQ(net.hidden, o.hidden);
  }
  const std::string latest = transcript_detail::readFile(nnue::latestNetPath(o.outDir));
  const std::vector<std::uint8_t> expected = serialiseNetwork(nnue::quantiseNetwork(result.net));
  EXPECT_EQ(latest, std::string(expected.begin(), expected.end()));
  EXPECT_EQ(latest, transcript_detail::readFile(nnue::epochNetPath(o.outDir, o.epochs)));
}

TEST_F(TrainingTest, WithoutGridEpochsTheOutputWeightsMoveFreely) {
  nnue::TrainOptions o = options("out");
  o.gridEpochs = 0;
  const nnue::TrainResult result = run(o);
  int offGrid = 0;
  for (std::size_t i = result.net.outputWeightsAt(); i < result.net.outputBiasAt(); i++) {
    const double scaled = static_cast<double>(result.net.params[i]) * NetworkQB;
    offGrid += scaled != std::round(scaled);
  }
  // There are two output weights per hidden unit, 32 here, so more than half of them must lie off
  // the grid.
  EXPECT_GT(offGrid, static_cast<int>(result.net.hidden));
}

TEST_F(TrainingTest, ARunStoppedAnywhereResumesToTheSameWeights) {
  const nnue::TrainResult whole = run(options("whole"));
  ASSERT_TRUE(whole.finished);
  nnue::FloatNetwork saved;
  std::string error;
  ASSERT_TRUE(nnue::loadCheckpointNetwork(nnue::checkpointPath(options("whole").outDir), saved, error)) << error;
  EXPECT_TRUE(saved.params == whole.net.params);
  const std::string wholeNet = transcript_detail::readFile(nnue::latestNetPath(options("whole").outDir));
  struct Case {
    const char* what;
    std::size_t stopAfter;
    bool signalled;
  };
  const Case cases[] = {
      {"inside the first epoch", 3, false},
      {"at the end of an epoch", batchesPerEpoch(), false},
      {"inside the last epoch", 2 * batchesPerEpoch() + 1, false},
      {"on a signal", 0, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own directory, or it would resume from the checkpoint of the case before.
    nnue::TrainOptions o = options("stopped" + std::to_string(n++));
    // Already set before the run begins, so the signalled case needs no timing or second thread.
    const std::atomic<bool> stop{true};
    o.stopAfterBatches = c.stopAfter;
    if (c.signalled) o.stopRequest = &stop;
    const nnue::TrainResult first = run(o);
    EXPECT_FALSE(first.finished) << c.what;
    EXPECT_TRUE(std::filesystem::exists(nnue::checkpointPath(o.outDir))) << c.what;
    // Zero means no batch limit. Both stops must be cleared, or the resumed run would be halted
    // again.
    o.stopAfterBatches = 0;
    o.stopRequest = nullptr;
    const nnue::TrainResult rest = run(o);
    EXPECT_TRUE(rest.finished) << c.what;
    EXPECT_EQ(rest.epochsDone, 3) << c.what;
    EXPECT_TRUE(rest.net.params == whole.net.params) << c.what;
    EXPECT_EQ(transcript_detail::readFile(nnue::latestNetPath(o.outDir)), wholeNet) << c.what;
  }
}

TEST_F(TrainingTest, ACheckpointOfAnotherRunOrDamagedIsRefused) {
  nnue::TrainOptions o = options("out");
  o.stopAfterBatches = 2;
  run(o);
  const std::string path = nnue::checkpointPath(o.outDir);
  const std::string saved = transcript_detail::readFile(path);
  std::ostringstream log;

  // Same output directory, so the 16-unit checkpoint is found. This has to come before the loop
  // below overwrites that file.
  nnue::TrainOptions wider = o;
  wider.hidden = 32;
  nnue::TrainResult refused = nnue::trainOn(data_, wider, log);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("another run"), std::string::npos) << refused.error;

  const std::string damaged[] = {saved.substr(0, saved.size() - 1), saved.substr(0, 10), ""};
  for (const std::string& bytes : damaged) {
    nnue_test::writeBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    refused = nnue::trainOn(data_, o, log);
    EXPECT_FALSE(refused.ok) << bytes.size();
    EXPECT_NE(refused.error.find("checkpoint"), std::string::npos) << refused.error;
  }
  std::string flipped = saved;
  // One changed bit leaves the length as it was, so a size check alone would not notice it.
  flipped[flipped.size() / 2] ^= 1;
  nnue_test::writeBytes(path, std::vector<std::uint8_t>(flipped.begin(), flipped.end()));
  refused = nnue::trainOn(data_, o, log);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("damaged"), std::string::npos) << refused.error;
}

}  // namespace
