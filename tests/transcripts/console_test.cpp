// The console as a person meets it: help, the board display, algebraic moves, command-line options and the book note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/options.h"
#include "transcript_util.h"

namespace {

// The board display from its first file line through its list of moves.
std::string boardBlock(const std::string& out, std::size_t from = 0) {
  // The same file line also closes the diagram, so a caller after a later display must pass a
  // start beyond the earlier display's bottom line, or the block begins there.
  const std::size_t begin = out.find("    a b c d e f g h\n", from);
  if (begin == std::string::npos) return "";
  const std::size_t moves = out.find("Moves:", begin);
  // The diagram is followed by a blank line of its own, so the search for the closing blank line
  // starts only at "Moves:". If "Moves:" is absent, npos is passed on and the block runs to the
  // end of the output.
  const std::size_t end = moves == std::string::npos ? moves : out.find("\n\n", moves);
  return end == std::string::npos ? out.substr(begin) : out.substr(begin, end + 1 - begin);
}

TEST(Console, HelpListsTheCommandsOneALine) {
  const RunResult r = runTarzo("help\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_FALSE(contains(r.out, "Illegal move")) << r.out;
  const std::vector<std::string> lines = outputLines(r.out);
  for (const char* usage : {"help ", "board, d ", "new ", "go ", "force ", "undo ", "remove ", "level M B I ", "st S ",
                            "sd D ", "edit ", "setboard FEN ", "loadpos FILE ", "quit "}) {
    int found = 0;
    for (const std::string& line : lines) {
      // Finding the usage at position 0 makes this a prefix test, and the trailing space keeps "go
      // " from matching a longer word that begins with the same letters.
      if (line.rfind(usage, 0) == 0) {
        ++found;
        EXPECT_LE(line.size(), 79u) << line;
        EXPECT_NE(line.find_first_not_of(' ', std::string(usage).size()), std::string::npos) << line;  // a meaning follows
      }
    }
    EXPECT_EQ(found, 1) << "no line of its own for " << usage << " in:\n" << r.out;
  }
  EXPECT_TRUE(contains(r.journal, "Command: help\n")) << r.journal;
}

TEST(Console, BoardShowsTheDiagramRightsEnPassantFenAndMovesAndChangesNothing) {
  const std::string expected =
      "    a b c d e f g h\n"
      "  8 r n b q k b n r 8\n"
      "  7 p p . . p p p p 7\n"
      "  6 . . . . . . . . 6\n"
      "  5 . . p p P . . . 5\n"
      "  4 . . . . . . . . 4\n"
      "  3 . . . . . . . . 3\n"
      "  2 P P P P . P P P 2\n"
      "  1 R N B Q K B N R 1\n"
      "    a b c d e f g h\n"
      "\n"
      "White to move    Castling: KQkq    En passant: d6\n"
      "FEN: rnbqkbnr/pp2pppp/8/2ppP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3\n"
      "Moves: 1. e2e4 c7c5 2. e4e5 d7d5\n"
      "Search: Classic    Threads: 1\n";
  const RunResult r = runTarzo("force\ne2e4\nc7c5\ne4e5\nd7d5\nboard\nd\ne5d6\nboard\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // Searching on from the first display's "Moves:" steps over both of its file lines, so the
  // second comparison really reads the answer to "d".
  const std::size_t first = r.out.find("    a b c d e f g h\n");
  EXPECT_EQ(boardBlock(r.out), expected) << r.out;
  // "d" is the same display; the position was not touched, so the en-passant capture is still there.
  EXPECT_EQ(boardBlock(r.out, r.out.find("Moves:", first)), expected) << r.out;
  EXPECT_TRUE(contains(r.out, "e5d6\n")) << r.out;
  // The capture en passant empties two squares of the fifth rank: 2ppP3 becomes 2p5, while 3P4
  // appears on the sixth. The move number stays 3 because Black has not replied yet.
  EXPECT_TRUE(contains(r.out, "FEN: rnbqkbnr/pp2pppp/3P4/2p5/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3\n"
                              "Moves: 1. e2e4 c7c5 2. e4e5 d7d5 3. e5d6\n"))
      << r.out;
  EXPECT_TRUE(contains(r.journal, "Command: board\n")) << r.journal;
  EXPECT_TRUE(contains(r.journal, "Command: d\n")) << r.journal;
}

TEST(Console, LongMoveListIsWrappedAndBlackFirstIsNumberedWithDots) {
  std::string input = "setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1\nforce\n";
  // Each round takes both kings one step aside and back, ending in the starting position with
  // Black to move, so rounds can be chained.
  for (int i = 0; i < 8; ++i) input += "e8d8\ne1d1\nd8e8\nd1e1\n";
  // Eight rounds are 32 moves; dropping the last leaves 31, Black's lone first move and 15 full
  // pairs, so the numbers run from 1... to 16.
  const RunResult r = runTarzo(input.substr(0, input.size() - std::string("d1e1\n").size()) + "board\nquit\n");
  ASSERT_FALSE(r.timedOut);
  const std::string block = boardBlock(r.out);
  ASSERT_FALSE(block.empty()) << r.out;
  EXPECT_TRUE(contains(block, "Moves: 1... e8d8 2. e1d1 d8e8 3. d1e1 e8d8 ")) << block;
  int moveLines = 0;
  for (const std::string& line : outputLines(block.substr(block.find("Moves:")))) {
    // The 72-character limit is what demands wrapping: 31 moves of four characters already take
    // 124. The "Search:" line belongs to the block too and passes through this loop as well.
    EXPECT_LE(line.size(), 72u) << line;
    ++moveLines;
  }
  EXPECT_GT(moveLines, 1) << block;
}

TEST(Console, HelpAndBoardKeepTheirRepliesUnderAnInterfaceWhichMayAlsoSendAlgebraicMoves) {
  const RunResult r = runTarzo("xboard\nhelp\nboard\nd\nforce\nNf3\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // The three refusals are matched as one unbroken string, so a prompt or any other text printed
  // between them would fail the test.
  EXPECT_TRUE(contains(r.out, "\nIllegal move: help\nIllegal move: board\nIllegal move: d\n\nNf3\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "a b c d e f g h")) << r.out;
}

TEST(Console, AlgebraicMovesAreAcceptedAndAnsweredAtThePrompt) {
  // Without "force" the engine replies for Black, and "sd 1" keeps its search to a single ply.
  const RunResult r = runTarzo("sd 1\nNf3\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_FALSE(contains(r.out, "Illegal move")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nMy move: ")) << r.out;

  // Two rooks reach d1: the move is refused as ambiguous until the rook is named by its file.
  const RunResult rooks = runTarzo("setboard 3k4/8/8/8/8/8/4K3/R6R w - - 0 1\nforce\nRd1\nRad1+\nboard\nquit\n");
  ASSERT_FALSE(rooks.timedOut);
  // The output carries only the plain refusal, while the reason "(ambiguous)" goes to the journal.
  // The move list below then starts with a1d1, which shows that the refused move left no trace.
  EXPECT_TRUE(contains(rooks.out, "Illegal move: Rd1\n")) << rooks.out;
  EXPECT_TRUE(contains(rooks.journal, "Illegal move (ambiguous): Rd1\n")) << rooks.journal;
  EXPECT_TRUE(contains(rooks.out, "Moves: 1. a1d1\n")) << rooks.out;

  // Black castles with zeros and a check sign although the rook landing on d8 does not attack the
  // king on g1, so the sign must be accepted without being true. Two king moves without a pawn
  // move or capture give the final "2 2" in the FEN.
  const RunResult castling =
      runTarzo("setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\nforce\nO-O\n0-0-0+\nboard\nquit\n");
  ASSERT_FALSE(castling.timedOut);
  EXPECT_FALSE(contains(castling.out, "Illegal move")) << castling.out;
  EXPECT_TRUE(contains(castling.out, "FEN: 2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2\nMoves: 1. e1g1 e8c8\n")) << castling.out;
}

TEST(CommandLine, HelpAndVersionPrintOnlyThatAndLeaveWithStatusZero) {
  const RunResult help = runTarzo("", {"--help"});
  ASSERT_FALSE(help.timedOut);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.out.rfind("Usage: tarzo [-h MEGABYTES] [--search classic|modern] [--log FILE | --no-log]\n", 0), 0u) << help.out;
  for (const char* part : {"--version", "xboard", "help", "Tarzo.log", "book.bin", "bookc.bin", "installed data"}) {
    EXPECT_TRUE(contains(help.out, part)) << part << " not in:\n" << help.out;
  }
  // Every UCI option the engine announces, and nothing wider than a terminal.
  for (int i = 0; i < optionCount(); ++i) {
    // The rows come from the engine's own option table, so a new announced option must also appear
    // in the help text. The comparison works both ways: a row not announced for UCI must have no
    // such line.
    const OptionRow& row = optionRows()[i];
    EXPECT_EQ(contains(help.out, "\n  " + std::string(row.name) + " "), isAnnounced(row, ReachUci)) << row.name;
  }
  for (const std::string& line : outputLines(help.out)) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_FALSE(contains(help.out, "Tarzo v")) << "no banner";
  EXPECT_EQ(help.err, "");
  // The journal is read from the scratch directory, and a file that does not exist reads as empty,
  // so this also holds when no log was created.
  EXPECT_EQ(help.journal, "");

  // The first element names its vector type because the loop deduces the list's type from it; the
  // second can then be bare braces. That second case shows that -h takes its value and the scan
  // still reaches --version.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"-h", "3", "--version"}}) {
    const RunResult version = runTarzo("", args);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "Tarzo 2.1.1\n");
    EXPECT_EQ(version.err, "");
  }
}

TEST(CommandLine, TheToolAnswersHelpAndVersionLikeTheEngine) {
  const ToolRun help = runTool("--help", true);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: tarzo-tool perft ", 0), 0u) << help.out;
  const ToolRun version = runTool("--version", true);
  EXPECT_EQ(version.status, 0);
  // Standard error is merged into this text, so the exact comparison also rules out any stray
  // message there.
  EXPECT_EQ(version.out, "tarzo-tool 2.1.1\n");
}

TEST(CommandLine, UnknownOptionIsRefusedWithTheUsageAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"-x"}, {"-H", "3"}, {"--hash", "3"}, {"-"}, {"-x", "7", "-h", "2"}, {"-h", "2", "--verbose"}};
  for (const std::vector<std::string>& args : cases) {
    const std::string label = testing::PrintToString(args);
    const RunResult r = runTarzo("quit\n", args);
    ASSERT_FALSE(r.timedOut) << label;
    EXPECT_EQ(r.exitStatus, 2) << label;
    EXPECT_EQ(r.out, "") << label;
    // In the cases that begin with a valid -h and its size, the unknown option is the third word.
    // A new case starting with -h must keep that layout.
    const std::string option = args[0] == "-h" ? args[2] : args[0];
    EXPECT_EQ(r.err.rfind("tarzo: unknown option " + option + "\nUsage: tarzo", 0), 0u) << label << r.err;
    EXPECT_EQ(r.journal, "") << label;
  }
  // The word after -h is its size, whatever it looks like: a bad size, reported after the banner.
  const RunResult size = runTarzo("quit\n", {"-h", "--help"});
  // Status 1 marks a bad value, as opposed to 2 for an unknown option.
  EXPECT_EQ(size.exitStatus, 1);
  EXPECT_TRUE(contains(size.out, "Mauvaise grosseur de table.")) << size.out;
}

// On a terminal the two output streams meet: the note of a missing book must not run into the next line.
TEST(CommandLine, MissingBookNoteStandsOnALineOfItsOwn) {
  // The empty directory name gives the engine a fresh scratch directory without a book, which
  // provokes the note; the final true sends both streams into one pipe.
  const RunResult r = runTarzo("xboard\nprotover 2\nquit\n", {}, "", 30000, true);
  ASSERT_FALSE(r.timedOut);
  const std::vector<std::string> lines = outputLines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Tarzo v2.1.1");
  int notes = 0;
  for (const std::string& line : lines) {
    if (contains(line, "Could not open book file.")) {
      ++notes;
      // Any line containing the note must equal it, so text glued on before or after it fails
      // here.
      EXPECT_EQ(line, "Could not open book file.");
    }
  }
  EXPECT_EQ(notes, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "\nTranposition: 65536 positions\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nfeature myname=\"Tarzo 2.1.1\" ")) << r.out;
}

}  // namespace
