// The protocols' printers of a search's reports: a record in, the exact line out, for UCI, xboard and the console.
#include <gtest/gtest.h>

#include <string>

#include "engine/wdl.h"
#include "frontend/frontend_fixture.h"

namespace {

using frontend_test::FrontEndTest;

class ReportPrinterTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    std::uint8_t side = White;
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, StartFen, side, &error));
  }
  // e2e4 e7e5 g1f3, as a search reports it.
  static LineReport sampleLine() {
    LineReport line;
    line.progress = SearchProgressReport{7, 123456, 150, 140};
    line.score = 35;
    line.rootIndex = 1;
    line.rootCount = 20;
    line.pv.length = 3;
    line.pv.moves[0] = encodeMove(52, 36, Pawn);
    line.pv.moves[1] = encodeMove(12, 28, Pawn);
    line.pv.moves[2] = encodeMove(62, 45, Knight);
    return line;
  }
  static std::string printed(const Protocol& protocol, const LineReport& line) {
    testing::internal::CaptureStdout();
    protocol.reportLine(line);
    return testing::internal::GetCapturedStdout();
  }
};

// The model's triple as the line writes it: the printer's placement is under test here, the model's values elsewhere.
std::string wdlWords(std::int32_t score, int material) {
  const WinDrawLoss chances = winDrawLoss(score, material);
  return " wdl " + std::to_string(chances.win) + " " + std::to_string(chances.draw) + " " + std::to_string(chances.loss);
}

// Every field of the record reaches the UCI line, in the order interfaces expect, only when the search keeps it;
// counts beyond 32 bits stay whole, and the rate is worked out in 64 bits. With UCI_ShowWDL the chances follow the
// score at the root's material, and a mate is won or lost outright.
TEST_F(ReportPrinterTest, UciInfoLineShowsWhatTheRecordHolds) {
  struct Case {
    const char* what;
    void (*edit)(LineReport& line);
    std::string expected;
    bool showWdl = false;
    int material = 78;
  };
  const Case cases[] = {
      {"classic record", [](LineReport&) {},
       "info depth 7 score cp 35 nodes 123456 nps 82304 time 1500 pv e2e4 e7e5 g1f3"},
      {"modern record",
       [](LineReport& l) {
         l.selectiveDepth = 11;
         l.hashfull = 3;
       },
       "info depth 7 seldepth 11 score cp 35 nodes 123456 nps 82304 hashfull 3 time 1500 pv e2e4 e7e5 g1f3"},
      {"ranked line with tablebase hits",
       [](LineReport& l) {
         l.multiPv = 2;
         l.tbhits = 42;
       },
       "info depth 7 multipv 2 score cp 35 nodes 123456 nps 82304 tbhits 42 time 1500 pv e2e4 e7e5 g1f3"},
      {"mate in two", [](LineReport& l) { l.score = MATE_SCORE - 4; },
       "info depth 7 score mate 2 nodes 123456 nps 82304 time 1500 pv e2e4 e7e5 g1f3"},
      {"mated in one", [](LineReport& l) { l.score = -(MATE_SCORE - 3); },
       "info depth 7 score mate -1 nodes 123456 nps 82304 time 1500 pv e2e4 e7e5 g1f3"},
      {"five minutes on many threads",
       [](LineReport& l) {
         l.progress.nodes = 6000000000ULL;  // beyond 2^32
         l.progress.sinceAsked = 30000;
       },
       "info depth 7 score cp 35 nodes 6000000000 nps 20000000 time 300000 pv e2e4 e7e5 g1f3"},
      {"no time yet", [](LineReport& l) { l.progress.sinceAsked = 0; },
       "info depth 7 score cp 35 nodes 123456 nps 0 time 0 pv e2e4 e7e5 g1f3"},
      {"promotion named by its letter",
       [](LineReport& l) {
         l.pv.length = 1;
         l.pv.moves[0] = encodeMove(8, 0, Pawn, 0, false, false, Queen);
       },
       "info depth 7 score cp 35 nodes 123456 nps 82304 time 1500 pv a7a8q"},
      {"chances at the start's material", [](LineReport&) {},
       "info depth 7 score cp 35" + wdlWords(35, 78) + " nodes 123456 nps 82304 time 1500 pv e2e4 e7e5 g1f3", true},
      {"chances in a rook ending", [](LineReport& l) { l.score = -120; },
       "info depth 7 score cp -120" + wdlWords(-120, 16) + " nodes 123456 nps 82304 time 1500 pv e2e4 e7e5 g1f3", true,
       16},
      {"chances before the depths' rank",
       [](LineReport& l) {
         l.selectiveDepth = 11;
         l.multiPv = 3;
         l.hashfull = 3;
       },
       "info depth 7 seldepth 11 multipv 3 score cp 35" + wdlWords(35, 40) +
           " nodes 123456 nps 82304 hashfull 3 time 1500 pv e2e4 e7e5 g1f3",
       true, 40},
      {"mate in two, won", [](LineReport& l) { l.score = MATE_SCORE - 4; },
       "info depth 7 score mate 2 wdl 1000 0 0 nodes 123456 nps 82304 time 1500 pv e2e4 e7e5 g1f3", true},
      {"mated in one, lost", [](LineReport& l) { l.score = -(MATE_SCORE - 3); },
       "info depth 7 score mate -1 wdl 0 0 1000 nodes 123456 nps 82304 time 1500 pv e2e4 e7e5 g1f3", true, 3},
      {"chances off, mate", [](LineReport& l) { l.score = MATE_SCORE - 1; },
       "info depth 7 score mate 1 nodes 123456 nps 82304 time 1500 pv e2e4 e7e5 g1f3", false},
  };
  for (const Case& c : cases) {
    LineReport line = sampleLine();
    c.edit(line);
    char text[1024];
    uciInfoLine(line, c.showWdl, c.material, text, sizeof text);
    EXPECT_EQ(std::string(text), c.expected) << c.what;
  }
}

// xboard: depth, score, centiseconds, nodes and the line; in analysis the time since the iterations began, the
// first protocol's moves after its old "(", protocol 2's as plain as in a game; nothing without "post". The
// console overwrites its progress line.
TEST_F(ReportPrinterTest, XboardAndConsoleLinesShowWhatTheRecordHolds) {
  LineReport big = sampleLine();
  big.progress.nodes = 5000000000ULL;
  struct Case {
    const char* what;
    const Protocol* protocol;
    int version;
    bool analyse;
    bool post;
    LineReport line;
    const char* expected;
  };
  const Case cases[] = {
      {"xboard game", &XboardProtocol, 1, false, true, sampleLine(), "7 35 150 123456 e2e4 e7e5 g1f3 \n"},
      {"xboard protocol 2 game", &XboardProtocol, 2, false, true, sampleLine(), "7 35 150 123456 e2e4 e7e5 g1f3 \n"},
      {"xboard analysis", &XboardProtocol, 1, true, true, sampleLine(), "7 35 140 123456 (e2e4 e7e5 g1f3 \n"},
      {"xboard protocol 2 analysis", &XboardProtocol, 2, true, true, sampleLine(), "7 35 140 123456 e2e4 e7e5 g1f3 \n"},
      {"xboard without post", &XboardProtocol, 1, false, false, sampleLine(), ""},
      {"xboard beyond 2^32", &XboardProtocol, 1, false, true, big, "7 35 150 5000000000 e2e4 e7e5 g1f3 \n"},
      {"console", &ConsoleProtocol, 1, false, true, sampleLine(), "\r [7] ( 2/20)  n:   123456  1.50      0.35 e2e4 e7e5 g1f3 \n"},
      {"console without post", &ConsoleProtocol, 1, false, false, sampleLine(), ""},
  };
  for (const Case& c : cases) {
    announceProtocolVersion(c.version);
    chooseSession(*c.protocol);
    game.analyzeMode = c.analyse ? 1 : 0;
    session.postThinking = c.post ? 1 : 0;
    EXPECT_EQ(printed(*c.protocol, c.line), c.expected) << c.what;
  }
}

// The statistics line after the move: the first protocol repeats the last thinking line in it, protocol 2 sends it
// only when it shows what no thinking line did (none posted, or another score or line than the last posted).
TEST_F(ReportPrinterTest, XboardStatisticsLineRepeatsNoThinkingLineAfterProtover2) {
  const std::string statistics = "7 35 300 200000 e2e4 e7e5 g1f3 \n";
  struct Case {
    const char* what;
    int version;
    bool linePosted;
    std::int32_t finalScore;
    const char* expected;
  };
  const Case cases[] = {
      {"first protocol after a line", 1, true, 35, "7 35 150 123456 e2e4 e7e5 g1f3 \n7 35 300 200000 e2e4 e7e5 g1f3 \n"},
      {"protocol 2 after the same line", 2, true, 35, "7 35 150 123456 e2e4 e7e5 g1f3 \n"},
      {"protocol 2 after another score", 2, true, 20, "7 35 150 123456 e2e4 e7e5 g1f3 \n7 20 300 200000 e2e4 e7e5 g1f3 \n"},
      {"protocol 2 with no line posted", 2, false, 35, "7 35 300 200000 e2e4 e7e5 g1f3 \n"},
  };
  for (const Case& c : cases) {
    resetFrontEnd();
    announceProtocolVersion(c.version);
    chooseSession(XboardProtocol);
    SearchResult result;
    result.depth = 7;
    result.score = c.finalScore;
    result.elapsed = 300;
    result.nodes = 200000;
    char variation[VARIATION_SIZE];
    lineToText(variation, sampleLine().pv);
    testing::internal::CaptureStdout();
    if (c.linePosted) XboardProtocol.reportLine(sampleLine());
    XboardProtocol.sendStatistics(result, variation);
    // A second move's statistics with no line of its own is never taken for a repetition of the first's.
    XboardProtocol.sendStatistics(result, variation);
    const std::string expectedTail = c.finalScore == 35 ? statistics : "7 20 300 200000 e2e4 e7e5 g1f3 \n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected + expectedTail) << c.what;
  }
}

// "stat01:" before each root move in an xboard analysis: time since the start, nodes, depth, moves left, moves.
TEST_F(ReportPrinterTest, AnalysisStatusOfARootMove) {
  chooseSession(XboardProtocol);
  game.analyzeMode = 1;
  RootMoveReport root;
  root.progress = SearchProgressReport{5, 4294967297ULL, 90, 80};
  root.index = 3;
  root.count = 20;
  root.move = encodeMove(52, 36, Pawn);
  testing::internal::CaptureStdout();
  XboardProtocol.reportRootMove(root);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "stat01: 80 4294967297 5 16 20\n");
}

}  // namespace
