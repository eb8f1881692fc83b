// The Search and Threads options in every protocol and on the command line, the modern search's reports and its time use under them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/timeman.h"
#include "makeunmake/makeunmake.h"
#include "modern/searchparams.h"
#include "transcript_util.h"
#include "uci_fixture.h"

namespace {

// The move of a "bestmove" line.
std::string moveOfBestLine(const std::string& line) { return line.substr(std::string("bestmove ").size()); }

// The last "info depth" line before the end of the text.
std::string lastInfoLine(const std::string& text) {
  const std::size_t at = text.rfind("info depth");
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

// Whether the long algebraic move is legal in the position of the FEN (promotion letter included).
bool isLegalUciMove(const char* fen, const std::string& text) {
  std::uint8_t side = White;
  const char* error = "";
  if (!loadFen(thePosition, fen, side, &error) || text.size() < 4) return false;
  const int from = squareFromText(text.c_str());
  const int to = squareFromText(text.c_str() + 2);
  if (from == NO_SQUARE || to == NO_SQUARE) return false;
  const int kind = thePosition.board[from] < 0 ? -thePosition.board[from] : thePosition.board[from];
  int promotion = NoKind;
  if (text.size() == 5) promotion = std::string(" pnbrq").find(text[4]);
  ScoredMove found{0, 0};
  const Move wanted = encodeMove(from, to, kind, 0, false, false, promotion == static_cast<int>(std::string::npos) ? 0 : promotion);
  return findLegalMove(thePosition, RootPly, side, wanted, found) == MoveLookup::Legal &&
         movePromotion(found.move) == promotion;
}

// A UCI engine with the modern search on two threads.
class ModernUci : public UciEngineTest {
 protected:
  void SetUp() override {
    UciEngineTest::SetUp();
    if (HasFatalFailure()) return;
    sendLine(engine, "setoption name Search value Modern");
    sendLine(engine, "setoption name Threads value 2");
    sendLine(engine, "setoption name Hash value 8");
  }
  std::string bestMoveAfter(const std::string& position, const std::string& go, int timeoutMs = 20000) {
    sendLine(engine, position);
    sendLine(engine, go);
    std::string line;
    if (!waitForOutput(engine, "bestmove ", timeoutMs, &line)) return "<none>";
    return moveOfBestLine(line);
  }
};

TEST_F(ModernUci, ReportsCarrySelectiveDepthAndTableFillAndEndInALegalMove) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  const std::string move = bestMoveAfter(std::string("position fen ") + fen, "go depth 9");
  EXPECT_TRUE(isLegalUciMove(fen, move)) << move << "\n" << engine.seen;
  const std::string info = lastInfoLine(engine.seen);
  EXPECT_TRUE(std::regex_search(info, std::regex("^info depth 9 seldepth \\d+ score cp -?\\d+ nodes \\d+ nps \\d+ "
                                                 "hashfull \\d+ time \\d+ pv ")))
      << info;
  // The reported line starts with the move played.
  EXPECT_TRUE(contains(info, " pv " + move)) << info;
}

TEST_F(ModernUci, MatesAreReportedInMovesAndUnderpromotionsArePlayed) {
  EXPECT_EQ(bestMoveAfter("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 6"), "d1d8");
  EXPECT_TRUE(contains(lastInfoLine(engine.seen), "score mate 1 ")) << engine.seen;
  // The knight promotion forks king and queen.
  EXPECT_EQ(bestMoveAfter("position fen 8/1k1P1q2/8/8/8/8/8/7K w - - 0 1", "go depth 8"), "d7d8n");
}

TEST_F(ModernUci, AnInfiniteSearchAnswersIsreadyAndStopsOnStop) {
  sendLine(engine, "position startpos moves e2e4 e7e5");
  sendLine(engine, "go infinite");
  ASSERT_TRUE(waitForOutput(engine, "info depth 3", 10000)) << engine.seen;
  sendLine(engine, "isready");
  ASSERT_TRUE(waitForOutput(engine, "readyok", 5000)) << engine.seen;
  EXPECT_EQ(engine.pending.find("bestmove"), std::string::npos) << engine.seen;
  const long long before = transcript_detail::nowMs();
  sendLine(engine, "stop");
  std::string line;
  ASSERT_TRUE(waitForOutput(engine, "bestmove ", 5000, &line)) << engine.seen;
  EXPECT_LT(transcript_detail::nowMs() - before, 3000);
  EXPECT_TRUE(isLegalUciMove("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", moveOfBestLine(line)))
      << line;
}

TEST_F(ModernUci, AClockIsKeptWithBothThreads) {
  const long long before = transcript_detail::nowMs();
  const std::string move = bestMoveAfter("position startpos", "go wtime 2000 btime 2000 winc 0 binc 0", 10000);
  // The time manager gives a move a share of the clock: far below the two seconds left.
  EXPECT_LT(transcript_detail::nowMs() - before, 1500);
  EXPECT_TRUE(isLegalUciMove(StartFen, move)) << move;
}

// The limits the engine works out for a UCI clock in milliseconds, at the default Move Overhead (10 ms).
MoveTimeLimits uciClockLimits(std::int32_t ownMs, std::int32_t opponentMs, std::int32_t incrementMs) {
  SearchLimits limits;
  limits.timeRule = TimeRule::Managed;
  limits.clock = ownMs / 10;
  limits.opponentClock = opponentMs / 10;
  limits.increment = incrementMs / 10;
  limits.moveOverhead = 1;
  return moveTimeLimits(limits);
}

// The pipes and the process's start of the search, beyond the hard limit the engine keeps to itself.
constexpr long long AnswerLatencyMs = 500;

// A one-thread modern engine without its book, its table small, the scaling on or off.
class TimedModernUci : public ModernUci {
 protected:
  void SetUp() override {
    ModernUci::SetUp();
    if (HasFatalFailure()) return;
    for (const char* line : {"setoption name Threads value 1", "setoption name OwnBook value false"}) {
      sendLine(engine, line);
    }
  }
  // The milliseconds from the go line to the best move, which must be legal.
  long long answerTime(const char* fen, std::int32_t ownMs, std::int32_t opponentMs, std::int32_t incrementMs) {
    sendLine(engine, "ucinewgame");
    sendLine(engine, "isready");
    EXPECT_TRUE(waitForOutput(engine, "readyok", 10000)) << engine.seen;
    const std::string go = "go wtime " + std::to_string(ownMs) + " btime " + std::to_string(opponentMs) + " winc " +
                           std::to_string(incrementMs) + " binc " + std::to_string(incrementMs);
    const long long before = transcript_detail::nowMs();
    const std::string move = bestMoveAfter(std::string("position fen ") + fen, go);
    const long long spent = transcript_detail::nowMs() - before;
    EXPECT_TRUE(isLegalUciMove(fen, move)) << move << "\n" << engine.seen;
    return spent;
  }
};

const char* const QueenHangs = "rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
const char* const KiwiPete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const RookEnding = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

// However the soft limit is scaled, the hard limit ends the move: from a bullet clock to a longer one,
// in a quiet position, a sharp one and one where the move is plain, the scaling on and off.
TEST_F(TimedModernUci, UnderAClockEveryMoveComesWithinTheHardLimit) {
  struct Clock {
    std::int32_t ownMs, opponentMs, incrementMs;
  };
  const Clock clocks[] = {{1000, 1000, 10}, {150, 300, 10}, {10000, 10000, 100}, {20000, 5000, 0}};
  for (const char* off : {"checkext,fp", "checkext,fp,timescale"}) {
    sendLine(engine, std::string("setoption name ModernOff value ") + off);
    for (const char* fen : {StartFen, KiwiPete, RookEnding, QueenHangs}) {
      for (const Clock& c : clocks) {
        SCOPED_TRACE(testing::Message() << off << " off, " << fen << ", " << c.ownMs << "/" << c.opponentMs << "+"
                                        << c.incrementMs);
        const MoveTimeLimits limits = uciClockLimits(c.ownMs, c.opponentMs, c.incrementMs);
        EXPECT_LE(answerTime(fen, c.ownMs, c.opponentMs, c.incrementMs), limits.hard * 10 + AnswerLatencyMs);
      }
    }
  }
  EXPECT_FALSE(contains(engine.seen, "info string ModernOff")) << engine.seen;
}

// Switched off, the scaling leaves the soft limit as it was: no iteration ends the move before it, even
// where the scaled limit is far shorter (the queen taken at once, every iteration).
TEST_F(TimedModernUci, WithTheScalingOffNoMoveEndsBeforeTheUnscaledSoftLimit) {
  const std::int32_t clockMs = 60000;
  const MoveTimeLimits limits = uciClockLimits(clockMs, clockMs, 0);
  ASSERT_LT(limits.soft * 10, 2000);
  sendLine(engine, "setoption name ModernOff value checkext,fp,timescale");
  for (const char* fen : {QueenHangs, StartFen}) {
    SCOPED_TRACE(fen);
    const long long spent = answerTime(fen, clockMs, clockMs, 0);
    // The engine's clock reads whole centiseconds: its soft limit may fall due a centisecond early.
    EXPECT_GE(spent, (limits.soft - 1) * 10);
    EXPECT_LE(spent, limits.hard * 10 + AnswerLatencyMs);
  }
}

TEST(ModernOptions, BadValuesAreRefusedWithAReasonAndLeaveTheSearchAsItWas) {
  const RunResult r = runTarzo(
      "uci\nsetoption name Search value Classic\nsetoption name Search value Fast\nsetoption name Threads value 0\n"
      "setoption name Threads value 65\n"
      "setoption name Threads value two\nposition startpos\ngo depth 2\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(countOf(r.out, "info string Search must be Classic or Modern\n"), 1) << r.out;
  EXPECT_EQ(countOf(r.out, "info string Threads must be a whole number from 1 to 64\n"), 3) << r.out;
  // Still the classic search: its lines carry no selective depth.
  EXPECT_TRUE(contains(r.out, "info depth 1 score ")) << r.out;
  EXPECT_FALSE(contains(r.out, "seldepth")) << r.out;
  EXPECT_TRUE(contains(r.out, "bestmove ")) << r.out;
}

// The nodes of a session's last "info depth" line; -1 without one.
long long nodesOfLastInfo(const std::string& out) {
  std::smatch found;
  const std::string line = lastInfoLine(out);
  return std::regex_search(line, found, std::regex(" nodes (\\d+) ")) ? std::stoll(found[1]) : -1;
}

// A session's output once its settings are sent and a search to depth 9 has ended (a quit sent with the search
// would stop it early).
std::string searchAfter(const std::vector<std::string>& settings) {
  const std::string dir = makeTempDir();
  EngineProcess engine;
  if (dir.empty() || !startEngine(engine, {}, dir)) return "";
  sendLine(engine, "uci");
  for (const std::string& line : settings) sendLine(engine, line);
  sendLine(engine, "position startpos");
  sendLine(engine, "go depth 9");
  const bool ended = waitForOutput(engine, "bestmove ", 30000);
  sendLine(engine, "quit");
  stopEngine(engine);
  removeDir(dir);
  return ended ? engine.seen : "";
}

// A search parameter is a hidden option: not listed, but setoption sets the search's value (a new game keeps it),
// and a value out of its range is refused with the range, the value before it kept.
TEST(ModernOptions, SearchParametersAreHiddenButSetTheSearchAndRefuseValuesOutOfRange) {
  const std::string plain = searchAfter({});
  const std::string set = searchAfter({"setoption name LmrDivisor value 120"});
  const std::string refused =
      searchAfter({"setoption name LmrDivisor value 120", "setoption name LmrDivisor value 119",
                   "setoption name lmrdivisor value 401", "setoption name LmrDivisor value wide"});
  // Match runners set the options once and start every further game with ucinewgame.
  const std::string newGame = searchAfter({"setoption name LmrDivisor value 120", "ucinewgame"});
  for (const std::string* out : {&plain, &set, &refused, &newGame}) ASSERT_TRUE(contains(*out, "bestmove ")) << *out;
  for (const SearchParamRow& row : SearchParamRows) {
    EXPECT_FALSE(contains(plain, std::string("option name ") + row.name + " ")) << row.name;
  }
  EXPECT_EQ(countOf(refused, "info string LmrDivisor must be a whole number from 120 to 400\n"), 3) << refused;
  EXPECT_FALSE(contains(set, "info string")) << set;
  const long long defaultNodes = nodesOfLastInfo(plain);
  EXPECT_GT(defaultNodes, 0) << plain;
  EXPECT_NE(nodesOfLastInfo(set), defaultNodes) << set;
  EXPECT_EQ(nodesOfLastInfo(refused), nodesOfLastInfo(set)) << refused;
  EXPECT_EQ(nodesOfLastInfo(newGame), nodesOfLastInfo(set)) << newGame;
}

TEST(ModernOptions, XboardAnnouncesTheOptionAndPlaysWithItAndWithCores) {
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  EngineProcess engine;
  ASSERT_TRUE(startEngine(engine, {}, dir));
  sendLine(engine, "xboard");
  sendLine(engine, "protover 2");
  ASSERT_TRUE(waitForOutput(engine, "feature option=\"Search -combo *Classic /// Modern\"\n", 5000)) << engine.seen;
  ASSERT_TRUE(waitForOutput(engine, "feature done=1\n", 5000))
      << engine.seen;
  for (const char* line : {"option Search=Modern", "cores 2", "new", "post", "sd 6", "go"}) sendLine(engine, line);
  // Nothing more is sent until the move: any input would stop the search.
  ASSERT_TRUE(waitForOutput(engine, "move ", 30000)) << engine.seen;
  sendLine(engine, "option Search=Quick");
  EXPECT_TRUE(waitForOutput(engine, "Error (bad option): option Search=Quick\n", 5000)) << engine.seen;
  sendLine(engine, "cores 0");
  EXPECT_TRUE(waitForOutput(engine, "Error (bad core count): cores 0\n", 5000)) << engine.seen;
  // Thinking lines up to depth 6, then the whole move.
  EXPECT_TRUE(std::regex_search(engine.seen, std::regex("\n6 -?\\d+ \\d+ \\d+ [a-h][1-8]"))) << engine.seen;
  EXPECT_TRUE(std::regex_search(engine.seen, std::regex("\nmove [a-h][1-8][a-h][1-8]\n"))) << engine.seen;
  sendLine(engine, "quit");
  EXPECT_EQ(stopEngine(engine), 0);
  removeDir(dir);
}

struct UnderpromotionCase {
  const char* name;
  std::vector<const char*> setup;  // up to the search
  const char* moveLine;            // how the session writes its own move
};

// The knight promotion forks king and queen. Written without its letter it would be read as a queen, and
// the interface's board and the engine's would part: its next legal move refused, its lines illegal.
TEST(ModernOptions, AnUnderpromotionIsWrittenWithItsPieceInEverySession) {
  const UnderpromotionCase cases[] = {
      {"xboard",
       {"xboard", "protover 2", "option Search=Modern", "setboard 8/1k1P1q2/8/8/8/8/8/7K w - - 0 1", "post", "sd 8",
        "go"},
       "\nmove "},
      {"console", {"search modern", "setboard 8/1k1P1q2/8/8/8/8/8/7K w - - 0 1", "sd 8", "go"}, "My move: "},
  };
  for (const UnderpromotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    EngineProcess engine;
    ASSERT_TRUE(startEngine(engine, {"--no-log"}, dir));
    for (const char* line : c.setup) sendLine(engine, line);
    // Nothing more is sent until the move: any input would stop the search.
    ASSERT_TRUE(waitForOutput(engine, std::string(c.moveLine) + "d7d8n\n", 30000)) << engine.seen;
    EXPECT_TRUE(contains(engine.seen, " d7d8n b7")) << engine.seen;  // the line shown names the knight too
    sendLine(engine, "b7a6");
    // The engine's board holds the knight: it takes the queen with it.
    EXPECT_TRUE(waitForOutput(engine, std::string(c.moveLine) + "d8f7\n", 30000)) << engine.seen;
    EXPECT_FALSE(contains(engine.seen, "Illegal move")) << engine.seen;
    sendLine(engine, "quit");
    EXPECT_EQ(stopEngine(engine), 0);
    removeDir(dir);
  }
}

TEST(ModernOptions, AFirstProtocolSessionReadsOptionAndCoresAsBefore) {
  // Without "protover 2" the words were never offered: their lines are read and nothing is answered.
  const RunResult r = runTarzo("xboard\noption Search=Quick\ncores 0\noption Search=Modern\nnew\nsd 3\ngo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_FALSE(contains(r.out, "Error")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nmove ")) << r.out;
}

TEST(ModernOptions, TheConsoleSetsAndShowsTheSearchAndThreads) {
  const RunResult r = runTarzo("help\nsearch modern\nthreads 3\nsearch sideways\nthreads 99\nboard\nsd 5\ne2e4\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "search classic|modern  the search that plays")) << r.out;
  EXPECT_TRUE(contains(r.out, "Search: Modern\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Threads: 3\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Error (search classic or modern): search sideways\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Error (threads 1 to 64): threads 99\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Search: Modern    Threads: 3\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "My move: ")) << r.out;
}

TEST(ModernOptions, TheCommandLineBenchPrintsNodesAndSpeedWithEitherSearch) {
  const std::regex lastLineShape("^\\d+ nodes \\d+ nps$");
  // A shallow classic bench: the full one (the signature, checked by the bench test) takes long under the sanitizers.
  const auto nodesOf = [](const RunResult& r) { return lastLine(r.out).substr(0, lastLine(r.out).find(' ')); };
  const RunResult classic = runTarzo("", {"--search", "classic", "bench", "5"});
  EXPECT_EQ(classic.exitStatus, 0);
  EXPECT_TRUE(std::regex_match(lastLine(classic.out), lastLineShape)) << classic.out;
  const RunResult modern = runTarzo("", {"--search", "modern", "bench", "7"});
  EXPECT_EQ(modern.exitStatus, 0);
  EXPECT_TRUE(std::regex_match(lastLine(modern.out), lastLineShape)) << modern.out;
  EXPECT_EQ(outputLines(modern.out).size(), 1u) << modern.out;
  // The same bench twice gives the same count: one thread searches deterministically.
  const RunResult again = runTarzo("", {"bench", "7", "--search", "modern"});
  EXPECT_EQ(nodesOf(again), nodesOf(modern));
  // Without --search the bench is of the search UCI plays by default, the modern one.
  const RunResult byDefault = runTarzo("", {"bench", "7"});
  EXPECT_EQ(nodesOf(byDefault), nodesOf(modern));
  EXPECT_NE(nodesOf(runTarzo("", {"--search", "classic", "bench", "7"})), nodesOf(modern));
  const RunResult bad = runTarzo("", {"--search", "fast"});
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_TRUE(contains(bad.err, "--search takes classic or modern")) << bad.err;
  const RunResult badDepth = runTarzo("", {"bench", "0"});
  EXPECT_EQ(badDepth.exitStatus, 2);
}

TEST(ModernOptions, TheWinAtChessSuiteLoadsWholeAndIsScored) {
  const ToolRun run = runTool(std::string("epd ") + TARZO_SOURCE_DIR + "/tests/data/wac.epd --depth 1 --search modern");
  EXPECT_EQ(run.status, 0) << run.out;
  // Every line loads and names legal best moves; the suite's positions are all searched.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nmodern search: \\d+ of 300 positions solved, 0 faults\n$")))
      << lastLine(run.out);
  EXPECT_EQ(countOf(run.out, " solved ") + countOf(run.out, " missed "), 300);
  const ToolRun bad = runTool("epd /nonexistent/suite.epd --depth 1", true);
  EXPECT_EQ(bad.status, 2);
}

// The tactical suites load whole, and their listing gives every move in coordinates for programs that drive
// other engines through them.
TEST(ModernOptions, TheTacticalSuitesListTheirMovesInCoordinates) {
  struct Suite {
    const char* file;
    int positions;
    const char* line;  // one listed line, the FEN with the move counters the listing adds
  };
  const Suite suites[] = {
      {"eret.epd", 111, "ERET 001 - Relief\tr1bqk1r1/1p1p1n2/p1n2pN1/2p1b2Q/2P1Pp2/1PN5/PB4PP/R4RK1 w q - 0 1\tbm f1f4\tam \n"},
      {"arasan2020-100.epd", 100,
       "arasan20.17\t3r1rk1/q4pp1/n1bNp2p/p7/pn2P1N1/6P1/1P1Q1PBP/2RR2K1 w - - 0 1\tbm g4h6 e4e5\tam \n"},
      {"arasan2020-100.epd", 100,
       "arasan20.50\tk1b4r/1p3p2/pq2pNp1/5n1p/P3QP2/1P1R1BPP/2P5/1K6 b - - 0 1\tbm \tam f5g3\n"},
  };
  for (const Suite& suite : suites) {
    const ToolRun run = runTool(std::string("epd ") + TARZO_SOURCE_DIR + "/tests/data/" + suite.file + " --list");
    EXPECT_EQ(run.status, 0) << suite.file << run.out;
    EXPECT_EQ(countOf(run.out, "\n"), suite.positions) << suite.file;
    EXPECT_TRUE(contains(run.out, suite.line)) << suite.file;
    EXPECT_FALSE(contains(run.out, "no legal move")) << run.out;
  }
  const ToolRun unlisted = runTool("epd /nonexistent/suite.epd --list", true);
  EXPECT_EQ(unlisted.status, 2);
}

TEST(ModernOptions, TheToolSearchesAndBenchesWithTheModernSearch) {
  const ToolRun search = runTool("search \"8/1k1P1q2/8/8/8/8/8/7K w - - 0 1\" 8 --search modern");
  EXPECT_TRUE(contains(search.out, "bestmove d7d8n ")) << search.out;  // the knight named
  const ToolRun bench = runTool("bench --search modern");
  EXPECT_TRUE(std::regex_search(bench.out, std::regex("position 10: bestmove \\S+ score -?\\d+ nodes \\d+\n"
                                                      "bench nodes \\d+ time \\d+ ms nps \\d+\n$")))
      << bench.out;
  const ToolRun bad = runTool("bench --search", true);
  EXPECT_TRUE(contains(bad.out, "--search takes classic or modern")) << bad.out;
}

}  // namespace
