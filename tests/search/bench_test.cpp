// The bench signature and the search subcommand of tarzo-tool, run as the developer runs them.
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace {

// Total evaluations of "tarzo-tool bench": the signature of the search's behaviour. A change that
// alters it must be deliberate and say so in its commit message.
constexpr long long BenchSignature = 14627835;

struct ToolRun {
  std::string output;
  int status = -1;
};

ToolRun runTool(const std::string& arguments) {
  ToolRun run;
  const std::string command = std::string(TARZO_TOOL_BINARY) + " " + arguments + " 2>/dev/null </dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string lastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const std::size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

TEST(Bench, NodeTotalIsTheSignature) {
  const ToolRun run = runTool("bench");
  ASSERT_EQ(run.status, 0) << run.output;
  std::smatch m;
  const std::string line = lastLine(run.output);
  ASSERT_TRUE(std::regex_match(line, m, std::regex("bench nodes (\\d+) time (\\d+) ms nps (\\d+)"))) << line;
  EXPECT_EQ(std::stoll(m[1]), BenchSignature);
  // Ten positions, one summary line each, before the total.
  const std::regex positionLine("position +\\d+: bestmove [a-h][1-8][a-h][1-8] score -?\\d+ nodes \\d+\n");
  EXPECT_EQ(std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), positionLine),
                          std::sregex_iterator()),
            10);
}

TEST(SearchCommand, SameSearchTwiceGivesTheSameLastLine) {
  const ToolRun first = runTool("search startpos 6");
  const ToolRun second = runTool("search startpos 6");
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(second.status, 0);
  const std::string line = lastLine(first.output);
  EXPECT_TRUE(std::regex_match(line, std::regex("bestmove [a-h][1-8][a-h][1-8] score -?\\d+ nodes [1-9]\\d*"))) << line;
  EXPECT_EQ(line, lastLine(second.output));
  // Console thinking lines, one per new best move, up to depth 6 and no further.
  EXPECT_NE(first.output.find("\r [6] ( 1/20)  n: "), std::string::npos);
  EXPECT_EQ(first.output.find("[7]"), std::string::npos);
}

TEST(SearchCommand, FindsTheMateAndStops) {
  const ToolRun run = runTool("search \"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\" 5");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Mate\n"), std::string::npos);
  EXPECT_TRUE(std::regex_match(lastLine(run.output), std::regex("bestmove a1a8 score 30000 nodes \\d+")))
      << run.output;
}

TEST(SearchCommand, NoLegalMoveSaysNone) {
  const ToolRun run = runTool("search \"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1\" 3");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(lastLine(run.output), "bestmove none score 0 nodes 0");
}

TEST(SearchCommand, RefusesBadArguments) {
  for (const char* arguments : {"search", "search startpos", "search startpos 0", "search startpos 60",
                                "search startpos 3x", "search \"8/8/8/8 w - - 0 1\" 3", "search startpos 3 4",
                                "bench 8"}) {
    EXPECT_EQ(runTool(arguments).status, 2) << arguments;
  }
}

}  // namespace
