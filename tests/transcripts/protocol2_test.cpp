// Protocol 2 sessions of the engine binary: handshake, ping order, setboard, move now, st/sd, memory, analysis, and protocol 1 unchanged.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "modern/tablebase.h"
#include "transcript_util.h"

namespace {

const std::string Features =
    "feature myname=\"Tarzo 2.1.1\" setboard=1 ping=1 usermove=0 san=0 time=1 draw=1 sigint=0 sigterm=0 reuse=1 "
    "analyze=1 colors=0 memory=1 name=0 ics=0 pause=0 nps=0 debug=0 smp=1 exclude=0 "
    "variants=\"normal,fischerandom\" " +
    std::string(tablebasesAvailable() ? "egt=\"syzygy\" " : "") +
    "option=\"Log File -string Tarzo.log\" done=0\n"
    "feature option=\"Search -combo *Classic /// Modern\"\n"
    "feature option=\"MultiPV -spin 1 1 64\"\n"
    "feature option=\"Strength -spin 0 0 2200\"\n"
    "feature option=\"EvalFile -string " TARZO_EVALFILE_NAME "\"\n"
    "feature done=1\n";

// What the interface sends first, with the replies of the two words after the first prompt.
const std::string HandshakeOutput = Banner + "Whit : \n" + Features;


// Numbers at the start of a line: a thinking line "depth score time nodes pv" has four.
std::vector<long long> leadingNumbers(const std::string& line) {
  std::vector<long long> numbers;
  std::istringstream in(line);
  std::string field;
  while (in >> field) {
    char* end = nullptr;
    const long long value = std::strtoll(field.c_str(), &end, 10);
    if (field.empty() || *end != 0) break;
    numbers.push_back(value);
  }
  return numbers;
}

bool isThinkingLine(const std::string& line) { return leadingNumbers(line).size() >= 4; }

// An engine in its own directory that has done the handshake.
class ProtocolSession : public ::testing::Test {
 protected:
  std::string dir;
  EngineProcess engine;

  void SetUp() override {
    dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(startEngine(engine, {}, dir));
    sendLine(engine, "xboard");
    sendLine(engine, "protover 2");
    ASSERT_TRUE(waitForOutput(engine, "feature ", 10000)) << engine.seen;
  }
  void TearDown() override {
    sendLine(engine, "quit");
    EXPECT_EQ(stopEngine(engine), 0) << engine.seen;
    removeDir(dir);
  }

  // Sends the lines and waits for the move line; returns the thinking lines before it.
  std::vector<std::string> thinkingUntilMove(int timeoutMs, std::string* moveLine = nullptr) {
    std::vector<std::string> thinking;
    const bool moved = waitForLine(
        engine,
        [&](const std::string& line) {
          if (isThinkingLine(line)) thinking.push_back(line);
          return line.rfind("move ", 0) == 0;
        },
        timeoutMs, moveLine);
    EXPECT_TRUE(moved) << engine.seen;
    return thinking;
  }
};

TEST(ProtocolTwo, HandshakeAnswersAtOnceWithOneFeatureLineAndNothingToTheNegotiation) {
  const RunResult r = runTarzo(XboardHandshake + "accepted myname\nrejected san\naccepted done\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // "accepted" and "rejected" get no empty line each (an interface sends one per feature); "quit" still does.
  EXPECT_EQ(r.out, HandshakeOutput + "\n");
}

// The star marks the value in use, so that an interface shows and saves it: the search the command line chose.
TEST(ProtocolTwo, FeaturesAnnounceTheOptionsAtTheirValuesInUse) {
  const RunResult r = runTarzo(XboardHandshake + "quit\n", {"--search", "modern"});
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "\nfeature option=\"Search -combo Classic /// *Modern\"\n")) << r.out;
}

TEST(ProtocolTwo, InterfaceWordsAreNeverTakenForMoves) {
  const RunResult r = runTarzo(XboardHandshake +
                               "accepted setboard\nrejected usermove\ncomputer\nrandom\nname Fairy-Max 5.0b\n"
                               "ics -\nrating 2100 1900\nhint\nbk\ndraw\nnps 50000\npost\nnopost\npost\n?\n"
                               "playother\ncores 2\negtpath syzygy /tmp\noption Hash=16\nvariant normal\npause\n"
                               "resume\neasy\nhard\ntime 6000\notim 6000\n.\n"
                               "force\ne2e4\ne2e5\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // Only the one real move refused says "Illegal move"; the start position was still there for e2e4.
  EXPECT_EQ(r.out.find("Illegal move"), r.out.find("Illegal move: e2e5\n")) << r.out;
  EXPECT_NE(r.out.find("Illegal move: e2e5\n"), std::string::npos) << r.out;
  EXPECT_TRUE(contains(r.out, "\ne2e4\n")) << r.out;
  // "easy" and "hard" set pondering here: the first protocol's notice is not theirs.
  EXPECT_FALSE(contains(r.out, "(no pondering)")) << r.out;
}

TEST(ProtocolTwo, PingIsAnsweredAfterTheMoveOfTheSearchBeforeIt) {
  const RunResult r = runTarzo(XboardHandshake + "new\nlevel 40 5 0\nping 3\ngo\nping 7\nquit\n");
  ASSERT_FALSE(r.timedOut);
  const std::size_t firstPong = r.out.find("pong 3\n");
  const std::size_t move = r.out.find("\nmove ");
  const std::size_t pong = r.out.find("\npong 7\n");
  ASSERT_NE(firstPong, std::string::npos) << r.out;
  ASSERT_NE(move, std::string::npos) << r.out;
  ASSERT_NE(pong, std::string::npos) << r.out;
  EXPECT_LT(firstPong, move);
  EXPECT_LT(move, pong);
}

TEST(ProtocolTwo, SetboardTakesCastlingAndEnPassantFromTheFen) {
  const RunResult r = runTarzo(
      XboardHandshake + "new\nforce\n"
      "setboard rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3\n"
      "e5f6\n"
      "setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQq - 0 1\n"
      "e1g1\ne8c8\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_FALSE(contains(r.out, "Illegal")) << r.out;
  EXPECT_FALSE(contains(r.out, "tellusererror")) << r.out;
  EXPECT_TRUE(contains(r.out, "\ne5f6\n\n\ne1g1\n\ne8c8\n")) << r.out;
  // The last position: both sides castled.
  EXPECT_TRUE(contains(r.journal, "+0+0-6-4+0+0+0-4\n")) << r.journal;
  EXPECT_TRUE(contains(r.journal, "+4+0+0+0+0+4+6+0\n")) << r.journal;
}

TEST(ProtocolTwo, RefusedSetboardKeepsThePreviousPositionAndSide) {
  const RunResult r = runTarzo(XboardHandshake + "new\nforce\n"
                               "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n"
                               "setboard 4k3/8/8/8/8/8/8/8 b - - 0 1\n"  // no White king
                               "setboard not a position\n"
                               "e2e4\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "\n\ntellusererror Illegal position\ntellusererror Illegal position\ne2e4\n")) << r.out;
  EXPECT_TRUE(contains(r.journal, "+0+0+0+0+1+0+0+0\n+0+0+0+0+0+0+0+0\n+0+0+0+0+0+0+0+0\n+0+0+0+0+6+0+0+0\n"))
      << r.journal;
  EXPECT_FALSE(contains(r.out, "Illegal move")) << r.out;
}

TEST(ProtocolTwo, SetboardWithBlackToMoveLetsTheEnginePlayBlack) {
  const RunResult r = runTarzo(XboardHandshake + "new\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\ngo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "\nmove e8")) << r.out;
}

TEST(ProtocolTwo, V1SessionIsUnchanged) {
  // A game as a protocol 1 interface drives it; every byte is as before the protocol 2 words existed,
  // but for undo in force mode, which no longer makes the engine move.
  const RunResult r = runTarzo(
      "xboard\nnew\nrandom\nlevel 40 5 0\npost\nhard\neasy\nforce\ne2e4\ne7e5\nwhite\n"
      "undo\nforce\nblack\nresult 1-0 {White mates}\nnew\nfoo\nexit\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  const std::string beforeUndo = Banner + "Whit : \n\n\n\n\n(no pondering)\n\n(no pondering)\n\n\ne2e4\n\ne7e5\n\n\n";
  ASSERT_EQ(r.out.substr(0, beforeUndo.size()), beforeUndo) << r.out;
  // "undo" in force mode takes back e7e5 and nothing moves (the engine once played Black here).
  EXPECT_EQ(r.out.substr(beforeUndo.size()), "\n\n\n\n\nIllegal move: foo\n\n\n");
}

TEST_F(ProtocolSession, MoveNowEndsALongSearchPromptly) {
  sendLine(engine, "new");
  sendLine(engine, "level 40 60 0");  // two minutes for this move
  sendLine(engine, "go");
  ASSERT_TRUE(waitForLine(engine, isThinkingLine, 10000)) << engine.seen;
  usleep(500000);
  EXPECT_FALSE(contains(engine.pending, "move ")) << engine.seen;
  const long long sent = transcript_detail::nowMs();
  sendLine(engine, "?");
  thinkingUntilMove(5000);
  EXPECT_LT(transcript_detail::nowMs() - sent, 500) << engine.seen;
  // Read after the move, the word changes nothing: the next ping is answered, no second move comes.
  sendLine(engine, "ping 1");
  std::string line;
  ASSERT_TRUE(waitForLine(engine, [](const std::string& l) { return !l.empty(); }, 5000, &line));
  EXPECT_EQ(line, "pong 1");
}

TEST_F(ProtocolSession, FixedMoveTimeIsAHardLimit) {
  sendLine(engine, "new");
  sendLine(engine, "level 40 60 0");
  sendLine(engine, "st 1");
  const long long sent = transcript_detail::nowMs();
  sendLine(engine, "go");
  thinkingUntilMove(5000);
  const long long elapsed = transcript_detail::nowMs() - sent;
  EXPECT_LT(elapsed, 1100) << engine.seen;
  EXPECT_GT(elapsed, 500) << "the second was used";
}

TEST_F(ProtocolSession, DepthLimitStopsEverySearchAtThatDepthAndInterruptsChangeNothing) {
  sendLine(engine, "new");
  sendLine(engine, "level 40 60 0");
  sendLine(engine, "sd 3");
  sendLine(engine, "ping 1");
  ASSERT_TRUE(waitForOutput(engine, "pong 1", 5000)) << engine.seen;
  // An interrupt while the engine waits for a word must not cut the search that follows.
  kill(engine.pid, SIGINT);
  usleep(100000);
  sendLine(engine, "go");
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    std::string moveLine;
    const std::vector<std::string> thinking = thinkingUntilMove(20000, &moveLine);
    ASSERT_FALSE(thinking.empty()) << engine.seen;
    long long deepest = 0;
    for (const std::string& line : thinking) deepest = std::max(deepest, leadingNumbers(line)[0]);
    EXPECT_EQ(deepest, 3) << engine.seen;
    EXPECT_EQ(leadingNumbers(thinking.back())[0], 3) << "the last thinking line";
    // No line comes twice, with only its time and nodes grown: the statistics line no longer repeats the last.
    std::set<std::string> seen;
    for (const std::string& line : thinking) {
      std::istringstream fields(line);
      std::string depth, score, time, nodes, moves;
      fields >> depth >> score >> time >> nodes;
      std::getline(fields, moves);
      EXPECT_TRUE(seen.insert(depth + " " + score + moves).second) << "repeated: " << line << "\n" << engine.seen;
    }
    if (turn == 0) sendLine(engine, "e7e6");  // legal after any first move of White
  }
}

TEST_F(ProtocolSession, MemoryRebuildsTheTableAndRefusesBadSizes) {
  sendLine(engine, "memory 8");
  ASSERT_TRUE(waitForOutput(engine, "Tranposition: 524288 positions", 5000)) << engine.seen;
  for (const char* bad : {"0", "4096", "lots"}) {
    sendLine(engine, std::string("memory ") + bad);
    std::string line;
    ASSERT_TRUE(waitForLine(engine, [](const std::string& l) { return !l.empty(); }, 5000, &line));
    EXPECT_EQ(line, std::string("Error (bad memory size): memory ") + bad);
  }
  // The new table serves the next search.
  sendLine(engine, "new");
  sendLine(engine, "sd 4");
  sendLine(engine, "go");
  thinkingUntilMove(20000);
}

TEST(ProtocolTwo, MemoryThatCannotBeAllocatedKeepsTheOldTable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit below allows";
#else
  RunResult r;
  ASSERT_TRUE(runTarzoWithAddressSpaceCap(400ull << 20, XboardHandshake + "memory 1000\nnew\nsd 2\ngo\nquit\n", {}, r));
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(contains(r.out, HandshakeOutput + "Error (not enough memory): memory 1000\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nmove ")) << r.out;
#endif
}

// The numbers of a "stat01: time nodes ply mvleft mvtot mvname" line. The search writes such lines
// too, before each root move, but without the move name that the answer to "." carries.
std::vector<long long> statusFields(const std::string& line) {
  if (line.rfind("stat01: ", 0) != 0) return {};
  return leadingNumbers(line.substr(8));
}

bool isStatusAnswer(const std::string& line) {
  const std::vector<long long> fields = statusFields(line);
  if (fields.size() != 5) return false;
  const std::string last = line.substr(line.rfind(' ') + 1);
  return last.size() == 4 && last[0] >= 'a' && last[0] <= 'h' && last[2] >= 'a' && last[2] <= 'h';
}

TEST_F(ProtocolSession, AnalysisReportsItsStatusAndGoesOnUntilExit) {
  // Sends the words and a ping; what follows the pong comes from the analysis after them.
  int pings = 0;
  const auto sendAndSync = [&](std::initializer_list<const char*> words) {
    for (const char* word : words) sendLine(engine, word);
    const std::string pong = "pong " + std::to_string(++pings);
    sendLine(engine, "ping " + std::to_string(pings));
    return waitForLine(engine, [&](const std::string& l) { return l == pong; }, 5000);
  };
  const auto statusAfterAWhile = [&](std::vector<long long>& fields) {
    usleep(300000);
    sendLine(engine, ".");
    std::string status;
    const bool found = waitForLine(engine, isStatusAnswer, 5000, &status);
    fields = statusFields(status);
    return found && fields.size() == 5u;
  };

  sendLine(engine, "new");
  sendLine(engine, "post");
  sendLine(engine, "analyze");
  ASSERT_TRUE(waitForLine(engine, isThinkingLine, 10000)) << engine.seen;
  std::vector<long long> fields;
  ASSERT_TRUE(statusAfterAWhile(fields)) << engine.seen;
  EXPECT_GT(fields[0], 0);  // time
  EXPECT_GT(fields[1], 0);  // nodes
  EXPECT_GE(fields[2], 1);  // depth
  EXPECT_LE(fields[3], 20);
  EXPECT_EQ(fields[4], 20);  // the legal moves of the start position
  // The analysis goes on after ".", and after other commands.
  ASSERT_TRUE(waitForLine(engine, isThinkingLine, 5000)) << engine.seen;
  ASSERT_TRUE(sendAndSync({"post"})) << engine.seen;
  ASSERT_TRUE(waitForLine(engine, isThinkingLine, 5000)) << engine.seen;

  // A new position restarts it there: six legal moves for this White king and pawn.
  std::string line;
  ASSERT_TRUE(sendAndSync({"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"})) << engine.seen;
  ASSERT_TRUE(waitForLine(engine, isThinkingLine, 5000, &line)) << engine.seen;
  EXPECT_TRUE(contains(line, " e1") || contains(line, " e2")) << line;
  EXPECT_FALSE(contains(line, "(")) << line;  // the moves as an interface reads them
  ASSERT_TRUE(statusAfterAWhile(fields)) << engine.seen;
  EXPECT_EQ(fields[4], 6);

  // So does a move: Black's king answers.
  ASSERT_TRUE(sendAndSync({"e2e4"})) << engine.seen;
  ASSERT_TRUE(waitForLine(engine, isThinkingLine, 5000, &line)) << engine.seen;
  EXPECT_TRUE(contains(line, " e8")) << line;

  // And the editor's closing word: Black, to move, has Kg8 and four pawn moves.
  ASSERT_TRUE(sendAndSync({"edit", "#", "Ke1", "Qd1", "Pa2", "Pb2", "c", "Kh8", "Pg7", "Ph7", "."})) << engine.seen;
  ASSERT_TRUE(waitForLine(engine, isThinkingLine, 5000, &line)) << engine.seen;
  EXPECT_TRUE(contains(line, " h8") || contains(line, " g7") || contains(line, " h7")) << line;
  ASSERT_TRUE(statusAfterAWhile(fields)) << engine.seen;
  EXPECT_EQ(fields[4], 5);

  // "exit" ends it: nothing follows the next pong.
  ASSERT_TRUE(sendAndSync({"exit"})) << engine.seen;
  usleep(300000);
  transcript_detail::readMore(engine, transcript_detail::nowMs() + 100);
  for (const std::string& rest : outputLines(engine.pending)) EXPECT_FALSE(isThinkingLine(rest)) << rest;
}

}  // namespace
