// The test-suite subcommand of tarzo-tool: EPD lines read, best and avoided moves judged, bad arguments refused.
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
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -\n"
    "r5k1/8/8/8/8/8/5PPP/6K1 b - - bm Ra2;\n";

TEST(SuiteTool, JudgesBestAndAvoidedMovesAndSkipsLinesWithNeither) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/suite.epd") << SuiteFixture;
  const ToolRun run = runTool("epd '" + dir + "/suite.epd' 1");
  removeDir(dir);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "mate.rook solved a1a8\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "avoid.mate missed a1a8\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "either.move solved a8a1\n")) << run.out;
  // A line without an id is named by its line number; the line with no move to judge is not counted.
  EXPECT_TRUE(contains(run.out, "line 7 missed a8a1\n")) << run.out;
  EXPECT_EQ(lastLine(run.out), "solved 2 of 4 at 1 s a position") << run.out;
}

TEST(SuiteTool, RefusesAMissingFileAndBadSeconds) {
  const char* bad[] = {"epd", "epd /nonexistent/suite.epd", "epd suite.epd 0", "epd suite.epd 1 2"};
  for (const char* arguments : bad) {
    SCOPED_TRACE(arguments);
    const ToolRun run = runTool(arguments, true);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(contains(run.out, "usage:")) << run.out;
  }
}

}  // namespace
