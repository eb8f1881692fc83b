// What interfaces and a person at the console meet: analysis in book positions, mate scores, a board without kings, level's own line, nopost, draw reasons, the journal file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "transcript_util.h"

namespace {

// "depth score time nodes" and the line: an xboard thinking line, in analysis with its "(" before the line.
const std::regex XboardThinkingLine(R"(^\d+ -?\d+ \d+ \d+ .*)");

bool hasXboardThinkingLine(const std::string& text) {
  // The pattern has to match a whole line, so numbers in the middle of other output do not count.
  for (const std::string& line : outputLines(text)) {
    if (std::regex_match(line, XboardThinkingLine)) return true;
  }
  return false;
}

// Reads output until a whole xboard thinking line has come; false at the deadline.
bool waitForXboardThinking(EngineProcess& engine, int timeoutMs) {
  // The deadline is fixed once, so the timeout bounds the whole wait and not each single read.
  const long long deadline = transcript_detail::nowMs() + timeoutMs;
  // Only text up to the last newline is examined, so a half-received line is not judged early.
  // With no newline yet, rfind gives npos, npos + 1 wraps to 0, and the text examined is empty.
  while (!hasXboardThinkingLine(engine.pending.substr(0, engine.pending.rfind('\n') + 1))) {
    if (!transcript_detail::readMore(engine, deadline)) return false;
  }
  // Dropping what has been received makes a later wait depend on fresh output, not on thinking
  // lines from before.
  engine.pending.clear();
  return true;
}

// Each test gets its own directory with a book in it and starts the engine there, so the book is
// in reach while positions are analysed.
class BookInUse : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = makeA3Book();
    // A failure here keeps the test body from running, while TearDown still removes the directory.
    ASSERT_TRUE(std::filesystem::exists(dir + "/book.bin"));
  }
  void TearDown() override { removeDir(dir); }
  std::string dir;
};

TEST_F(BookInUse, ConsoleAnalysisSearchesInTheBookInTheConsolesFormatWithMatesAsMoves) {
  EngineProcess engine;
  ASSERT_TRUE(startEngine(engine, {}, dir));
  ASSERT_TRUE(waitForOutput(engine, "Whit : ", 5000)) << engine.seen;
  // The initial position is in the book; mate in one for White; Black mated in one.
  const std::pair<const char*, const char*> analyses[] = {
      {nullptr, "  n: "},
      {"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "      #1 a1a8"},
      {"setboard k7/8/1K6/8/8/8/8/7R b - - 0 1", "     -#1 "},
  };
  for (const auto& [setUp, expected] : analyses) {
    SCOPED_TRACE(expected);
    if (setUp != nullptr) sendLine(engine, setUp);
    sendLine(engine, "analyze");
    ASSERT_TRUE(waitForOutput(engine, expected, 10000)) << engine.seen;
    // The analysis goes on for another 200 ms after the expected text, so "exit" has to stop a
    // search that is under way or idle after its mate.
    usleep(200000);
    sendLine(engine, "exit");
  }
  sendLine(engine, "quit");
  EXPECT_EQ(stopEngine(engine), 0);
  EXPECT_FALSE(contains(engine.seen, "stat01:")) << engine.seen;
  // A mate score of 29998 centipawns, printed as pawns, would read 299.98; the console must show
  // "#1" instead.
  EXPECT_FALSE(contains(engine.seen, "299.9")) << engine.seen;
  // One prompt before each word typed at one: none before an "exit" typed during the analysis.
  EXPECT_EQ(countOf(engine.seen, "Whit : "), 4) << engine.seen;
  EXPECT_EQ(countOf(engine.seen, "Blac : "), 2) << engine.seen;
}

TEST_F(BookInUse, XboardAnalysisSearchesInTheBookInBothProtocols) {
  // The first element is spelled out as a std::string because all elements of a braced list in a
  // range-for must have one type.
  for (const std::string& handshake : {std::string("xboard\n"), XboardHandshake}) {
    SCOPED_TRACE(handshake);
    EngineProcess engine;
    ASSERT_TRUE(startEngine(engine, {}, dir));
    for (const std::string& line : outputLines(handshake)) sendLine(engine, line);
    sendLine(engine, "post");
    sendLine(engine, "analyze");
    EXPECT_TRUE(waitForXboardThinking(engine, 10000)) << engine.seen;
    sendLine(engine, "exit");
    sendLine(engine, "quit");
    EXPECT_EQ(stopEngine(engine), 0);
  }
}

// How many thinking or statistics lines carry that score: "depth score time nodes line".
int linesScoring(const std::string& out, const std::string& score) {
  int count = 0;
  // The score goes into the pattern as it is, so it must hold no special characters; digits and a
  // leading minus are fine. The spaces around it demand the whole number: "100001" does not match
  // a line scoring -100001.
  const std::regex scored("^\\d+ " + score + " \\d+ \\d+ .*");
  for (const std::string& line : outputLines(out)) count += std::regex_match(line, scored) ? 1 : 0;
  return count;
}

TEST(MateScores, XboardShowsMatesAfterProtover2AndCentipawnsUnderTheFirstProtocol) {
  struct Case {
    std::string handshake;
    const char* fen;
    const char* score;  // the mate's score in the engine's thinking and statistics lines
    int lines;          // protocol 2 sends no statistics line that repeats the last thinking line
  };
  const Case cases[] = {
      {XboardHandshake, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "100001", 1},
      {XboardHandshake, "k7/8/1K6/8/8/8/8/7R b - - 0 1", "-100001", 1},
      {"xboard\n", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "29998", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handshake + c.fen);
    const RunResult r = runTarzo(c.handshake + "setboard " + c.fen + "\npost\nsd 3\ngo\nquit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_GE(linesScoring(r.out, c.score), c.lines) << r.out;  // a thinking line, and the first protocol's statistics line
    EXPECT_TRUE(contains(r.out, "\nmove ")) << r.out;
  }
}

TEST(KinglessBoard, AnAnalysisOfAnEmptyBoardWaitsSilently) {
  const std::string dir = makeTempDir();
  EngineProcess engine;
  ASSERT_TRUE(startEngine(engine, {}, dir));
  sendLine(engine, "xboard");
  sendLine(engine, "protover 2");
  sendLine(engine, "post");
  sendLine(engine, "analyze");
  // The analysis must be seen running first, or the silence checked later would prove nothing.
  ASSERT_TRUE(waitForXboardThinking(engine, 10000)) << engine.seen;
  // What one interface sends to idle its analyser.
  sendLine(engine, "setboard 8/8/8/8/8/8/8/8 w - - 0 1");
  // Commands are read in order, so the "pong" shows that the engine has already taken the empty
  // board. Only output after that point has to be silent.
  sendLine(engine, "ping 1");
  ASSERT_TRUE(waitForOutput(engine, "pong 1\n", 5000)) << engine.seen;
  usleep(500000);
  // The result is ignored because running into the deadline is the expected outcome; the call only
  // collects what may have come during the half second.
  transcript_detail::readMore(engine, transcript_detail::nowMs() + 100);
  EXPECT_EQ(engine.pending, "") << engine.seen;
  // A real position brings the analysis back.
  sendLine(engine, "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_TRUE(waitForXboardThinking(engine, 10000)) << engine.seen;
  sendLine(engine, "exit");
  sendLine(engine, "quit");
  EXPECT_EQ(stopEngine(engine), 0);
  removeDir(dir);
  // Under this protocol the empty board is accepted as a pause, so no error may reach the user at
  // any point of the session.
  EXPECT_FALSE(contains(engine.seen, "tellusererror")) << engine.seen;
}

TEST(KinglessBoard, NothingIsPlayedOnItAndRealFaultsStillSayIllegalPosition) {
  // e2e4 is played before the empty board is set, yet "undo" finds nothing to take back: setting a
  // position drops the earlier moves. The two bad positions after it are refused, and the last one
  // must be playable again.
  const RunResult r = runTarzo(XboardHandshake + "force\ne2e4\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\n"
                               "go\ne2e4\nundo\n"
                               "setboard 8/8/8/8/8/8/8/8/8 w - - 0 1\n"   // nine ranks: unreadable
                               "setboard 4k3/8/8/8/8/8/8/4KK2 w - - 0 1\n"  // two White kings
                               "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nsd 2\ngo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  // The five lines are matched as one block, so no move or other output may come between the
  // refusals.
  EXPECT_TRUE(contains(r.out, "\nError (no kings on the board): go\n"
                              "Illegal move (no kings on the board): e2e4\n"
                              "Error (no move to undo): undo\n"
                              "tellusererror Illegal position\n"
                              "tellusererror Illegal position\n"))
      << r.out;
  // Two errors for three unusual boards: the empty one is accepted without a message.
  EXPECT_EQ(countOf(r.out, "tellusererror"), 2) << r.out;
  EXPECT_TRUE(contains(r.out, "\nmove e")) << r.out;  // the king or the pawn of the last position

  // The first protocol refuses the empty board as before.
  const RunResult first = runTarzo("xboard\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\nquit\n");
  EXPECT_TRUE(contains(first.out, "\ntellusererror Illegal position\n")) << first.out;
}

TEST(Level, ACommandTakesItsArgumentsFromItsOwnLine) {
  for (const std::string& handshake : {std::string(""), XboardHandshake}) {
    SCOPED_TRACE(handshake);
    // "level" needs three arguments, and here it gets two, one and none. If it read on past its
    // line, e2e4 or e7e5 would be swallowed as the next argument and missing from the board.
    const RunResult r = runTarzo(handshake + "force\nlevel 0 1\ne2e4\nlevel 5\ne7e5\nlevel\nquit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, "Error (bad level): level 0 1\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Error (bad level): level 5\n")) << r.out;
    // The refusal repeats the command and then its arguments; with none, the space after the name
    // remains.
    EXPECT_TRUE(contains(r.out, "Error (bad level): level \n")) << r.out;
    // The moves on the next lines were played, not taken for numbers.
    EXPECT_TRUE(contains(r.out, "e2e4\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "e7e5\n")) << r.out;
    // Both moves are applied to the initial picture in turn, so the test fails if either was lost
    // or anything else moved.
    EXPECT_EQ(quitPicture(r.journal), pictureAfterMove(pictureAfterMove(InitialPicture, "e2e4"), "e7e5")) << r.journal;
  }
}

TEST(ConsoleThinking, NopostHidesTheThinkingAndProgressLinesButNotTheMove) {
  const RunResult shown = runTarzo("sd 3\ngo\nquit\n");
  ASSERT_FALSE(shown.timedOut);
  EXPECT_TRUE(contains(shown.out, "  n: ")) << shown.out;
  // The progress line starts with a carriage return, so that on a terminal it overwrites itself; 3
  // is the depth set by "sd 3".
  EXPECT_TRUE(contains(shown.out, "\r [3] (")) << shown.out;
  const RunResult hidden = runTarzo("nopost\nsd 3\ngo\nquit\n");
  ASSERT_FALSE(hidden.timedOut);
  EXPECT_FALSE(contains(hidden.out, "  n: ")) << hidden.out;
  EXPECT_FALSE(contains(hidden.out, "\r [")) << hidden.out;
  EXPECT_TRUE(contains(hidden.out, "\nd: 3 s: ")) << hidden.out;  // the statistics line stays
  EXPECT_TRUE(contains(hidden.out, "My move: ")) << hidden.out;
}

TEST(DrawReasons, TheConsoleAndProtocol2SayWhichRuleAndTheFirstProtocolKeepsItsBareResult) {
  // The count starts at 99 half-moves and g1f3, neither a capture nor a pawn move, makes it 100,
  // fifty moves for each side. A knight on both sides keeps the position from being drawn for lack
  // of material.
  const std::string fifty = "setboard 4k1n1/8/8/8/8/8/8/4K1N1 w - - 99 80\nforce\ng1f3\nquit\n";
  struct Case {
    std::string input;
    const char* expected;
  };
  // e1d2 takes the last knight and leaves bare kings. In the repetition case four half-moves
  // restore the starting position, so it stands on the board at the start, after four and after
  // eight: the third time comes with the second d8e8. The first protocol sends a blank line where
  // the others give the reason.
  const Case cases[] = {
      {"setboard 4k3/8/8/8/8/8/3n4/4K3 w - - 0 1\nforce\ne1d2\nquit\n", "e1d2\n1/2-1/2 {Insufficient material}\n"},
      {fifty, "g1f3\n1/2-1/2 {Fifty-move rule}\n"},
      {"setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\nforce\na1a2\ne8d8\na2a1\nd8e8\na1a2\ne8d8\na2a1\nd8e8\nquit\n",
       "d8e8\n1/2-1/2 {Draw by repetition}\n"},
      {XboardHandshake + fifty, "\ng1f3\n1/2-1/2 {Fifty-move rule}\n"},
      {"xboard\n" + fifty, "\ng1f3\n1/2-1/2\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult r = runTarzo(c.input);
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, c.expected)) << r.out;
  }
}

// ---------------------------------------------------------------------------------------------
// The journal's file
// ---------------------------------------------------------------------------------------------

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  // A directory is listed in no fixed order, so the names are sorted before they are compared with
  // an expected list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(JournalFile, TheCommandLineNamesItOrTurnsItOff) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;  // the working directory's files afterwards
  };
  // The last of the two options wins: "--no-log" after "--log" leaves no file, and the other way
  // round the named file is written. Options that follow are still accepted.
  const Case cases[] = {
      {{}, {"Tarzo.log"}},
      {{"--log", "game.log"}, {"game.log"}},
      {{"--no-log"}, {}},
      {{"--log", "game.log", "--no-log"}, {}},
      {{"--no-log", "--log", "game.log", "-h", "2"}, {"game.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const std::string dir = makeTempDir();
    const RunResult r = runTarzo("quit\n", c.args, dir);
    EXPECT_EQ(r.exitStatus, 0);
    // The complete listing is compared, so a default journal left beside the named one fails the
    // test too.
    EXPECT_EQ(filesIn(dir), c.files);
    for (const std::string& file : c.files) {
      EXPECT_TRUE(contains(transcript_detail::readFile(dir + "/" + file), "Command: quit\n"));
    }
    removeDir(dir);
  }
  // A journal that cannot be written is no fault; a missing name is a usage error.
  const RunResult unwritable = runTarzo("quit\n", {"--log", "/no/such/folder/tarzo.log"});
  EXPECT_EQ(unwritable.exitStatus, 0);
  EXPECT_EQ(unwritable.out, Banner + "Whit : \n");
  const RunResult missing = runTarzo("quit\n", {"--log"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_TRUE(contains(missing.err, "Usage: tarzo")) << missing.err;
}

TEST(JournalFile, TheLogFileOptionOfEachProtocolMovesItOrTurnsItOff) {
  struct Case {
    std::string input;
    const char* moved;  // what the named file holds: the lines between the two settings
  };
  // The line that ends the journaling is itself still written to other.log, since it is journaled
  // before it takes effect. In UCI an empty value and the word "<empty>" both turn the journal
  // off.
  const Case cases[] = {
      {"uci\nsetoption name Log File value other.log\nisready\nsetoption name Log File value\nisready\nquit\n",
       "UCI: isready\nreadyok\nUCI: setoption name Log File value\n"},
      {"uci\nsetoption name Log File value other.log\nisready\nsetoption name Log File value <empty>\nisready\nquit\n",
       "UCI: isready\nreadyok\nUCI: setoption name Log File value <empty>\n"},
      {XboardHandshake + "option Log File=other.log\nping 1\noption Log File=\nping 2\nquit\n",
       "Analyze Off\nTurn: White\npong 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string dir = makeTempDir();
    const RunResult r = runTarzo(c.input, {}, dir);
    EXPECT_EQ(r.exitStatus, 0);
    const std::string moved = transcript_detail::readFile(dir + "/other.log");
    EXPECT_TRUE(contains(moved, c.moved)) << moved;
    EXPECT_FALSE(contains(moved, "quit")) << moved;
    EXPECT_FALSE(contains(r.journal, "isready\nreadyok\nUCI: isready") || contains(r.journal, "pong")) << r.journal;
    // Joining the two journals checks both at once: after the journal is turned off, later
    // commands and replies may appear in neither.
    EXPECT_FALSE(contains(r.journal + moved, "pong 2") || contains(r.journal + moved, "Command: quit")) << moved;
    removeDir(dir);
  }
}

TEST(JournalFile, EnginesSharingTheFileWriteWholeLines) {
  // Engines journal long lines at once; each line must come out whole, never mixed with another's.
  const std::string dir = makeTempDir();
  constexpr int Engines = 3;
  constexpr int Lines = 300;
  constexpr int MovesPerLine = 2400;  // a line of 12,000 characters: several standard-library buffers
  const std::string words[Engines] = {"a1a1", "h8h8", "d4d4"};
  std::string lines[Engines];
  for (int e = 0; e < Engines; ++e) {
    lines[e] = "position startpos moves";
    for (int i = 0; i < MovesPerLine; ++i) lines[e] += " " + words[e];
  }
  EngineProcess engines[Engines];
  // UCI keeps a journal only when asked for.
  for (EngineProcess& engine : engines) {
    ASSERT_TRUE(startEngine(engine, {"--log", "Tarzo.log"}, dir));
    sendLine(engine, "uci");
  }
  for (int i = 0; i < Lines; ++i) {
    for (int e = 0; e < Engines; ++e) sendLine(engines[e], lines[e]);
  }
  for (EngineProcess& engine : engines) {
    sendLine(engine, "quit");
    EXPECT_EQ(stopEngine(engine), 0);
  }
  const std::string journal = transcript_detail::readFile(dir + "/Tarzo.log");
  removeDir(dir);
  int whole[Engines] = {};
  int broken = 0;
  for (const std::string& line : outputLines(journal)) {
    if (line.rfind("info string", 0) == 0) continue;  // the replies name the first move too
    int owner = -1;
    for (int e = 0; e < Engines; ++e) {
      if (contains(line, words[e])) owner = owner == -1 ? e : Engines;
    }
    if (owner == -1) continue;
    if (owner < Engines && line == "UCI: " + lines[owner]) {
      whole[owner] += 1;
    } else {
      broken += 1;
    }
  }
  EXPECT_EQ(broken, 0);
  for (int e = 0; e < Engines; ++e) EXPECT_EQ(whole[e], Lines) << e;
}

}  // namespace
