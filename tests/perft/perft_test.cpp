// Perft suite: leaf counts of every data position against the queen-only counts, and the tool's perft subcommand.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "makeunmake/makeunmake.h"
#include "moves/moves_fixture.h"
#include "transcript_util.h"

namespace {

TEST(PerftTest, EveryDataPositionMatchesItsCountsAtEveryListedDepth) {
  const auto cases = moves_test::readPerftCases();
  ASSERT_EQ(cases.size(), 28u);
  const std::uint64_t limit = moves_test::perftNodeLimit();
  for (const moves_test::PerftCase& c : cases) {
    ASSERT_FALSE(c.counts.empty()) << c.fen;
    for (std::size_t depth = 1; depth <= c.counts.size(); depth++) {
      const std::uint64_t expected = c.counts[depth - 1];
      if (limit != 0 && expected > limit) break;
      for (const LeafCount how : {LeafCount::Bulk, LeafCount::MakeEach}) {
        const char* const way = how == LeafCount::Bulk ? " (bulk)" : " (make each)";
        const std::uint8_t side = moves_test::setFen(c.fen);
        EXPECT_EQ(countLeafNodes(thePosition, RootPly, static_cast<int>(depth), side, how), expected)
            << c.fen << " depth " << depth << way;
        const char* why = nullptr;
        EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << c.fen << ": " << why;
        EXPECT_EQ(thePosition.moveCount, 0) << c.fen;
      }
    }
  }
  resetPosition(thePosition);
  setupPosition(thePosition);
}

// Where counting the last ply without making its moves could go wrong: men pinned on files, ranks and
// diagonals (moving along the pin, taking the pinner, or stuck), lines with two men between, kings
// stepping beside enemy men, checks, for both sides. Making every leaf is the reference.
TEST(PerftTest, BulkCountingAgreesWithMakingEveryLeaf) {
  const char* const fens[] = {
      "4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1",       // rook pinned on a file, may take the pinner
      "6k1/8/8/8/3q4/8/1B6/K7 w - - 0 1",        // bishop pinned on a diagonal by a queen
      "6k1/8/8/8/3q4/8/1R6/K7 w - - 0 1",        // rook pinned on a diagonal: no move
      "k7/8/8/8/8/8/r1N1K3/8 w - - 0 1",         // knight pinned on a rank
      "7k/8/8/8/8/2b5/3P4/4K3 w - - 0 1",        // pawn pinned on a diagonal takes the pinner
      "4r2k/8/8/8/8/8/4P3/4K3 w - - 0 1",        // pawn pinned on its file still pushes
      "4r2k/8/8/8/4N3/8/4P3/4K3 w - - 0 1",      // two own men between: neither pinned
      "4r2k/8/8/8/4b3/8/4P3/4K3 w - - 0 1",      // an enemy man between: no pin
      "4k3/4r3/8/8/8/8/8/4R1K1 b - - 0 1",       // Black's rook pinned on a file
      "8/8/3k4/8/8/5Q2/8/4K3 b - - 0 1",         // Black king beside a queen's lines
      "8/8/2k5/8/3Pp3/8/8/4K2B b - d3 0 1",      // a pawn pinned on a diagonal, en passant too
      "r3k2r/8/8/8/8/8/8/R3K1qR w KQkq - 0 1",   // in check, castling rights kept
      "3qk3/8/8/8/8/8/3PPP2/3QKB2 w - - 0 1",    // crowded king, sliders behind
  };
  for (const char* fen : fens) {
    for (int depth = 1; depth <= 4; depth++) {
      std::uint8_t side = moves_test::setFen(fen);
      const std::uint64_t made = countLeafNodes(thePosition, RootPly, depth, side, LeafCount::MakeEach);
      side = moves_test::setFen(fen);
      EXPECT_EQ(countLeafNodes(thePosition, RootPly, depth, side, LeafCount::Bulk), made) << fen << " depth " << depth;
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
  // Either way of counting the leaves, and the options in either order.
  for (const char* options : {"--divide", "--divide --make-leaves", "--make-leaves --divide"}) {
    const ToolRun run = runTool(std::string("perft \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\" 2 ") + options);
    EXPECT_EQ(run.status, 0) << options;
    // Pushes (double first), then king steps in scan order; each has five Black replies.
    EXPECT_NE(run.out.find("e2e4: 5\ne2e3: 5\ne1f1: 5\ne1d1: 5\ne1f2: 5\ne1d2: 5\nnodes 30 time "), std::string::npos)
        << options << "\n" << run.out;
  }
}

// Castling by the king's squares in standard chess; with --chess960 KQ name the outermost rooks and the
// king takes them. File letters set up Chess960 without the flag.
TEST(PerftToolTest, Chess960CastlingIsListedAsTheKingTakingItsRook) {
  struct Case {
    const char* arguments;
    const char* castlings;
  };
  const Case cases[] = {
      {"perft \"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1\" 1 --divide", "e1g1: 1\ne1c1: 1\n"},
      {"perft \"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1\" 1 --divide --chess960", "e1h1: 1\ne1a1: 1\n"},
      {"perft \"4k3/8/8/8/8/8/8/R3K2R w HA - 0 1\" 1 --chess960 --divide", "e1h1: 1\ne1a1: 1\n"},
      {"perft \"4k3/8/8/8/8/8/8/RK5R w HA - 0 1\" 1 --divide", "b1h1: 1\nb1a1: 1\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments;
    EXPECT_EQ(run.out.rfind(c.castlings, 0), 0u) << c.arguments << "\n" << run.out;
  }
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
      "perft startpos 2 --divide --divide",
      "perft startpos 2 --make-leaves --make-leaves",
      "perft startpos 2 --chess960 --chess960",
      "perft startpos 2 --divide --make-leaves extra",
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
