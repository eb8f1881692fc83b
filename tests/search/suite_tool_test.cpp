// The test-suite subcommand of tarzo-tool: EPD lines read, best and avoided moves judged with either search, faults counted, bad arguments refused.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "transcript_util.h"

namespace {

// Mates in one that any search finds at once; the judge is what is under test.
constexpr const char* SuiteFixture =
    "# a comment line, and a blank line after it\n"
    "\n"
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; id \"mate.rook\";\n"
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - am Ra8; id \"avoid.mate\";\n"
    "r5k1/8/8/8/8/8/5PPP/6K1 b - - bm Ra1+ Rb8; id \"either.move\";\n"
    "r5k1/8/8/8/8/8/5PPP/6K1 b - - bm Ra2;\n";

// Runs the same four positions once per search choice, so the expected verdicts have to hold
// whichever search picks the move; only the summary's wording differs.
TEST(SuiteTool, JudgesBestAndAvoidedMovesWithEitherSearch) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/suite.epd") << SuiteFixture;
  struct Choice {
    const char* arguments;
    const char* summary;
  };
  const Choice choices[] = {{"--search classic", "classic search"},
                            {"--search modern", "modern search"},
                            {"--search modern --eval classic", "modern search, classic evaluation"}};
  for (const Choice& choice : choices) {
    SCOPED_TRACE(choice.arguments);
    const ToolRun run = runTool("epd '" + dir + "/suite.epd' --ms 1000 " + choice.arguments);
    // Two of the four positions are missed on purpose, yet the status stays 0: a missed position
    // is a result, and only faults turn it into 1.
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "mate.rook solved a1a8\n")) << run.out;
    // Ra8 is mate, so the search plays it, and playing the move named by am counts as a miss.
    EXPECT_TRUE(contains(run.out, "avoid.mate missed a1a8\n")) << run.out;
    // With several bm moves, playing one of them is enough: Ra1+ matches a8a1 although Rb8 was not
    // played.
    EXPECT_TRUE(contains(run.out, "either.move solved a8a1\n")) << run.out;
    // A line without an id is named by its line number.
    EXPECT_TRUE(contains(run.out, "line 6 missed a8a1\n")) << run.out;
    // Solved are mate.rook and either.move; the comment and the blank line add neither a position
    // nor a fault.
    EXPECT_EQ(lastLine(run.out), std::string(choice.summary) + ": 2 of 4 positions solved, 0 faults") << run.out;
  }
  removeDir(dir);
}

TEST(SuiteTool, CountsLinesItCannotReadAsFaults) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/suite.epd") << "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -\n"
                                       "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Qa8; id \"no.queen\";\n";
  const ToolRun run = runTool("epd '" + dir + "/suite.epd' --depth 1");
  removeDir(dir);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_TRUE(contains(run.out, "bad line: 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "no.queen: move Qa8 is no legal move\n")) << run.out;
  // Both lines are faults, but only the second counts as a position: its board can be read and
  // just its bm move is illegal, while the first has no bm or am at all. Hence 0 of 1 with 2
  // faults.
  EXPECT_EQ(lastLine(run.out), "classic search: 0 of 1 positions solved, 2 faults") << run.out;
}

TEST(SuiteTool, RefusesAMissingFileAndBadLimits) {
  // In order: no file, a file that does not exist, no limit, a zero limit, both limits at once,
  // two files, an unknown search, an unknown evaluation.
  const char* bad[] = {"epd", "epd /nonexistent/suite.epd --ms 1000", "epd suite.epd", "epd suite.epd --ms 0",
                       "epd suite.epd --ms 10 --depth 2", "epd a.epd b.epd --depth 1", "epd suite.epd --depth 1 --search x",
                       "epd suite.epd --depth 1 --eval x"};
  for (const char* arguments : bad) {
    SCOPED_TRACE(arguments);
    const ToolRun run = runTool(arguments, true);
    // Status 2 keeps a refused command line apart from status 1, a run that finished with faults.
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(contains(run.out, "usage:")) << run.out;
  }
}

}  // namespace
