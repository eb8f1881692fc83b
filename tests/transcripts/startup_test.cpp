// Start-up of the engine binary: banner order, table size option and its errors, end of input, signals.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "transcript_util.h"

namespace {

// The last line ends with its newline, so that the shell's prompt comes on a line of its own.
const std::string BadSize = "\nMauvaise grosseur de table.\n";

TEST(Startup, BannerCreditsTableAndPromptComeInOrder) {
  const RunResult r = runTarzo("");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);  // end of input ends the loop like "quit"
  EXPECT_EQ(r.out, BannerLines + tableAnnouncement(65536) + "Whit : ");
  EXPECT_EQ(r.journal, "");  // no word was read
}

TEST(Startup, TableSizeOptionTakesTheLastSizeAndIgnoresOtherWords) {
  struct Case {
    std::vector<std::string> args;
    long positions;
  };
  const Case cases[] = {
      {{"-h", "3"}, 131072},
      {{"-h", "16"}, 1048576},
      {{"foo", "-h", "3", "bar"}, 131072},  // words that are no option are ignored
      {{"-h", "1", "-h", "4"}, 262144},
      {{"-h", "3abc"}, 131072},  // leading digits
  };
  for (const Case& c : cases) {
    const RunResult r = runTarzo("", c.args);
    const std::string label = testing::PrintToString(c.args);
    EXPECT_EQ(r.exitStatus, 0) << label;
    // One table, announced once.
    EXPECT_EQ(r.out, BannerLines + tableAnnouncement(c.positions) + "Whit : ") << label;
  }
}

TEST(Startup, BadTableSizeEndsWithStatusOneBeforeTheLoop) {
  const std::vector<std::vector<std::string>> cases = {
      {"-h"},          {"-h", "0"},   {"-h", "abc"},  {"-h", "-5"},         {"-h", "4096"},
      {"-h", "99999999999999999999999"}, {"-h", ""},  {"-h", "3", "-h"},    {"-h", "0", "-h", "3"},
      {"-h", "3", "-h", "x"},
  };
  for (const std::vector<std::string>& args : cases) {
    const RunResult r = runTarzo("quit\n", args);
    const std::string label = testing::PrintToString(args);
    ASSERT_FALSE(r.timedOut) << label;
    EXPECT_EQ(r.exitStatus, 1) << label;
    EXPECT_EQ(r.out, BannerLines + BadSize) << label;
    EXPECT_EQ(r.journal, "") << label;  // nothing is journalled
  }
}

TEST(Startup, TableThatCannotBeAllocatedIsRejectedLikeABadSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit below allows";
#else
  // Cap the address space (the engine inherits the cap) so that two 256 MB tables cannot both exist.
  RunResult r;
  ASSERT_TRUE(runTarzoWithAddressSpaceCap(400ull << 20, "quit\n", {"-h", "1000"}, r));
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, BannerLines + BadSize);
#endif
}

TEST(MainLoop, EveryWordGetsOnePassAndEndOfInputStops) {
  const RunResult r = runTarzo("  quit");  // no newline: the word ends with the input
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, BannerLines + tableAnnouncement(65536) + "Whit : \n");
  EXPECT_NE(r.journal.find("Analyze Off\nTurn: White\n\n"), std::string::npos) << r.journal;

  // Words after "quit" are never read.
  const RunResult after = runTarzo("quit\nquit\n");
  EXPECT_EQ(after.exitStatus, 0);
  EXPECT_EQ(countOf(after.out, "Whit : "), 1);
  EXPECT_EQ(countOf(after.journal, "Analyze "), 1);
}

TEST(MainLoop, JournalOfQuitEndsWithTheLoopLines) {
  const RunResult r = runTarzo("quit\n");
  EXPECT_EQ(r.exitStatus, 0);
  const std::string tail = "Command: quit\nAnalyze Off\nTurn: White\n\n";
  ASSERT_GE(r.journal.size(), tail.size());
  EXPECT_EQ(r.journal.substr(r.journal.size() - tail.size()), tail) << r.journal;
}

TEST(MainLoop, OverlongWordIsCutTo255AndItsRestDiscarded) {
  const std::string longWord(300, 'a');
  const RunResult r = runTarzo(longWord + "\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // Two words, two passes: the 45 characters beyond the buffer did not make a word of their own.
  EXPECT_EQ(countOf(r.out, "Whit : "), 2);
  EXPECT_EQ(countOf(r.journal, "Analyze "), 2);
  const std::string cut(255, 'a');
  EXPECT_NE(r.journal.find(cut), std::string::npos) << r.journal;
  EXPECT_EQ(r.journal.find(cut + "a"), std::string::npos);
  EXPECT_EQ(r.out.find(cut + "a"), std::string::npos);
}

TEST(MainLoop, JournalAppendsAcrossRuns) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  const RunResult first = runTarzo("quit\n", {}, dir);
  const RunResult second = runTarzo("quit\n", {}, dir);
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_EQ(second.exitStatus, 0);
  ASSERT_FALSE(first.journal.empty());
  EXPECT_EQ(second.journal, first.journal + first.journal);
  removeDir(dir);
}

TEST(MainLoop, InterruptsWhileWaitingForAWordChangeNothing) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  EngineProcess engine;
  ASSERT_TRUE(startEngine(engine, {}, dir));
  ASSERT_TRUE(waitForOutput(engine, "Whit : ", 10000)) << engine.seen;
  ASSERT_EQ(kill(engine.pid, SIGINT), 0);
  ASSERT_EQ(kill(engine.pid, SIGINT), 0);
  sendLine(engine, "quit");
  EXPECT_EQ(stopEngine(engine), 0);
  EXPECT_EQ(engine.pending, "\n") << engine.seen;  // the empty reply of "quit", nothing else
  removeDir(dir);
}

// How long an engine that gets SIGTERM may take to leave.
constexpr int TerminationMs = 1000;

// The session words sent before the signal, and the output that shows the engine has read them all
// (idle) or is searching.
struct TerminationCase {
  const char* what;
  std::vector<std::string> words;
  std::string ready;
  std::string afterSignal;  // what the stopped search still answers; empty for nothing to look for
};

void expectTerminationEndsTheEngine(const TerminationCase& c) {
  SCOPED_TRACE(c.what);
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  EngineProcess engine;
  ASSERT_TRUE(startEngine(engine, {}, dir));
  for (const std::string& word : c.words) sendLine(engine, word);
  ASSERT_TRUE(waitForOutput(engine, c.ready, 10000)) << engine.seen;
  ASSERT_EQ(kill(engine.pid, SIGTERM), 0);
  // The input stays open: an engine that went on reading it would never leave.
  EXPECT_EQ(waitForEngineExit(engine, TerminationMs), 0) << engine.seen;
  if (!c.afterSignal.empty()) {
    EXPECT_TRUE(contains(engine.pending, c.afterSignal)) << engine.seen;
  }
  removeDir(dir);
}

TEST(MainLoop, TerminationEndsAnIdleEngineAtOnce) {
  const TerminationCase cases[] = {
      {"console prompt", {"e2e4"}, "Whit : ", ""},
      {"xboard", {"xboard", "protover 2", "new", "ping 1"}, "pong 1", ""},
      {"uci", {"uci", "position startpos moves e2e4", "isready"}, "readyok", ""},
  };
  for (const TerminationCase& c : cases) expectTerminationEndsTheEngine(c);
}

TEST(MainLoop, TerminationStopsTheSearchThenEndsTheEngine) {
  const TerminationCase cases[] = {
      {"xboard analysis", {"xboard", "protover 2", "post", "analyze"}, "stat01: ", ""},
      {"xboard move", {"xboard", "protover 2", "new", "post", "level 1 60 0", "go"}, "\n1 ", "move "},
      {"uci classic", {"uci", "position startpos", "go infinite"}, "info depth", "bestmove "},
      {"uci modern on two threads",
       {"uci", "setoption name Search value Modern", "setoption name Threads value 2", "position startpos",
        "go infinite"},
       "info depth",
       "bestmove "},
  };
  for (const TerminationCase& c : cases) expectTerminationEndsTheEngine(c);
}

}  // namespace
