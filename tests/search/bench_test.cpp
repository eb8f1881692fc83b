// The bench signature and the search subcommand of tarzo-tool, run as the developer runs them.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "search/search_fixture.h"
#include "transcript_util.h"

namespace {

// Total evaluations of "tarzo-tool bench": the signature of the search's behaviour. A change that
// alters it must be deliberate and say so in its commit message.
constexpr long long BenchSignature = 14571306;

TEST(Bench, NodeTotalIsTheSignatureWhateverKeyFileLiesBesideIt) {
  // The tool never reads the engine's key file: one of other keys in its directory changes nothing.
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/bookc.bin", std::ios::binary) << std::string(6144, '\x5A');
  const ToolRun run = runShell("cd '" + dir + "' && " + TARZO_TOOL_BINARY + " bench", false);
  removeDir(dir);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string line = lastLine(run.out);
  ASSERT_TRUE(search_test::matchesPattern(line, "bench nodes @ time @ ms nps @")) << line;
  long long nodes = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "bench nodes %lld", &nodes), 1);
  EXPECT_EQ(nodes, BenchSignature);
  // Ten positions, one summary line each, before the total.
  long positionLines = 0;
  for (const std::string& text : search_test::linesOf(run.out)) {
    if (search_test::matchesPattern(text, "position @: bestmove ???? score @ nodes @\n") ||
        search_test::matchesPattern(text, "position  @: bestmove ???? score @ nodes @\n")) {
      ++positionLines;
    }
  }
  EXPECT_EQ(positionLines, 10);
}

TEST(SearchCommand, SameSearchTwiceGivesTheSameLastLine) {
  const ToolRun first = runTool("search startpos 6");
  const ToolRun second = runTool("search startpos 6");
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(second.status, 0);
  const std::string line = lastLine(first.out);
  EXPECT_TRUE(search_test::matchesPattern(line, "bestmove ???? score @ nodes @")) << line;
  EXPECT_EQ(line, lastLine(second.out));
  // Console thinking lines, one per new best move, up to depth 6 and no further.
  EXPECT_NE(first.out.find("\r [6] ( 1/20)  n: "), std::string::npos);
  EXPECT_EQ(first.out.find("[7]"), std::string::npos);
}

TEST(SearchCommand, FindsTheMateAndStops) {
  const ToolRun run = runTool("search \"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\" 5");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Mate\n"), std::string::npos);
  EXPECT_TRUE(search_test::matchesPattern(lastLine(run.out), "bestmove a1a8 score 29998 nodes @")) << run.out;
}

TEST(SearchCommand, NoLegalMoveSaysNone) {
  const ToolRun run = runTool("search \"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1\" 3");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(lastLine(run.out), "bestmove none score 0 nodes 0");
}

TEST(SearchCommand, RefusesBadArguments) {
  for (const char* arguments : {"search", "search startpos", "search startpos 0", "search startpos 60",
                                "search startpos 3x", "search \"8/8/8/8 w - - 0 1\" 3", "search startpos 3 4",
                                "bench 8"}) {
    EXPECT_EQ(runTool(arguments).status, 2) << arguments;
  }
}

}  // namespace
