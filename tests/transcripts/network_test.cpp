// The network files of a session and of the build: EvalFile under UCI and xboard takes a net and refuses a damaged or missing file keeping the net in use; the built-in net is the file the build names, and a build without one stops at once.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modern/netfile.h"
#include "uci_fixture.h"

namespace {

// A net that scores every position the same for the side to move: no weights, only the output bias.
void writeConstantNet(const std::string& path, int centipawns, bool damaged = false) {
  NetworkWeights net;
  net.hidden = NetworkHiddenStep;
  net.featureWeights.assign(static_cast<std::size_t>(NetworkInputs) * net.hidden, 0);
  net.featureBias.assign(net.hidden, 0);
  net.outputWeights.assign(2 * static_cast<std::size_t>(net.hidden), 0);
  net.outputBias = centipawns * NetworkQA * NetworkQB / NetworkScale;
  std::vector<std::uint8_t> bytes = serialiseNetwork(net);
  if (damaged) bytes[bytes.size() / 2] ^= 1;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class EvalFileTest : public UciEngineTest {
 protected:
  // A depth-1 search's score: the constant value seen from the side to move after each root move.
  std::string depthOneScore() {
    sendLine(engine, "position startpos");
    sendLine(engine, "go depth 1");
    EXPECT_TRUE(waitForOutput(engine, "bestmove", 10000)) << engine.seen;
    const std::size_t at = engine.seen.rfind(" score cp ");
    if (at == std::string::npos) return "";
    return engine.seen.substr(at + 10, engine.seen.find(' ', at + 10) - at - 10);
  }
  // The lines answering a setoption of EvalFile, "" for none; isready makes sure they are all there.
  std::string setEvalFile(const std::string& value) {
    const std::size_t before = engine.seen.size();
    sendLine(engine, "setoption name EvalFile value " + value);
    sendLine(engine, "isready");
    EXPECT_TRUE(waitForOutput(engine, "readyok", 5000)) << engine.seen;
    std::string reply;
    for (const std::string& line : outputLines(engine.seen.substr(before))) {
      if (!line.empty() && line != "readyok") reply += line + "\n";
    }
    return reply;
  }
};

TEST_F(EvalFileTest, AFileThatIsNoNetIsRefusedWithItsReasonAndTheNetInUseKept) {
  writeConstantNet(dir + "/fifty.nnue", 50);
  writeConstantNet(dir + "/seventy.nnue", 70);
  writeConstantNet(dir + "/damaged.nnue", 70, true);
  sendLine(engine, "setoption name Search value Modern");
  sendLine(engine, "setoption name ModernEval value Network");
  EXPECT_EQ(setEvalFile("fifty.nnue"), "");
  EXPECT_EQ(depthOneScore(), "-50");
  EXPECT_EQ(setEvalFile("damaged.nnue"),
            "info string EvalFile: checksum mismatch (damaged file); the net in use is kept\n");
  EXPECT_EQ(setEvalFile("missing.nnue"), "info string EvalFile: cannot open missing.nnue; the net in use is kept\n");
  EXPECT_EQ(setEvalFile(dir), "info string EvalFile: cannot read " + dir + "; the net in use is kept\n");
  EXPECT_EQ(depthOneScore(), "-50");
  EXPECT_EQ(setEvalFile("seventy.nnue"), "");
  EXPECT_EQ(depthOneScore(), "-70");
  // The built-in net by its name: a score of its own again.
  EXPECT_EQ(setEvalFile(TARZO_EVALFILE_NAME), "");
  EXPECT_NE(depthOneScore(), "-70");
}

TEST(EvalFileXboard, ProtocolTwoRefusesAMissingNetAsABadNetworkFile) {
  const std::string dir = makeTempDir();
  writeConstantNet(dir + "/fifty.nnue", 50);
  const RunResult r = runTarzo(XboardHandshake + "option EvalFile=missing.nnue\noption EvalFile=fifty.nnue\nquit\n", {}, dir);
  removeDir(dir);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(contains(r.out, "Error (bad network file: cannot open missing.nnue): option EvalFile=missing.nnue\n")) << r.out;
  EXPECT_EQ(countOf(r.out, "Error"), 1) << r.out;
}

// The tool's evaluation with a net: the side to move's and White's view, and a refused file's reason.
TEST(NetworkTool, EvaluatesAPositionWithANetFile) {
  const std::string dir = makeTempDir();
  writeConstantNet(dir + "/fifty.nnue", 50);
  const ToolRun white = runTool("eval startpos --net " + dir + "/fifty.nnue");
  const ToolRun black = runTool("eval \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\" --net " + dir + "/fifty.nnue");
  const ToolRun missing = runTool("eval startpos --net " + dir + "/missing.nnue", true);
  removeDir(dir);
  EXPECT_EQ(white.out, "network eval 50 for the side to move, 50 for White\n");
  EXPECT_EQ(black.out, "network eval 50 for the side to move, -50 for White\n");
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(contains(missing.out, "cannot open " + dir + "/missing.nnue")) << missing.out;
}

// A search of the built-in net from an empty directory, and one of the file the build took it from, agree line for line.
std::string depthSixLines(const std::string& dir, const std::string& evalFile) {
  EngineProcess engine;
  EXPECT_TRUE(startEngine(engine, {}, dir));
  sendLine(engine, "uci");
  if (!evalFile.empty()) sendLine(engine, "setoption name EvalFile value " + evalFile);
  sendLine(engine, "setoption name ModernEval value Network");
  sendLine(engine, "position startpos");
  sendLine(engine, "go depth 6");
  EXPECT_TRUE(waitForOutput(engine, "bestmove", 60000)) << engine.seen;
  sendLine(engine, "quit");
  EXPECT_EQ(stopEngine(engine), 0);
  std::string lines;
  for (const std::string& line : outputLines(engine.seen)) {
    if (line.rfind("info depth", 0) == 0) lines += line.substr(0, line.find(" nps ")) + line.substr(line.find(" pv ")) + "\n";
  }
  EXPECT_TRUE(contains(lines, "info depth 6 ")) << engine.seen;
  return lines;
}

TEST(BuiltInNet, IsTheBuildsFileAndServesFromAnyDirectory) {
  const std::string dir = makeTempDir();
  EXPECT_EQ(depthSixLines(dir, ""), depthSixLines(dir, TARZO_EVALFILE_PATH));
  removeDir(dir);
}

TEST(BuiltInNet, AConfigurationWithoutTheNetFileStopsWithAMessage) {
  const std::string dir = makeTempDir();
  const ToolRun configure = runShell(std::string("'") + TARZO_CMAKE_COMMAND + "' -S '" + TARZO_SOURCE_DIR + "' -B '" + dir +
                                         "' -DTARZO_EVALFILE=/nonexistent/net.nnue",
                                     true);
  removeDir(dir);
  EXPECT_NE(configure.status, 0);
  EXPECT_TRUE(contains(configure.out, "The network file /nonexistent/net.nnue to build into the engine is missing")) << configure.out;
}

}  // namespace

namespace {

// The last info line's node count of a search to a depth in a fresh engine, after the given lines.
long nodesOfSearch(const std::vector<std::string>& lines) {
  const std::string dir = makeTempDir();
  EngineProcess engine;
  long nodes = -1;
  if (startEngine(engine, {}, dir)) {
    sendLine(engine, "uci");
    for (const std::string& line : lines) {
      sendLine(engine, line);
      if (line.rfind("go ", 0) == 0) {
        EXPECT_TRUE(waitForOutput(engine, "bestmove", 60000)) << engine.seen;
      }
    }
    const std::size_t last = engine.seen.rfind("info depth ");
    if (last != std::string::npos) nodes = std::stol(engine.seen.substr(engine.seen.find(" nodes ", last) + 7));
    sendLine(engine, "quit");
    stopEngine(engine);
  }
  removeDir(dir);
  return nodes;
}

}  // namespace

// Changing the modern search's evaluation empties its table: the stored static values and scores were the other
// evaluation's, and a search after the change goes as one in a fresh engine.
TEST(ModernEvalChoice, ChangingTheEvaluationEmptiesTheTable) {
  const std::string position = "position startpos moves e2e4 e7e5 g1f3";
  for (const auto& [before, after] : {std::pair{"Tuned", "Network"}, std::pair{"Network", "Tuned"}}) {
    SCOPED_TRACE(std::string(before) + " then " + after);
    const std::string choose = "setoption name ModernEval value ";
    const long alone = nodesOfSearch({choose + after, position, "go depth 9"});
    ASSERT_GT(alone, 0);
    EXPECT_EQ(nodesOfSearch({choose + before, position, "go depth 9", choose + after, position, "go depth 9"}), alone);
  }
}

// The strength ladder was measured with the hand-written evaluation: its levels keep it when full strength plays the
// network, so that a level plays as it was measured.
TEST(ModernEvalChoice, StrengthLevelsPlayWithTheEvaluationTheyWereMeasuredWith) {
  const std::string position = "position startpos moves e2e4 e7e5 g1f3";
  const std::string limited = "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 2200";
  const long tunedLevel = nodesOfSearch({"setoption name ModernEval value Tuned", limited, position, "go depth 8"});
  ASSERT_GT(tunedLevel, 0);
  EXPECT_EQ(nodesOfSearch({"setoption name ModernEval value Network", limited, position, "go depth 8"}), tunedLevel);
  // Unlimited, the two evaluations search differently.
  EXPECT_NE(nodesOfSearch({"setoption name ModernEval value Network", position, "go depth 8"}), tunedLevel);
}
