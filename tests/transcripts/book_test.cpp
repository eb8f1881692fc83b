// The default opening book end to end: built by the engine from the repository's opening text, then played from in xboard mode.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "transcript_util.h"

namespace {

const std::string OpeningText = std::string(TARZO_SOURCE_DIR) + "/data/openings.txt";

long fileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<long>(in.tellg()) : -1;
}

// A working directory holding the default book, built through the engine's own command.
class DefaultBook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    build = runTarzo("createbookstart " + OpeningText + "\nquit\n", {}, dir, 120000);
  }
  static void TearDownTestSuite() { removeDir(dir); }

  // The output from `from` up to the end of the next move line (the line may arrive in pieces).
  static bool nextMoveBlock(EngineProcess& engine, std::size_t& from, std::string& block) {
    const long long deadline = transcript_detail::nowMs() + 20000;
    for (;;) {
      const std::size_t at = engine.seen.find("move ", from);
      const std::size_t end = at == std::string::npos ? at : engine.seen.find('\n', at);
      if (end != std::string::npos) {
        block = engine.seen.substr(from, end + 1 - from);
        from = end + 1;
        return true;
      }
      if (!transcript_detail::readMore(engine, deadline)) return false;
    }
  }

  // Lets the engine play White's first two moves, answering its first with a book reply; answers
  // the engine's moves and whether each came from the book.
  static std::vector<std::string> firstMoves(std::vector<bool>& fromBook) {
    const std::map<std::string, std::string> replies = {
        {"e2e4", "e7e5"}, {"d2d4", "d7d5"}, {"c2c4", "e7e5"}, {"g1f3", "d7d5"}};
    EngineProcess engine;
    EXPECT_TRUE(startEngine(engine, {}, dir));
    for (const char* line : {"xboard", "new", "go"}) sendLine(engine, line);
    std::vector<std::string> moves;
    std::size_t from = 0;
    std::string block;
    for (int i = 0; i < 2 && nextMoveBlock(engine, from, block); ++i) {
      const std::size_t at = block.rfind("move ");
      moves.push_back(block.substr(at + 5, block.size() - at - 6));
      fromBook.push_back(block.find("0 0 0 0 (Book)\nmove ") != std::string::npos);
      const auto reply = replies.find(moves.back());
      if (i == 0 && reply != replies.end()) sendLine(engine, reply->second);
    }
    sendLine(engine, "quit");
    EXPECT_EQ(stopEngine(engine), 0);
    return moves;
  }

  static std::string dir;
  static RunResult build;
};

std::string DefaultBook::dir;
RunResult DefaultBook::build;

TEST_F(DefaultBook, BuildsBothFilesWithoutIllegalMoves) {
  ASSERT_FALSE(build.timedOut);
  EXPECT_EQ(build.exitStatus, 0);
  // Only the start-up note of the fresh directory: no source line was refused.
  EXPECT_EQ(build.err, "Could not open book file.\n");
  EXPECT_NE(build.out.find("Allocating memory...\n."), std::string::npos);
  EXPECT_EQ(fileSize(dir + "/bookc.bin"), 6144);
  const long bookSize = fileSize(dir + "/book.bin");
  EXPECT_GT(bookSize, 1000 * 16);  // every position of 3,807 lines, transpositions merged
  EXPECT_EQ(bookSize % 16, 0);
}

TEST_F(DefaultBook, EngineAnswersItsFirstMovesFromTheBookAndRepeatsThemInANewProcess) {
  std::vector<bool> fromBook;
  const std::vector<std::string> moves = firstMoves(fromBook);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(fromBook, (std::vector<bool>{true, true})) << moves[0] << " " << moves[1];

  std::vector<bool> againFromBook;
  EXPECT_EQ(firstMoves(againFromBook), moves);
}

TEST_F(DefaultBook, RemoveTakesBackTheEnginesDoubleStepWithItsCaptureEnPassant) {
  // Book replies b7b5, b5c4 and d7d5; then the engine plays d2d4 for White, which "remove" takes back
  // with d7d5. Black's c4 pawn then has nothing to take on d3.
  const RunResult r = runTarzo("xboard\nprotover 2\nnew\nsd 3\na2a4\nc2c4\nb1c3\ngo\nremove\ngo\nquit\n", {}, dir);
  ASSERT_FALSE(r.timedOut);
  std::vector<std::string> moves;
  for (std::size_t at = r.out.find("\nmove "); at != std::string::npos; at = r.out.find("\nmove ", at + 1)) {
    moves.push_back(r.out.substr(at + 6, 4));
  }
  ASSERT_EQ(moves.size(), 5u) << r.out;
  EXPECT_EQ(std::vector<std::string>(moves.begin(), moves.begin() + 4),
            (std::vector<std::string>{"b7b5", "b5c4", "d7d5", "d2d4"}));
  EXPECT_NE(moves[4], "c4d3");
  // The last reply is on the board of the position before d7d5, nothing else.
  const std::string before = placementPicture("rnbqkbnr/p1pppppp/8/8/P1p5/2N5/1P1PPPPP/R1BQKBNR");
  EXPECT_EQ(quitPicture(r.journal), pictureAfterMove(before, moves[4])) << r.journal;
}

TEST_F(DefaultBook, StartUpWithTheBookPrintsNoBookMessage) {
  const RunResult r = runTarzo("quit\n", {}, dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exitStatus, 0);
}

}  // namespace
