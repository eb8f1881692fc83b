// tarzo-tool spsa: one line a search parameter in OpenBench's SPSA input form, read back as the table holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "modern/searchparams.h"
#include "transcript_util.h"

namespace {

TEST(SpsaTool, ListsEveryParameterAsOpenBenchReadsIt) {
  const ToolRun run = runTool("spsa");
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> lines = outputLines(run.out);
  ASSERT_EQ(static_cast<int>(lines.size()), SearchParamCount) << run.out;
  // NAME, int, DEFAULT, MIN, MAX, C_END, R_END
  const std::regex form(R"(([A-Za-z0-9]+), int, (-?\d+), (-?\d+), (-?\d+), ([0-9.]+), ([0-9.]+))");
  for (int i = 0; i < SearchParamCount; ++i) {
    const SearchParamRow& row = SearchParamRows[i];
    SCOPED_TRACE(lines[i]);
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(lines[i], fields, form));
    EXPECT_EQ(fields[1], row.name);
    EXPECT_EQ(std::stoi(fields[2]), row.defaultValue);
    EXPECT_EQ(std::stoi(fields[3]), row.minimum);
    EXPECT_EQ(std::stoi(fields[4]), row.maximum);
    EXPECT_DOUBLE_EQ(std::strtod(fields[5].str().c_str(), nullptr), row.step);
    EXPECT_DOUBLE_EQ(std::strtod(fields[6].str().c_str(), nullptr), SpsaRateEnd);
  }
}

TEST(SpsaTool, RefusesArgumentsWithTheUsage) {
  const ToolRun run = runTool("spsa LmrBase", true);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("tarzo-tool: spsa takes no arguments"), std::string::npos) << run.out;
}

}  // namespace
