// Sound state under every input, end to end: take-back, draw claims, stored mates, underpromotion, book builds, bounded reads.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "transcript_util.h"

namespace {

// Runs the engine binary on scripted sessions and checks what it printed and which board it ended
// with. Most tests hand a whole session to runTarzo, then compare the picture that quitPicture
// takes from the journal with one built by placementPicture and pictureAfterMove, so wrong state
// shows even when the replies look right. The stored-mate test drives a live process instead,
// because it has to let an analysis run before it goes on. The book tests share a fixture that
// builds a fresh book in a directory of its own for each test.
const std::string InitialPlacement = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Applies the moves from left to right, each to the picture the one before it left, so they must
// be listed in playing order. An empty list gives the plain placement.
std::string withMoves(const std::string& placement, std::initializer_list<const char*> moves) {
  std::string picture = placementPicture(placement);
  for (const char* move : moves) picture = pictureAfterMove(picture, move);
  return picture;
}

// The first whole line of the output that starts with "move ", without its newline; "" when none has ended.
std::string firstMoveLine(const std::string& out) {
  // The added newline lets a move line at the very start of the output match the same search as a
  // later one. For "move e2e4\n" the match is at 0 and the closing newline at 10, so the 9
  // characters from 1 on are returned.
  const std::string text = "\n" + out;
  const std::size_t at = text.find("\nmove ");
  // Searching from at + 1 skips the newline that opened the match. A line still being received has
  // no closing newline, so it counts as absent and no half-read move is returned.
  const std::size_t end = at == std::string::npos ? at : text.find('\n', at + 1);
  return end == std::string::npos ? "" : text.substr(at + 1, end - at - 1);
}

// The move of the engine's first move line.
std::string engineMove(const std::string& out) {
  const std::string line = firstMoveLine(out);
  // The prefix "move " is 5 characters long, and a line that is not empty is known to start with
  // it.
  return line.empty() ? "" : line.substr(5);
}

// Reads the output until a whole move line has come and answers it, or "" at the deadline.
std::string awaitMoveLine(EngineProcess& engine, int timeoutMs) {
  // One deadline covers the whole wait, so output that keeps coming without a move line does not
  // extend it.
  const long long deadline = transcript_detail::nowMs() + timeoutMs;
  // The reading happens in the condition, so the body stays empty. The search covers everything
  // seen since the engine started: a move line from earlier in the session would be returned at
  // once, so use this only for the first one.
  while (firstMoveLine(engine.seen).empty() && transcript_detail::readMore(engine, deadline)) {
  }
  return firstMoveLine(engine.seen);
}

TEST(TakeBack, UndoAfterASideSwitchTakesBackTheMoveOfItsMover) {
  // e2e4 is White's move whatever "white" said since; White is to move again, and the engine plays for
  // it when asked (undo in force mode never makes it move by itself).
  const RunResult r = runTarzo(XboardHandshake + "new\nforce\ne2e4\nwhite\nsd 3\nundo\ngo\nforce\nquit\n");
  ASSERT_FALSE(r.timedOut);
  const std::string move = engineMove(r.out);
  ASSERT_EQ(move.size(), 4u) << r.out;
  // The second character is the rank the move starts from, and from the starting position White's
  // men leave rank 1 or 2.
  EXPECT_TRUE(move[1] == '1' || move[1] == '2') << move;
  // The expected board is the starting position plus the engine's move alone, so an e2e4 left on
  // the board would fail here.
  EXPECT_EQ(quitPicture(r.journal), pictureAfterMove(placementPicture(InitialPlacement), move)) << r.journal;
}

TEST(TakeBack, RemoveAfterASideSwitchRestoresTheStartingPosition) {
  // "white" lets White move twice running, so the two moves that "remove" takes back are both
  // White's. The second e2e4 is accepted only if the pawn is on e2 again and White is to move.
  const RunResult r = runTarzo(XboardHandshake + "new\nforce\ne2e4\nwhite\nd2d4\nremove\ne2e4\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_FALSE(contains(r.out, "Illegal")) << r.out;
  EXPECT_EQ(quitPicture(r.journal), withMoves(InitialPlacement, {"e2e4"})) << r.journal;
}

TEST(TakeBack, RemoveForgetsTheDoubleStepOfTheMovesTakenBack) {
  // After the remove, f7f5 is gone: e5f6 is no capture en passant.
  const RunResult r = runTarzo(XboardHandshake + "new\nforce\ne2e4\na7a6\ne4e5\na6a5\nh2h3\nf7f5\nremove\ne5f6\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // With h2h3 and f7f5 taken back, White is to move and f6 is empty, so only a leftover record of
  // the double step could let e5f6 through.
  EXPECT_TRUE(contains(r.out, "\nIllegal move: e5f6\n")) << r.out;
  EXPECT_EQ(quitPicture(r.journal), withMoves(InitialPlacement, {"e2e4", "a7a6", "e4e5", "a6a5"})) << r.journal;
}

TEST(TakeBack, EngineNeverTakesEnPassantAfterAPawnThatWasTakenBack) {
  // d2d4 is removed with the move before it; Black's c4 pawn has nothing to take on d3.
  const RunResult r = runTarzo(XboardHandshake +
                               "new\nforce\na2a4\nb7b5\nc2c4\nb5c4\nb1c3\nd7d5\nd2d4\nremove\nc4d3\nsd 4\ngo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // The stale capture is tried twice: typed in here, and then left open to the engine's own
  // search, whose choice is checked below.
  EXPECT_TRUE(contains(r.out, "\nIllegal move: c4d3\n")) << r.out;
  const std::string move = engineMove(r.out);
  ASSERT_EQ(move.size(), 4u) << r.out;
  EXPECT_NE(move, "c4d3");
  // The list stops at b1c3 because "remove" took back d7d5 as well as d2d4, which leaves Black to
  // move.
  const std::string beforeReply = withMoves(InitialPlacement, {"a2a4", "b7b5", "c2c4", "b5c4", "b1c3"});
  EXPECT_EQ(quitPicture(r.journal), pictureAfterMove(beforeReply, move)) << r.journal;
}

TEST(TakeBack, RemoveRestoresTheFiftyMoveCountOfEachMove) {
  // From 96 half-moves: after the remove the count is 96 again, so the claim comes at the fourth move after it.
  const std::string start = XboardHandshake + "setboard 4k1n1/8/8/8/8/8/8/4K1N1 w - - 96 80\nforce\ng1f3\ng8f6\nremove\n";
  // Three moves from 96 reach 99, one short of the claim. Had the count stayed at 98 after the
  // remove, it would pass 100 here and the claim would come too early.
  const RunResult early = runTarzo(start + "g1f3\ng8f6\nf3g1\nquit\n");
  ASSERT_FALSE(early.timedOut);
  EXPECT_FALSE(contains(early.out, "1/2-1/2")) << early.out;
  // The fourth move reaches 100. This run catches the opposite mistake, a count set too low by the
  // remove.
  const RunResult claimed = runTarzo(start + "g1f3\ng8f6\nf3g1\nf6g8\nquit\n");
  EXPECT_TRUE(contains(claimed.out, "\nf6g8\n1/2-1/2 {Fifty-move rule}\n")) << claimed.out;
}

TEST(DrawClaim, SameMenWithTheOtherSideToMoveAreNoRepetition) {
  // The rook goes home by way of a3 and so loses a move. After a3a1 the men stand as set up for
  // the third time, but with Black to move; after the last a1a2 rook a2 and king d8 also stand for
  // the third time, the first two with White to move.
  const RunResult r = runTarzo(XboardHandshake + "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\nforce\n"
                               "a1a2\ne8d8\na2a1\nd8e8\na1a2\ne8d8\na2a3\nd8e8\na3a1\ne8d8\na1a2\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "\na1a2\n\n\n")) << r.out;  // the last move echoed, and no claim after it
  EXPECT_FALSE(contains(r.out, "1/2-1/2")) << r.out;
}

TEST(DrawClaim, ThirdOccurrenceOfThePositionSetUpIsClaimed) {
  // The position occurs when set up, after the fourth move and after the eighth. The claim
  // therefore depends on the set-up position being counted as the first occurrence.
  const RunResult r = runTarzo(XboardHandshake + "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\nforce\n"
                               "a1a2\ne8d8\na2a1\nd8e8\na1a2\ne8d8\na2a1\nd8e8\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "\nd8e8\n1/2-1/2 {Draw by repetition}\n")) << r.out;
  EXPECT_EQ(countOf(r.out, "1/2-1/2"), 1) << r.out;
}

TEST(StoredMate, MateFoundByAnAnalysisIsPlayedWithTheMatingMove) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  EngineProcess engine;
  ASSERT_TRUE(startEngine(engine, {}, dir));
  for (const char* line : {"xboard", "protover 2", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "analyze"}) {
    sendLine(engine, line);
  }
  // Waiting for this line makes sure the analysis is running before the two seconds below begin.
  ASSERT_TRUE(waitForOutput(engine, "stat01:", 10000)) << engine.seen;
  usleep(2000000);  // the analysis fills the table with mates of every length
  for (const char* line : {"exit", "sd 6", "go"}) sendLine(engine, line);
  // a1a8 mates at once on the back rank. Longer mates are in the table too, so a stored mate score
  // alone is not enough: the move played must be the one that mates now.
  EXPECT_EQ(awaitMoveLine(engine, 20000), "move a1a8") << engine.seen;
  sendLine(engine, "quit");
  EXPECT_EQ(stopEngine(engine), 0);
  removeDir(dir);
}

TEST(Promotion, OpponentsPromotionGetsThePieceItsLetterNames) {
  const std::string setUp = XboardHandshake + "setboard 8/4P3/8/8/8/8/k7/4K3 w - - 0 1\nforce\n";
  struct Case {
    const char* word;
    const char* placement;  // after the move; nullptr when it is refused
  };
  // A bare e7e8 makes a queen. The refused words cover a king, an unknown letter, two letters, and
  // a letter added to the otherwise legal king move e1e2.
  const Case cases[] = {
      {"e7e8n", "4N3/8/8/8/8/8/k7/4K3"}, {"e7e8b", "4B3/8/8/8/8/8/k7/4K3"}, {"e7e8r", "4R3/8/8/8/8/8/k7/4K3"},
      {"e7e8q", "4Q3/8/8/8/8/8/k7/4K3"}, {"e7e8", "4Q3/8/8/8/8/8/k7/4K3"},   {"e7e8k", nullptr},
      {"e7e8x", nullptr},                {"e7e8nq", nullptr},                 {"e1e2n", nullptr},
  };
  for (const Case& c : cases) {
    const RunResult r = runTarzo(setUp + c.word + "\nquit\n");
    ASSERT_FALSE(r.timedOut);
    const std::string word = c.word;
    if (c.placement != nullptr) {
      EXPECT_TRUE(contains(r.out, "\n" + word + "\n")) << r.out;  // echoed as given
      EXPECT_EQ(quitPicture(r.journal), placementPicture(c.placement)) << word;
    } else {
      EXPECT_TRUE(contains(r.out, "\nIllegal move: " + word + "\n")) << r.out;
      EXPECT_EQ(quitPicture(r.journal), placementPicture("8/4P3/8/8/8/8/k7/4K3")) << word;
    }
  }
}

TEST(Promotion, TakeBackOfAnUnderpromotionPutsThePawnBack) {
  // "remove" takes back a2b2 and the promotion. The new e7e8r needs a pawn on e7; a knight put
  // back there could not go to e8.
  const RunResult r =
      runTarzo(XboardHandshake + "setboard 8/4P3/8/8/8/8/k7/4K3 w - - 0 1\nforce\ne7e8n\na2b2\nremove\ne7e8r\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_FALSE(contains(r.out, "Illegal")) << r.out;
  EXPECT_EQ(quitPicture(r.journal), placementPicture("4R3/8/8/8/8/8/k7/4K3")) << r.journal;
}

TEST(Promotion, EnginesOwnPromotionKeepsTheFourCharacterText) {
  const RunResult r = runTarzo(XboardHandshake + "setboard 8/4P3/8/8/8/8/k7/4K3 w - - 0 1\nsd 3\ngo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // The engine names no piece when it queens, in line with the bare e7e8 that is read as a queen
  // when the opponent sends it.
  EXPECT_EQ(firstMoveLine(r.out), "move e7e8") << r.out;
  EXPECT_EQ(quitPicture(r.journal), placementPicture("4Q3/8/8/8/8/8/k7/4K3")) << r.journal;
}

TEST(SetUp, PawnOnTheFirstOrLastRankIsRefusedByEveryWayOfSettingUp) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // engine starts. The engine finds it by its bare name because it runs in this directory.
  std::ofstream(dir + "/pawn.txt") << "P3k3/8/8/8/8/8/8/4K3 w\n";
  const RunResult r = runTarzo(XboardHandshake +
                                   "new\nforce\nedit\n#\nKe1\nPa8\nc\nKe8\n.\n"
                                   "loadpos\npawn.txt\n"
                                   "setboard 4k3/8/8/8/8/8/8/p3K3 b - - 0 1\nquit\n",
                               {}, dir);
  // The result already holds the output and the journal, so the directory can go before the first
  // assertion that might leave the test early.
  removeDir(dir);
  ASSERT_FALSE(r.timedOut);
  // Only two, since "loadpos" reports its refusal in its own words, checked next.
  EXPECT_EQ(countOf(r.out, "\ntellusererror Illegal position\n"), 2) << "the edit and setboard refused\n" << r.out;
  EXPECT_TRUE(contains(r.out, "Entrez le nom de fichier: Chargement pas reussi.")) << r.out;
  EXPECT_EQ(quitPicture(r.journal), placementPicture(InitialPlacement)) << r.journal;
  EXPECT_TRUE(contains(r.journal, "Position refusee: a pawn stands on the first or last rank")) << r.journal;
}

TEST(BoundedReads, PositionFileThatNeverEndsOrIsNoFileIsRefusedAtOnce) {
  // A pipe that nothing writes to: opening it to read would wait for a writer for good.
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  const std::string pipeName = dir + "/position.fifo";
  ASSERT_EQ(mkfifo(pipeName.c_str(), 0600), 0);
  for (const std::string& name : {std::string("/dev/zero"), std::string("/"), pipeName}) {
    SCOPED_TRACE(name);
    // The time limit turns a read that never ends into a failed assertion instead of a test run
    // that hangs.
    const RunResult r = runTarzo(XboardHandshake + "new\nloadpos\n" + name + "\nquit\n", {}, "", 10000);
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, "Entrez le nom de fichier: Chargement pas reussi.")) << r.out;
    EXPECT_TRUE(contains(r.journal, "Position file cannot be read: " + name + " is not a regular file\n")) << r.journal;
    EXPECT_EQ(quitPicture(r.journal), placementPicture(InitialPlacement)) << r.journal;
  }
  removeDir(dir);
}

// A working directory with a book built by the engine from one starting line, 1. e4 e5.
class BookDirectory : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so each test can rely on a working book
  // and on the two saved copies of its files.
  void SetUp() override {
    dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/start.txt") << "[Starting book]\n1. e4 e5\n";
    const RunResult built = runTarzo("createbookstart start.txt\nquit\n", {}, dir);
    ASSERT_EQ(built.exitStatus, 0);
    bookBytes = transcript_detail::readFile(dir + "/book.bin");
    keyBytes = transcript_detail::readFile(dir + "/bookc.bin");
    // A record takes 16 bytes, so the two half-moves e4 and e5 give 32.
    ASSERT_EQ(bookBytes.size(), 32u);
    ASSERT_EQ(keyBytes.size(), 6144u);
  }
  void TearDown() override { removeDir(dir); }

  // Whether the engine, started afresh here, answers "new" and "go" from its book.
  RunResult playFirstMove(const std::string& before = "") {
    // Each call is a new process that has only the files in dir to go by, not a book held in
    // memory. The depth of 2 keeps the search short when no book answers.
    return runTarzo(XboardHandshake + before + "new\nsd 2\ngo\nquit\n", {}, dir);
  }
  // The book line has to stand directly before the move, so an e2e4 found by searching does not
  // count.
  static bool fromBook(const RunResult& r) { return contains(r.out, "0 0 0 0 (Book)\nmove e2e4\n"); }

  std::string dir, bookBytes, keyBytes;
};

TEST_F(BookDirectory, BuildDuringAGameKeepsTheGameAndItsSideToMove) {
  // This source has three half-moves and so ends with Black to move, which would show if the build
  // left its own side to move behind.
  std::ofstream(dir + "/queens.txt") << "1. d4 d5 2. c4\n";
  const RunResult r = runTarzo(XboardHandshake + "new\nforce\ne2e4\ne7e5\ncreatebookstart queens.txt\nsd 3\ngo\nquit\n", {}, dir);
  ASSERT_FALSE(r.timedOut);
  const std::string move = engineMove(r.out);
  ASSERT_EQ(move.size(), 4u) << r.out;
  // Ranks 1 and 2 are enough here too: White's pawn on e4 is blocked by the one on e5 and has
  // nothing to capture.
  EXPECT_TRUE(move[1] == '1' || move[1] == '2') << "White is to move: " << move;
  EXPECT_EQ(quitPicture(r.journal), pictureAfterMove(withMoves(InitialPlacement, {"e2e4", "e7e5"}), move)) << r.journal;
}

TEST_F(BookDirectory, FailedBuildsKeepBothFilesAndTheBookInUse) {
  std::ofstream(dir + "/empty.txt") << "";
  std::ofstream(dir + "/comments.txt") << "{no move here}\n";
  const RunResult r = runTarzo(XboardHandshake +
                                   "createbookstart .\ncreatebookstart empty.txt\ncreatebookstart comments.txt\n"
                                   "createbookstart missing.txt\ncreatebookstart /dev/zero\n"
                                   "new\nsd 2\ngo\nquit\n",
                               {}, dir, 20000);
  ASSERT_FALSE(r.timedOut);
  // The whole error text is compared, so each failed build must report exactly one line, in the
  // order of the commands.
  EXPECT_EQ(r.err,
            "Cannot read book source: .\n"
            "No move in book source: empty.txt\n"
            "No move in book source: comments.txt\n"
            "Cannot open book source: missing.txt\n"
            "Book source line 1 is longer than 4095 characters: /dev/zero\n");
  // Three things must survive the failures: the book in memory, the bytes of both files, and a
  // fresh start from those files.
  EXPECT_TRUE(fromBook(r)) << r.out;
  EXPECT_EQ(transcript_detail::readFile(dir + "/book.bin"), bookBytes);
  EXPECT_EQ(transcript_detail::readFile(dir + "/bookc.bin"), keyBytes);
  EXPECT_TRUE(fromBook(playFirstMove()));
}

// Its records kept at its start, the book grown (sparse) past the limit: 40 GB once read as no record,
// 64 GB and 16,000 bytes as 1,000 records, the book's among them.
TEST_F(BookDirectory, BookLargerThanTheLimitIsReportedAndTheEngineStartsWithoutIt) {
  // Shows that the book answers before it is changed, so that its absence later can only come from
  // the change.
  ASSERT_TRUE(fromBook(playFirstMove()));
  // At 16 bytes a record, 40 GB is 2,684,354,560 records, more than a signed 32-bit count holds.
  // 64 GB is exactly 2^32 records, which wraps to 0 in 32 bits, and the extra 16,000 bytes leave
  // 1,000.
  for (const long long size : {40LL << 30, (64LL << 30) + 16000}) {
    SCOPED_TRACE(size);
    // Growing a file this way keeps its first 32 bytes and adds a hole that reads as zeros, so the
    // real records stay in front. The second size simply extends the first.
    ASSERT_EQ(truncate((dir + "/book.bin").c_str(), size), 0);
    const RunResult r = playFirstMove();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "Could not open book file: book.bin is larger than 1 GB (1073741824 bytes).\n");
    EXPECT_FALSE(fromBook(r)) << r.out;
    EXPECT_FALSE(engineMove(r.out).empty()) << r.out;
  }
}

TEST_F(BookDirectory, DoubtfulKeyFileIsReportedAndTheEngineStartsWithoutTheBook) {
  ASSERT_TRUE(fromBook(playFirstMove()));
  struct Case {
    const char* what;
    std::string bytes;  // empty with directory set: a directory in the file's place
    bool directory;
    std::string reason;
  };
  // The zero-filled file has the right length, so only a check of the contents can refuse it.
  const Case cases[] = {
      {"truncated", keyBytes.substr(0, 6000), false, "holds 6000 bytes, not 6144"},
      {"empty", "", false, "holds 0 bytes, not 6144"},
      {"all zeros", std::string(6144, '\0'), false, "holds a zero or repeated key"},
      {"a directory", "", true, "cannot be read"},
  };
  for (const Case& c : cases) {
    // The file from the set-up or the previous case has to go first, as a directory cannot be
    // created under a name that a file holds.
    std::filesystem::remove_all(dir + "/bookc.bin");
    if (c.directory) {
      std::filesystem::create_directory(dir + "/bookc.bin");
    } else {
      std::ofstream(dir + "/bookc.bin", std::ios::binary) << c.bytes;
    }
    // The journal is appended to from run to run. Without this, the check that the message opens
    // the journal would meet the text of an earlier run.
    std::filesystem::remove(dir + "/Tarzo.log");
    const RunResult r = playFirstMove();
    ASSERT_FALSE(r.timedOut) << c.what;
    EXPECT_EQ(r.exitStatus, 0) << c.what;
    const std::string message = "Key file bookc.bin " + c.reason + ": starting without the book\n";
    EXPECT_EQ(r.err, message) << c.what;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.journal.rfind(message, 0), 0u) << c.what << "\n" << r.journal;
    EXPECT_EQ(r.out.rfind("Tarzo v2.1.1\n", 0), 0u) << c.what << "\n" << r.out;
    EXPECT_FALSE(fromBook(r)) << c.what << "\n" << r.out;
    // Losing the book must not cost the engine its game: it still has to find a move by searching.
    EXPECT_FALSE(engineMove(r.out).empty()) << c.what << "\n" << r.out;
  }
}

}  // namespace
