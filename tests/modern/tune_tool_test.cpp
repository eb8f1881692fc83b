// tarzo-tune: it lowers the error on self-play data and writes a weights table in the form the build reads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "modern/eval_weights.h"
#include "transcript_util.h"

namespace {

// Runs the tuner binary against real self-play data. Before a test starts, SetUp makes a temporary
// directory and has the selfplay tool write data.txt there; the test then calls tune, reads the
// weights file it wrote and inspects its text. A failed ASSERT in SetUp skips the test body, while
// TearDown still removes the directory.
class TuneToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempDir();
    const ToolRun run = runTool("selfplay --games 6 --nodes 1500 --seed 3 --openings " + std::string(TARZO_SOURCE_DIR) +
                                "/data/openings.txt --output " + dir_ + "/data.txt");
    ASSERT_EQ(run.status, 0);
  }
  void TearDown() override { removeDir(dir_); }
  ToolRun tune(const std::string& arguments) {
    return runShell(std::string(TARZO_TUNE_BINARY) + " " + arguments, true);
  }
  std::string dir_;
};

// The text from the include line on: what the tuner writes below its own comment lines.
std::string tableText(const std::string& source) {
  const std::size_t start = source.find("#include");
  return start == std::string::npos ? "" : source.substr(start);
}

TEST_F(TuneToolTest, TuningLowersTheErrorAndKeepsEveryName) {
  const std::string output = dir_ + "/weights.cpp";
  const ToolRun run = tune(dir_ + "/data.txt --output " + output + " --epochs 40 --rate 2");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string source = transcript_detail::readFile(output);
  double before = 0;
  double after = 0;
  // The tuner reports both errors inside the file it writes, so they are parsed from there; sscanf
  // must return 2, one for each number.
  const std::size_t figures = source.find("mean squared error ");
  ASSERT_NE(figures, std::string::npos) << source;
  ASSERT_EQ(std::sscanf(source.c_str() + figures, "mean squared error %lf before and %lf after", &before, &after), 2);
  EXPECT_LT(after, before);

  std::istringstream lines(tableText(source));
  int id = 0;
  for (std::string line; std::getline(lines, line);) {
    // A weight row starts with four spaces, a brace and a quote. That is six characters, so the
    // name begins at index 6 and runs to the next quote.
    if (line.rfind("    {\"", 0) != 0) continue;
    // Checked before EvalWeights is indexed, so surplus rows end the test instead of reading past
    // the table.
    ASSERT_LT(id, weight::Count);
    EXPECT_EQ(line.substr(6, line.find('"', 6) - 6), EvalWeights[id].name);
    id++;
  }
  // Catches a table that ends early, which the comparisons inside the loop cannot notice.
  EXPECT_EQ(id, weight::Count);
}

// Weights that do not move come out as the table in the source tree, byte for byte.
TEST_F(TuneToolTest, UnmovedWeightsRoundTripToTheSourceTable) {
  const std::string output = dir_ + "/weights.cpp";
  ASSERT_EQ(tune(dir_ + "/data.txt --output " + output + " --epochs 1 --rate 1e-9").status, 0);
  const std::string written = transcript_detail::readFile(output);
  const std::string committed = transcript_detail::readFile(std::string(TARZO_SOURCE_DIR) + "/src/modern/eval_weights.cpp");
  // tableText gives an empty string when there is no include line, and two empty strings would
  // compare equal below.
  EXPECT_FALSE(tableText(committed).empty());
  EXPECT_EQ(tableText(written), tableText(committed));
}

TEST_F(TuneToolTest, BadArgumentsAreRefused) {
  const std::string data = dir_ + "/data.txt";
  const std::string bad[] = {
      "",
      data,
      data + " --output",
      data + " --output " + dir_ + "/w.cpp --epochs 0",
      data + " --output " + dir_ + "/w.cpp --speed 3",
      dir_ + "/missing.txt --output " + dir_ + "/w.cpp",
  };
  for (const std::string& arguments : bad) EXPECT_EQ(tune(arguments).status, 2) << arguments;
}

}  // namespace
