// Whole sessions of the engine binary: console and protocol play, refusals, commands, and their journal lines.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "transcript_util.h"

namespace {

// Under thirty seconds on the clock the engine thinks for one centisecond.
const std::string FastClock = "time 100\n";

// Number of squares whose field differs from the initial picture.
int changedSquares(const std::string& picture) {
  // A picture of another length gives -1, a value that none of the expected counts can equal, so a
  // missing or cut picture fails the test.
  if (picture.size() != InitialPicture.size()) return -1;
  int n = 0;
  // Each square is a field of two characters, so a rank takes 17 with its newline: at i = 16 the
  // newline is stepped over and the next field starts at 17. The bound on i + 1 keeps a lone last
  // character from being taken for a field.
  for (std::size_t i = 0; i + 1 < picture.size(); i += 2) {
    if (picture[i] == '\n') ++i;  // each line ends after eight fields
    if (picture.compare(i, 2, InitialPicture, i, 2) != 0) ++n;
  }
  return n;
}

TEST(ConsoleGame, OpeningMoveGetsStatisticsAndAReply) {
  const RunResult r = runTarzo(FastClock + "e2e4\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // Group 2 is the first move of the variation and group 4 the move played; group 1 is that first
  // move with its trailing space. The pattern runs on to the next prompt, so statistics, reply and
  // prompt must follow each other with nothing between.
  const std::regex turn(
      "\n\nd: \\d+ s: +-?\\d+\\.\\d\\d nps: \\d+ c: (([a-h][1-8][a-h][1-8]) )([a-h][1-8][a-h][1-8] )*\n"
      "\nMy move: ([a-h][1-8][a-h][1-8])\n\nWhit : \nrc");
  // The added "rc" marks the end of the output, so the pattern matches only if nothing follows the
  // last prompt line. The string needs a name because the match results point into it and it must
  // outlive them.
  const std::string out = r.out + "rc";
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, turn)) << r.out;
  const std::string reply = m[4];
  EXPECT_EQ(m[2], reply) << "the variation begins with the move played";
  // The loop journals the word and the reply after the search's own lines.
  EXPECT_TRUE(contains(r.journal, "\nAnalyze Off\nTurn: White\ne2e4\n" + reply + "\n")) << r.journal;
  EXPECT_TRUE(contains(r.journal, "\n\nTransposition hits: ")) << r.journal;
  EXPECT_TRUE(contains(r.journal, "\nRefutation: ")) << r.journal;
  // The final picture shows both moves.
  const std::string picture = quitPicture(r.journal);
  // Ranks come from 8 down to 1, so offset 4 * 17 = 68 is the start of rank 4; its fifth field,
  // +1, is the White pawn on e4.
  EXPECT_EQ(picture.substr(4 * 17, 17), "+0+0+0+0+1+0+0+0\n") << picture;
  // Two squares change for e2e4 and two for the reply, since Black's first move can neither
  // capture nor castle.
  EXPECT_EQ(changedSquares(picture), 4) << picture;
}

TEST(ConsoleGame, IllegalMovesAreRefusedWithTheirReason) {
  const RunResult r = runTarzo(
      "e2e5\n"
      "Quit\n"
      // A White knight pinned on e2 by a Black rook on e7.
      "edit\n#\nKe1\nNe2\nc\nKe8\nRe7\n.\n"
      "e2f4\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // The eight empty prompts belong to the eight words from "edit" to the full stop. There is no
  // "quit", so the session stops at the end of the input, with a last prompt that has no newline
  // after it.
  EXPECT_EQ(r.out, Banner +
                       "Whit : Illegal move: e2e5\n"
                       "Whit : Illegal move: Quit\n"
                       "Whit : \nWhit : \nWhit : \nWhit : \nWhit : \nWhit : \nWhit : \nWhit : \n"
                       "Whit : Illegal move: e2f4\n"
                       "Whit : ");
  // rfind from position 0 can match only at the very start, so this is a prefix test: the reason
  // is the first line of the journal.
  EXPECT_TRUE(r.journal.rfind("Pas genere.\nAnalyze Off\nTurn: White\nIllegal move: e2e5\n", 0) == 0) << r.journal;
  EXPECT_TRUE(contains(r.journal, "\nTurn: White\nIllegal move: e2e5\nAnalyze Off\nTurn: White\nIllegal move: Quit\n"))
      << r.journal;
  // e2f4 is a proper knight move, but it opens the e-file between the rook and the king on e1. It
  // therefore gets another reason than e2e5, a move no pawn can make.
  EXPECT_TRUE(contains(r.journal, "\nMet en echec.\nAnalyze Off\nTurn: White\nIllegal move: e2f4\n")) << r.journal;
}

TEST(ConsoleGame, ForceModeEchoesMovesForBothSidesWithoutSearching) {
  const RunResult r = runTarzo("force\ne2e4\ne7e5\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, Banner +
                       "Whit : \n"
                       "Whit : e2e4\n\n"
                       "Blac : e7e5\n\n"
                       "Whit : \n");
  EXPECT_FALSE(contains(r.journal, "Transposition hits"));
  // Offset 51 and 34 characters cover ranks 5 and 4: a Black man has a negative number, a White
  // one a positive number.
  EXPECT_EQ(quitPicture(r.journal).substr(3 * 17, 34), "+0+0+0+0-1+0+0+0\n+0+0+0+0+1+0+0+0\n");
}

TEST(ConsoleGame, ForcedMatingMoveGetsTheResult) {
  const RunResult r = runTarzo("force\nf2f3\ne7e5\ng2g4\nd8h4\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // The result follows the echo of the mating move directly, and the prompt after it shows that
  // the session still reads words.
  EXPECT_TRUE(contains(r.out, "Blac : d8h4\n0-1 {Black mates}\nWhit : \n")) << r.out;
}

TEST(ConsoleGame, UndoAtTheStartIsRefusedAndStartsNoSearch) {
  const RunResult r = runTarzo("undo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, Banner + "Whit : Error (no move to undo): undo\nWhit : \n");
  // The command must open the journal: lines written by a search before it would break the match
  // at position 0.
  EXPECT_EQ(r.journal.rfind("Command: undo\nAnalyze Off\nTurn: White\nError (no move to undo): undo\n", 0), 0u)
      << r.journal;
  EXPECT_EQ(quitPicture(r.journal), InitialPicture);
}

TEST(ConsoleGame, UndoAfterTheReplyLetsTheEngineMoveAgain) {
  const RunResult r = runTarzo(FastClock + "e2e4\nundo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // One entered move gets two replies, the first after e2e4 and the second after "undo" has
  // removed the first. The statistics counted next show that each reply had a search of its own.
  EXPECT_EQ(countOf(r.out, "\nMy move: "), 2) << r.out;
  EXPECT_EQ(countOf(r.out, "\n\nd: "), 2) << r.out;
  const std::string picture = quitPicture(r.journal);
  EXPECT_EQ(picture.substr(4 * 17, 17), "+0+0+0+0+1+0+0+0\n") << picture;
  EXPECT_EQ(changedSquares(picture), 4) << "one White and one Black move on the board\n" << picture;
}

TEST(ConsoleGame, UndoInForceModeTakesBackAndNothingMoves) {
  // In force mode one "undo" takes back one half-move, so the turn goes from White back to Black
  // and e2e4 stays.
  const RunResult r = runTarzo(FastClock + "force\ne2e4\ne7e5\nundo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(countOf(r.out, "\nMy move: "), 0) << r.out;
  // e7e5 is taken back: Black is to move again.
  EXPECT_TRUE(contains(r.out, "Blac : e7e5\n\nWhit : \nBlac : \n")) << r.out;
}

TEST(ConsoleGame, UndoOutsideForceModeTakesBackTheReplyAndTheEngineMovesAgain) {
  const RunResult r = runTarzo(FastClock + "e2e4\nundo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(countOf(r.out, "\nMy move: "), 2) << r.out;
}

TEST(ConsoleGame, NewRestoresTheInitialPosition) {
  const RunResult r = runTarzo("force\ne2e4\ne7e5\nnew\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // "new" is typed at the first of the two White prompts and "quit" at the second; without the
  // reset they would only show that two half-moves were made, so the picture is compared as well.
  EXPECT_TRUE(contains(r.out, "Blac : e7e5\n\nWhit : \nWhit : \n")) << r.out;
  EXPECT_TRUE(contains(r.journal, "\nCommand: new\n"));
  EXPECT_EQ(quitPicture(r.journal), InitialPicture);
}

TEST(ConsoleGame, ArgumentCommandsConsumeTheirWords) {
  // Seven words are commands, which gives the seven prompts below; "result" has to take its
  // comment in braces too, spaces included.
  const RunResult r = runTarzo("level 40 5 0\ntime 500\notim 700\nresult 1-0 {White mates}\nhard\neasy\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // Every argument went to its command: no word came back as an illegal move.
  EXPECT_EQ(r.out, Banner +
                       "Whit : \n"
                       "Whit : \n"
                       "Whit : \n"
                       "Whit : \n"
                       "Whit : (no pondering)\n\n"
                       "Whit : (no pondering)\n\n"
                       "Whit : \n");
  // "time" journals its number before its own name, so 500 stands between the end of the "level"
  // entry and "Command: time".
  EXPECT_TRUE(contains(r.journal, "Command: level\nAnalyze Off\nTurn: White\n\n500\nCommand: time\n")) << r.journal;
}

TEST(ConsoleGame, TimeWithoutANumberLeavesTheWordAsTheNextInput) {
  const RunResult r = runTarzo("time e2e5\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, Banner + "Whit : \nWhit : Illegal move: e2e5\nWhit : \n");
  // Although no number was read, a number is journaled ahead of the command's name.
  EXPECT_EQ(r.journal.rfind("30000\nCommand: time\n", 0), 0u) << r.journal;
}

TEST(ConsoleGame, FileNameArgumentsAreReadAsWords) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the engine opens it.
    std::ofstream(dir + "/kings.pos") << "4k3/8/8/8/8/8/8/4K2R b\n";
  }
  const RunResult r = runTarzo("loadpos kings.pos\nloadpos missing.pos\ncreatebookstart missing.txt\nquit\n", {}, dir);
  removeDir(dir);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // The "b" in the file shows in the next prompt. The prompt is still Black's after the failed
  // load, so a missing file leaves the side to move alone.
  EXPECT_TRUE(contains(r.out, "Whit : Entrez le nom de fichier: Chargement ok.\n"
                              "Blac : Entrez le nom de fichier: Chargement pas reussi.\n"
                              "Blac : "))
      << r.out;
  EXPECT_FALSE(contains(r.out, "Illegal move")) << r.out;
  EXPECT_TRUE(contains(r.journal, "Command: createbookstart\n")) << r.journal;
}

TEST(ConsoleGame, QuitJournalsTheBoardPictureFirst) {
  const RunResult r = runTarzo("quit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, Banner + "Whit : \n");
  // The whole journal is compared, so a session with nothing but "quit" may write no other line.
  EXPECT_EQ(r.journal, InitialPicture + "\nCommand: quit\nAnalyze Off\nTurn: White\n\n");
}

TEST(ConsoleGame, AnalysisPlaysNothingAndFollowsTheMovesEntered) {
  const RunResult r = runTarzo("analyze\ne2e4\nexit\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_FALSE(contains(r.out, "My move")) << r.out;
  EXPECT_FALSE(contains(r.out, "\n\nd: ")) << r.out;
  EXPECT_TRUE(contains(r.journal, "Analyse.\n"));
  EXPECT_TRUE(contains(r.journal, "Exit.\nCommand: exit\nAnalyze Off\n"));
  const std::string picture = quitPicture(r.journal);
  EXPECT_EQ(picture.substr(4 * 17, 17), "+0+0+0+0+1+0+0+0\n") << picture;
  // A reply by the engine would change further squares; e2 and e4 alone give two.
  EXPECT_EQ(changedSquares(picture), 2) << "only the entered move is on the board\n" << picture;
}

TEST(XboardGame, ProtocolFormsOfTheMoveAndThinkingLines) {
  const RunResult r = runTarzo("xboard\nnew\n" + FastClock + "otim 100\ne2e4\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // Only the first word gets a prompt.
  EXPECT_EQ(countOf(r.out, "Whit : "), 1) << r.out;
  EXPECT_EQ(countOf(r.out, "Blac : "), 0) << r.out;
  // Thinking lines and then the statistics line, all in the same form, end with the move line.
  const std::regex numbers("\n\\d+ -?\\d+ \\d+ \\d+ ([a-h][1-8][a-h][1-8] )+(?=\n)");
  // The lookahead in the pattern leaves the closing newline unread, because the match for the next
  // line has to begin with it. Otherwise every second one of adjacent lines would be missed.
  const auto lines = std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), numbers), std::sregex_iterator());
  EXPECT_GE(lines, 2) << r.out;
  // Black's first move must start on rank 7 or 8, which tells the engine's reply from a White
  // move.
  const std::regex turn("\n\\d+ -?\\d+ \\d+ \\d+ ([a-h][1-8][a-h][1-8] )+\nmove [a-h][78][a-h][1-8]\n\nrc");
  EXPECT_TRUE(std::regex_search(r.out + "rc", turn)) << r.out;
  EXPECT_FALSE(contains(r.out, "My move")) << r.out;
  EXPECT_TRUE(contains(r.journal, "Interface graphique: Winboard\n"));
}

TEST(XboardGame, GoMakesTheEnginePlayTheSideToMove) {
  const RunResult r = runTarzo("xboard\nnew\nnopost\n" + FastClock + "go\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // With "nopost" only the statistics line may stand between the greeting and the move, apart from
  // fail-low and fail-high notes. The move starts on rank 1 or 2, so the engine has taken White.
  const std::regex turn(
      "tellics set 1 Tarzo v2.1.1\ntellics say Hello from Tarzo v2.1.1\n(Fail low\n|Fail high\n)*"
      "\\d+ -?\\d+ \\d+ \\d+ ([a-h][1-8][a-h][1-8] )+\nmove [a-h][12][a-h][1-8]\n\nrc");
  EXPECT_TRUE(std::regex_search(r.out + "rc", turn)) << r.out;
  EXPECT_TRUE(contains(r.journal, "Demarrage.\n"));
}

TEST(XboardGame, ForceModeNeverSendsABareMoveLine) {
  const RunResult r = runTarzo("xboard\nnew\nforce\ne2e4\ne7e5\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // An interface takes a line beginning with "move" as the engine's own move, so entered moves are
  // echoed bare. The blank lines around them answer the other words, which get no prompt once
  // "xboard" is read.
  EXPECT_EQ(r.out, Banner + "Whit : \n\n\ne2e4\n\ne7e5\n\n\n");
  EXPECT_FALSE(contains(r.out, "move "));
}

}  // namespace
