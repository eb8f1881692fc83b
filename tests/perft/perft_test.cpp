// Perft suite: leaf counts of every data position against the queen-only counts, and the tool's perft subcommand.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "moves/moves_fixture.h"
#include "transcript_util.h"

namespace {

// Sanitized builds run about ten times slower: they stop at smaller counts unless told otherwise.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t DefaultNodeLimit = 1000000;
#else
constexpr std::uint64_t DefaultNodeLimit = 0;  // no limit
#endif

std::uint64_t nodeLimit() {
  const char* text = std::getenv("TARZO_PERFT_MAX_NODES");
  return text ? std::strtoull(text, nullptr, 10) : DefaultNodeLimit;
}

TEST(PerftTest, EveryDataPositionMatchesItsCountsAtEveryListedDepth) {
  const auto cases = moves_test::readPerftCases();
  ASSERT_EQ(cases.size(), 28u);
  const std::uint64_t limit = nodeLimit();
  for (const moves_test::PerftCase& c : cases) {
    ASSERT_FALSE(c.counts.empty()) << c.fen;
    for (std::size_t depth = 1; depth <= c.counts.size(); depth++) {
      const std::uint64_t expected = c.counts[depth - 1];
      if (limit != 0 && expected > limit) break;
      const std::uint8_t side = moves_test::setFen(c.fen);
      EXPECT_EQ(countLeafNodes(thePosition, 1, static_cast<int>(depth), side), expected) << c.fen << " depth " << depth;
      const char* why = nullptr;
      EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << c.fen << ": " << why;
      EXPECT_EQ(thePosition.moveCount, 0) << c.fen;
    }
  }
  resetPosition(thePosition);
  setupPosition(thePosition);
}

TEST(PerftToolTest, CountsAndTimesTheTree) {
  const ToolRun run = runTool("perft startpos 3");
  EXPECT_EQ(run.status, 0);
  const std::string last = lastLine(run.out);
  unsigned long long nodes = 0, ms = 0, nps = 0;
  ASSERT_EQ(std::sscanf(last.c_str(), "nodes %llu time %llu ms nps %llu", &nodes, &ms, &nps), 3) << last;
  EXPECT_EQ(nodes, 8902u);

  const ToolRun kiwi = runTool("perft \"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\" 2");
  EXPECT_EQ(kiwi.status, 0);
  EXPECT_EQ(lastLine(kiwi.out).rfind("nodes 2039 time ", 0), 0u) << kiwi.out;
}

TEST(PerftToolTest, DivideListsEachRootMoveBeforeTheTotal) {
  const ToolRun run = runTool("perft \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\" 2 --divide");
  EXPECT_EQ(run.status, 0);
  // Pushes (double first), then king steps in scan order; each has five Black replies.
  EXPECT_NE(run.out.find("e2e4: 5\ne2e3: 5\ne1f1: 5\ne1d1: 5\ne1f2: 5\ne1d2: 5\nnodes 30 time "), std::string::npos)
      << run.out;
}

TEST(PerftToolTest, BadArgumentsExitWithStatusTwo) {
  const char* const bad[] = {
      "perft",
      "perft startpos",
      "perft startpos 0",
      "perft startpos x",
      "perft startpos 3x",
      "perft startpos 99",
      "perft startpos 2 --sideways",
      "perft startpos 2 --divide extra",
      "perft \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0\" 2",  // move number 0
      "perft \"not a fen\" 2",
  };
  for (const char* arguments : bad) {
    const ToolRun run = runTool(arguments, true);
    EXPECT_EQ(run.status, 2) << arguments << "\n" << run.out;
    EXPECT_NE(run.out.find("usage: tarzo-tool"), std::string::npos) << arguments;
  }
}

}  // namespace
