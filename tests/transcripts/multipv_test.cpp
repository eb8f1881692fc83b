// MultiPV and the chosen strength in the engine binary: ranked UCI and xboard analysis lines, legal and in order; the one-line search unchanged; a limited strength's moves.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "legal_line.h"
#include "transcript_util.h"
#include "uci_fixture.h"

namespace {

// One "info depth ... multipv K score ... pv ..." line, read.
struct InfoLine {
  int depth = 0;
  int rank = 0;         // 0 when the line names none
  long long score = 0;  // centipawns; a mate as a large number of the mating side's sign
  std::vector<std::string> pv;
};

constexpr long long MateAsCentipawns = 100000;

InfoLine readInfoLine(const std::string& text) {
  InfoLine info;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word == "depth") in >> info.depth;
    else if (word == "multipv") in >> info.rank;
    else if (word == "score") {
      std::string kind;
      long long value = 0;
      in >> kind >> value;
      info.score = kind == "mate" ? (value > 0 ? MateAsCentipawns - value : -MateAsCentipawns - value) : value;
    } else if (word == "pv") {
      while (in >> word) info.pv.push_back(word);
    }
  }
  return info;
}

// The "info depth" lines with a pv, in order.
std::vector<InfoLine> pvLinesOf(const std::string& out) {
  std::vector<InfoLine> lines;
  for (const std::string& line : outputLines(out)) {
    if (line.rfind("info depth ", 0) == 0 && line.find(" pv ") != std::string::npos)
      lines.push_back(readInfoLine(line));
  }
  return lines;
}

// A UCI engine with the modern search.
class MultiPvUci : public UciEngineTest {
 protected:
  void SetUp() override {
    UciEngineTest::SetUp();
    if (HasFatalFailure()) return;
    sendLine(engine, "setoption name Search value Modern");
  }
  // Everything the engine wrote from the go line to its bestmove line; "stop" is sent after stopAfterMs if given.
  std::string searchOutput(const std::string& position, const std::string& go, int stopAfterMs = 0) {
    sendLine(engine, position);
    const std::size_t mark = engine.seen.size();
    sendLine(engine, go);
    if (stopAfterMs > 0) {
      EXPECT_FALSE(waitForOutput(engine, "bestmove ", stopAfterMs)) << engine.seen;
      sendLine(engine, "stop");
    }
    EXPECT_TRUE(waitForOutput(engine, "bestmove ", 60000)) << engine.seen;
    // A read may end inside the bestmove line: wait for the rest of it.
    const long long deadline = transcript_detail::nowMs() + 5000;
    while (engine.seen.find('\n', engine.seen.rfind("bestmove ")) == std::string::npos &&
           transcript_detail::readMore(engine, deadline)) {
    }
    return engine.seen.substr(mark);
  }
};

// Checks that every depth reported shows count lines ranked 1 to count, legal from the FEN, with distinct
// first moves and scores best first, and that the move played is line 1 of the last depth; the lines by depth.
std::map<int, std::vector<InfoLine>> expectRankedLines(const char* fen, const std::string& out, std::size_t count) {
  std::map<int, std::vector<InfoLine>> byDepth;
  for (const InfoLine& info : pvLinesOf(out)) byDepth[info.depth].push_back(info);
  EXPECT_FALSE(byDepth.empty()) << out;
  for (const auto& [depth, lines] : byDepth) {
    EXPECT_EQ(lines.size(), count) << "depth " << depth << "\n" << out;
    std::set<std::string> firstMoves;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].rank, static_cast<int>(k) + 1) << out;
      if (lines[k].pv.empty()) {
        ADD_FAILURE() << "an empty line\n" << out;
        continue;
      }
      EXPECT_TRUE(isLegalLine(fen, lines[k].pv)) << "depth " << depth << " line " << k + 1 << "\n" << out;
      firstMoves.insert(lines[k].pv[0]);
      if (k > 0) {
        EXPECT_LE(lines[k].score, lines[k - 1].score) << "depth " << depth << "\n" << out;
      }
    }
    EXPECT_EQ(firstMoves.size(), lines.size()) << "depth " << depth << "\n" << out;
  }
  if (!byDepth.empty() && !byDepth.rbegin()->second[0].pv.empty()) {
    EXPECT_TRUE(contains(out, "bestmove " + byDepth.rbegin()->second[0].pv[0] + "\n")) << out;
  }
  return byDepth;
}

struct LinesCase {
  const char* fen;
  int depth;
  int depthsReported;  // a mate found ends the search before the depth asked for
};

TEST_F(MultiPvUci, ThreeLinesAtEachDepthDistinctInOrderAndLegal) {
  const LinesCase cases[] = {
      {StartFen, 8, 8},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7, 7},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 5, 1},  // a mate in one ranks first
  };
  sendLine(engine, "setoption name MultiPV value 3");
  for (const LinesCase& c : cases) {
    const std::string out = searchOutput(std::string("position fen ") + c.fen, "go depth " + std::to_string(c.depth));
    EXPECT_EQ(static_cast<int>(expectRankedLines(c.fen, out, 3).size()), c.depthsReported) << out;
  }
}

struct TimedLinesCase {
  int lines;
  const char* go;
  int stopAfterMs;  // 0: the search ends by its own limits
};

// A clock or a "stop" may end the search inside an iteration: only whole iterations are shown, and the
// move played is still line 1 of the last one.
TEST_F(MultiPvUci, TimedAndStoppedSearchesShowWholeRankedIterationsAndPlayLineOne) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const TimedLinesCase cases[] = {
      {2, "go movetime 400", 0},
      {5, "go wtime 4000 btime 4000 winc 0 binc 0", 0},
      {4, "go infinite", 700},
      {3, "go movetime 250", 0},
      {2, "go infinite", 350},
  };
  for (const TimedLinesCase& c : cases) {
    sendLine(engine, "setoption name MultiPV value " + std::to_string(c.lines));
    const std::string out = searchOutput(std::string("position fen ") + fen, c.go, c.stopAfterMs);
    SCOPED_TRACE(c.go);
    expectRankedLines(fen, out, static_cast<std::size_t>(c.lines));
  }
}

// The same output but for the clock's fields, which differ from run to run.
std::string withoutTimes(const std::string& out) {
  std::string kept;
  for (const std::string& line : outputLines(out)) {
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
      if (word == "time" || word == "nps") in >> word;
      else kept += word + " ";
    }
    kept += "\n";
  }
  return kept;
}

TEST_F(MultiPvUci, OneLineSearchesAndReportsAsWithoutTheOption) {
  const std::string position = "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
  const std::string plain = searchOutput(position, "go depth 9");
  sendLine(engine, "setoption name MultiPV value 4");
  sendLine(engine, "ucinewgame");
  searchOutput(position, "go depth 4");
  sendLine(engine, "setoption name MultiPV value 1");
  sendLine(engine, "ucinewgame");
  const std::string single = searchOutput(position, "go depth 9");
  EXPECT_FALSE(contains(single, " multipv ")) << single;
  EXPECT_EQ(withoutTimes(single), withoutTimes(plain));
}

TEST_F(MultiPvUci, BadValuesAreNamedAndTheClassicSearchSaysItShowsOneLine) {
  for (const char* bad : {"0", "65", "many"}) {
    sendLine(engine, std::string("setoption name MultiPV value ") + bad);
    EXPECT_TRUE(waitForOutput(engine, "info string MultiPV must be a whole number from 1 to 64", 5000)) << engine.seen;
  }
  sendLine(engine, "setoption name UCI_Elo value 800");
  EXPECT_TRUE(waitForOutput(engine, "info string UCI_Elo must be a whole number from 1000 to 2200", 5000));
  sendLine(engine, "setoption name UCI_LimitStrength value maybe");
  EXPECT_TRUE(waitForOutput(engine, "info string UCI_LimitStrength must be true or false", 5000));
  sendLine(engine, "setoption name Skill Level value 21");
  EXPECT_TRUE(waitForOutput(engine, "info string Skill Level must be a whole number from 0 to 20", 5000));
  sendLine(engine, "setoption name Search value Classic");
  sendLine(engine, "setoption name MultiPV value 2");
  EXPECT_TRUE(waitForOutput(engine, "info string MultiPV: the Classic search shows one line", 5000)) << engine.seen;
  const std::string out = searchOutput("position startpos", "go depth 4");
  EXPECT_FALSE(contains(out, " multipv ")) << out;
}

// Limited by UCI_Elo or by a skill level below the top, alike.
struct StrengthSetting {
  const char* name;
  std::vector<const char*> lines;
};
void PrintTo(const StrengthSetting& setting, std::ostream* out) { *out << setting.name; }
class LimitedStrengthUci : public MultiPvUci, public ::testing::WithParamInterface<StrengthSetting> {};

TEST_P(LimitedStrengthUci, PlaysLegalMovesOnItsBudgetShowingOneLine) {
  sendLine(engine, "setoption name Search value Classic");
  for (const char* line : GetParam().lines) sendLine(engine, line);
  std::string moves;
  for (int ply = 0; ply < 6; ++ply) {
    const std::string out = searchOutput("position startpos moves" + moves, "go wtime 60000 btime 60000");
    const std::size_t at = out.rfind("bestmove ");
    ASSERT_NE(at, std::string::npos);
    const std::string move = out.substr(at + 9, out.find('\n', at) - at - 9);
    std::vector<std::string> played;
    std::istringstream in(moves + " " + move);
    for (std::string m; in >> m;) played.push_back(m);
    EXPECT_TRUE(isLegalLine(StartFen, played)) << moves << " " << move;
    EXPECT_FALSE(contains(out, " multipv ")) << out;
    // The modern search ran, whatever search is chosen: its lines name the selective depth.
    EXPECT_TRUE(contains(out, " seldepth ")) << out;
    moves += " " + move;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LimitedStrengthUci,
    ::testing::Values(StrengthSetting{"Elo", {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1200"}},
                      StrengthSetting{"SkillLevel", {"setoption name Skill Level value 3"}}),
    [](const ::testing::TestParamInfo<StrengthSetting>& setting) { return std::string(setting.param.name); });

TEST(MultiPvXboard, AnAnalysisShowsTheChosenNumberOfLinesAtEachDepth) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  EngineProcess engine;
  ASSERT_TRUE(startEngine(engine, {}, dir));
  for (const char* line : {"xboard", "protover 2", "option Search=Modern", "option MultiPV=2", "post", "analyze"}) {
    sendLine(engine, line);
  }
  ASSERT_TRUE(waitForOutput(engine, "\n7 ", 60000)) << engine.seen;
  sendLine(engine, "exit");
  sendLine(engine, "quit");
  EXPECT_EQ(stopEngine(engine), 0);
  std::map<int, std::vector<std::string>> firstMoves;
  for (const std::string& line : outputLines(engine.seen)) {
    std::istringstream in(line);
    int depth = 0;
    long long score = 0, time = 0, nodes = 0;
    std::string first;
    if (!(in >> depth >> score >> time >> nodes >> first)) continue;
    EXPECT_NE(first[0], '(') << line;  // protocol 2's analysis lines open with the move itself
    firstMoves[depth].push_back(first);
  }
  ASSERT_GE(firstMoves.size(), 6u) << engine.seen;
  for (int depth = 1; depth <= 6; ++depth) {
    ASSERT_EQ(firstMoves[depth].size(), 2u) << "depth " << depth << "\n" << engine.seen;
    EXPECT_NE(firstMoves[depth][0], firstMoves[depth][1]) << "depth " << depth;
  }
  removeDir(dir);
}

}  // namespace
