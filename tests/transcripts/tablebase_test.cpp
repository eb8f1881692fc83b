// The endgame tables through the built programs: SyzygyPath under UCI, egtpath under xboard, the console's word, the reports' table scores and probe counts, and tarzo-tool tbverify against a prober.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "modern/tablebase.h"
#include "transcript_util.h"

namespace {

const std::string Tables = std::string(TARZO_SOURCE_DIR) + "/tests/data/syzygy";
const std::string Found = "5 tables found, up to 3 men";
constexpr const char* Prober = "/usr/games/fathom";

bool haveProber() {
  struct stat info {};
  return stat(Prober, &info) == 0;
}

TEST(TablebaseSessions, UciTakesTheFoldersRefusesNoneAndReportsTableScoresAndProbes) {
  const RunResult r = runTarzo("uci\nsetoption name SyzygyPath value /no/such/folder\nsetoption name SyzygyPath value " +
                               Tables + "\nposition fen 8/8/4k3/8/8/8/3K4/R7 w - - 0 1\ngo depth 8\nisready\nquit\n");
  ASSERT_FALSE(r.timedOut);
  if (!tablebasesAvailable()) {
    EXPECT_TRUE(contains(r.out, "info string SyzygyPath: tablebases are not available in this build\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "tbhits")) << r.out;
    return;
  }
  EXPECT_TRUE(contains(r.out, "info string SyzygyPath: no Syzygy tables found in /no/such/folder; the set of tables in "
                              "use is kept\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out, "info string SyzygyPath: " + Found + "\n")) << r.out;
  // Every line of the won root scores the tables' win in centipawns, with its probes; none is a mate.
  int lines = 0;
  for (const std::string& line : outputLines(r.out)) {
    if (line.rfind("info depth", 0) != 0) continue;
    ++lines;
    EXPECT_TRUE(contains(line, " score cp 19999 ")) << line;
    EXPECT_TRUE(contains(line, " tbhits ")) << line;
  }
  EXPECT_GT(lines, 0);
  EXPECT_FALSE(contains(r.out, "score mate")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nbestmove ")) << r.out;
}

TEST(TablebaseSessions, XboardAnnouncesTheTablesAndTakesEgtpath) {
  const RunResult r = runTarzo(XboardHandshake + "egtpath syzygy /no/such/folder\negtpath syzygy " + Tables +
                               "\negtpath nalimov /tmp\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(contains(r.out, " egt=\"syzygy\" "), tablebasesAvailable()) << r.out;
  if (!tablebasesAvailable()) {
    EXPECT_TRUE(contains(r.out, "Error (tablebases are not available in this build): egtpath syzygy " + Tables + "\n"))
        << r.out;
    return;
  }
  EXPECT_TRUE(contains(r.out, "Error (no Syzygy tables found): egtpath syzygy /no/such/folder\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "# SyzygyPath: " + Found +
                                  "; the Classic search plays without them, the Modern search uses them\n"))
      << r.out;
  // Another kind of table is not read, and says nothing.
  EXPECT_FALSE(contains(r.out, "nalimov")) << r.out;
}

TEST(TablebaseSessions, TheConsoleTakesItsWordAndShowsTheProbesInItsStatistics) {
  const RunResult r = runTarzo("syzygy /no/such/folder\nsyzygy " + Tables +
                               "\nsearch modern\nsetboard 8/8/4k3/8/8/8/3K4/R7 w - - 0 1\nsd 6\ngo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  if (!tablebasesAvailable()) {
    EXPECT_TRUE(contains(r.out, "Error (tablebases are not available in this build): syzygy " + Tables + "\n")) << r.out;
    EXPECT_FALSE(contains(r.out, " tb: ")) << r.out;
    return;
  }
  EXPECT_TRUE(contains(r.out, "Error (no Syzygy tables found): syzygy /no/such/folder\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "SyzygyPath: " + Tables + " (" + Found +
                                  "; the Classic search plays without them, the Modern search uses them)\n"))
      << r.out;
  // The statistics line: the table score in pawns, the probes counted.
  EXPECT_TRUE(contains(r.out, " 199.99 nps: ")) << r.out;
  EXPECT_TRUE(contains(r.out, " tb: ")) << r.out;
}

// The tool run on the repository's tables against the prober, when it is installed.
TEST(TablebaseVerifyTool, AgreesWithTheProberOnTheRepositorysTables) {
  if (!tablebasesAvailable() || !haveProber()) GTEST_SKIP() << "needs the Fathom library and " << Prober;
  const ToolRun run = runTool("tbverify --path " + Tables + " --positions 300 --seed 3");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "total       300 positions    300 verdicts agree    300 moves keep it; 0 prober faults"))
      << run.out;
}

// A prober that calls every position a draw with no moves: the tool reports the disagreements and fails.
TEST(TablebaseVerifyTool, FailsWhenTheProberDisagrees) {
  if (!tablebasesAvailable()) GTEST_SKIP() << "needs the Fathom library";
  const std::string dir = makeTempDir();
  const std::string fake = dir + "/prober";
  {
    std::ofstream script(fake);
    script << "#!/bin/sh\necho '[WDL \"Draw\"]'\necho '[WinningMoves \"\"]'\necho '[DrawingMoves \"\"]'\n"
              "echo '[LosingMoves \"\"]'\n";
  }
  chmod(fake.c_str(), 0755);
  const ToolRun run = runTool("tbverify --path " + Tables + " --positions 40 --fathom " + fake, true);
  removeDir(dir);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_TRUE(contains(run.out, "disagreement: ")) << run.out;
  EXPECT_FALSE(contains(run.out, "40 moves keep it")) << run.out;
}

}  // namespace
