// tarzo-tool eval and see: the last output line carries the value; bad arguments give status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Runs the command-line tool as a child process through the shell and checks its exit status and
// the last line of its standard output. Each row of a table becomes one parameterised test, whose
// arguments go to a helper that returns both values. The test body then compares them with the
// row.
struct ToolRun {
  int status;
  std::string lastLine;
};

// Runs tarzo-tool with the given (already quoted) arguments; standard error is discarded.
ToolRun runTool(const std::string& arguments) {
  const std::string command = std::string(TARZO_TOOL_BINARY) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // The output is read to its end first; pclose then waits for the child and returns its wait
  // status.
  const int status = pclose(pipe);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  const std::size_t cut = output.rfind('\n');
  // A child ended by a signal has no exit code and gives -1. With the final newlines gone,
  // "note\neval 0" is cut at index 4 and leaves "eval 0"; a single line is returned whole.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, cut == std::string::npos ? output : output.substr(cut + 1)};
}

struct ToolCase {
  const char* name;
  const char* arguments;
  int status;
  const char* lastLine;  // nullptr: no result line may appear
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.arguments; }

// The single quotes keep a FEN's blanks within one shell argument. In SeeRecapturesCounted the
// exchange is counted to its end: knight 320, less pawn 100, plus queen 900, gives 1120.
const ToolCase ToolCases[] = {
    {"EvalStartpos", "eval startpos", 0, "eval 0"},
    {"EvalCastledItalian", "eval 'r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4'", 0, "eval 51"},
    // White's point of view even with Black to move.
    {"EvalBlackToMove", "eval 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1'", 0, "eval 48"},
    {"SeeRecapturesCounted", "see '3qk3/8/8/R2n4/4P3/8/8/4K3 w - - 0 1' e4d5", 0, "see 1120"},
    {"SeeForBlack", "see '4k3/8/8/3p4/q3N3/5P2/8/4K3 b - - 0 1' d5e4", 0, "see 320"},
    {"SeeQuietMove", "see startpos g1f3", 0, "see 0"},
    {"EvalWithoutPosition", "eval", 2, nullptr},
    {"EvalExtraArgument", "eval startpos e2e4", 2, nullptr},
    {"EvalBadFen", "eval 'rnbqkbnr/pppppppp/8/8 w'", 2, nullptr},
    {"SeeWithoutMove", "see startpos", 2, nullptr},
    {"SeeMoveOffBoard", "see startpos e2e9", 2, nullptr},
    {"SeeMoveTooShort", "see startpos e2", 2, nullptr},
    {"SeeMoveTooLong", "see startpos e2e4q", 2, nullptr},
    {"SeeFromEmptySquare", "see startpos e4e5", 2, nullptr},
    {"SeeOpponentsMan", "see startpos e7e5", 2, nullptr},
    {"SeeBadFen", "see 'not a fen' e2e4", 2, nullptr},
};

class ToolCommands : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolCommands, PrintValueOrRefuse) {
  const ToolCase& c = GetParam();
  const ToolRun run = runTool(c.arguments);
  EXPECT_EQ(run.status, c.status);
  // A null pointer must not reach the string comparison, so refusals take their own branch.
  if (c.lastLine) {
    EXPECT_EQ(run.lastLine, c.lastLine);
  } else {
    EXPECT_EQ(run.lastLine, "") << "a refused command prints nothing on standard output";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolCommands, ::testing::ValuesIn(ToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& param) { return std::string(param.param.name); });

}  // namespace
