// tarzo-tool selfplay: the training lines it writes are legal quiet positions with a result, the same for the same seed,
// and its win-draw-loss lines are whole games of scores, material and results that agree with each other.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/board.h"
#include "engine/limits.h"
#include "moves/moves.h"
#include "transcript_util.h"

namespace {

// Runs the self-play tool as a separate command and reads back the text files it leaves in a
// temporary directory that lasts for one test. One format is a FEN and a game result per line,
// checked by loading each position into the global board. The other is a stream of scored
// positions, cut into games by end lines and checked against the line before. A last test, outside
// the fixture, needs only the exit status.
class SelfplayToolTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override {
    removeDir(dir_);
    // Loading the FENs leaves the last one on the global board, which other tests in the same
    // program share.
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
  // Plays a few short games and answers the data file's text.
  std::string play(const std::string& name, int seed) {
    const std::string path = dir_ + "/" + name;
    const ToolRun run = runTool("selfplay --games 3 --nodes 1500 --seed " + std::to_string(seed) + " --openings " +
                                std::string(TARZO_SOURCE_DIR) + "/data/openings.txt --output " + path);
    // EXPECT, because a gtest ASSERT returns without a value and cannot stand in a function that
    // returns a string.
    EXPECT_EQ(run.status, 0);
    return transcript_detail::readFile(path);
  }
  std::string dir_;
};

TEST_F(SelfplayToolTest, WritesQuietPositionsWithTheGameResult) {
  const std::string data = play("data.txt", 5);
  std::istringstream lines(data);
  int count = 0;
  for (std::string line; std::getline(lines, line); count++) {
    const std::size_t cut = line.find(';');
    ASSERT_NE(cut, std::string::npos) << line;
    const std::string result = line.substr(cut + 1);
    EXPECT_TRUE(result == "1.0" || result == "0.5" || result == "0.0") << line;
    std::uint8_t side = White;
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, line.substr(0, cut).c_str(), side, &error)) << line << ": " << error;
    EXPECT_EQ(inCheck(thePosition, side), 0) << line;
  }
  // An empty file would pass the loop without one check.
  EXPECT_GT(count, 20);
}

TEST_F(SelfplayToolTest, TheSameSeedPlaysTheSameGames) {
  const std::string first = play("first.txt", 9);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(play("second.txt", 9), first);
  // Only the seed and the file name differ between the runs; the equal pair above shows that the
  // name does not matter, so this difference comes from the seed.
  EXPECT_NE(play("third.txt", 10), first);
}

TEST_F(SelfplayToolTest, WritesScoresMaterialAndResultsGameByGame) {
  const std::string path = dir_ + "/wdl.txt";
  const ToolRun run = runTool("selfplay --games 3 --nodes 1500 --seed 5 --openings " + std::string(TARZO_SOURCE_DIR) +
                              "/data/openings.txt --wdl-output " + path);
  ASSERT_EQ(run.status, 0);
  std::istringstream lines(transcript_detail::readFile(path));
  int games = 0;
  int positions = 0;
  int previousPly = -1;
  char previousResult = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "end") {
      int number = 0;
      ASSERT_TRUE(fields >> number) << line;
      EXPECT_EQ(number, ++games);
      // Back to "no position yet", so the next game may start at a lower ply than this one ended.
      previousPly = -1;
      continue;
    }
    const int score = std::stoi(first);
    int material = 0;
    int ply = 0;
    char result = 0;
    ASSERT_TRUE(fields >> material >> ply >> result) << line;
    positions++;
    EXPECT_LT(score, MATE_BOUND) << line;
    EXPECT_GT(score, -MATE_BOUND) << line;
    EXPECT_GE(material, 0) << line;
    EXPECT_LE(material, 78 + 8 * 8) << line;  // every pawn promoted to a queen at most
    EXPECT_TRUE(result == 'W' || result == 'D' || result == 'L') << line;
    // Plies of one game follow each other, and the result flips with the side to move.
    if (previousPly >= 0 && ply == previousPly + 1) {
      // Results are seen from the side to move: W at ply 20 needs L at ply 21, while D stays D.
      // After a gap, as from 20 to 22, nothing is compared.
      const char flipped = previousResult == 'W' ? 'L' : previousResult == 'L' ? 'W' : 'D';
      EXPECT_EQ(result, flipped) << line;
    }
    EXPECT_GT(ply, previousPly) << line;
    previousPly = ply;
    previousResult = result;
  }
  // Counts end lines, so a last game cut off before its own would be noticed.
  EXPECT_EQ(games, 3);
  EXPECT_GT(positions, 60);
}

TEST(SelfplayToolArguments, BadArgumentsAreRefused) {
  // Where the fault lies elsewhere the output is /dev/null, so the path cannot be the cause of the
  // refusal.
  const char* const bad[] = {
      "selfplay",
      "selfplay --games 2",
      "selfplay --output /dev/null",
      "selfplay --games 0 --output /dev/null",
      "selfplay --games 2 --nodes 0 --output /dev/null",
      "selfplay --games 2 --output /dev/null --depth 3",
      "selfplay --games 2 --output /dev/null --openings /nonexistent/openings.txt",
      "selfplay --games 2 --output /dev/null --search fast",
      "selfplay --games 2 --output /dev/null --eval best",
      "selfplay --games 2 --wdl-output",
      "selfplay --games 2 --wdl-output /nonexistent/wdl.txt",
  };
  for (const char* arguments : bad) EXPECT_EQ(runTool(arguments).status, 2) << arguments;
}

}  // namespace
