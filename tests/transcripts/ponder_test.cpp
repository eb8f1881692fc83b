// Pondering sessions of the engine binary: UCI "go ponder" with ponderhit, stop and isready, and bestmove's ponder move; xboard after "hard" with the expected reply, another one, and "?", force and new while pondering; hard and easy where there is no pondering.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "legal_line.h"
#include "transcript_util.h"

namespace {

// Mate in one for White (Ra8#): a search that is not pondering stops as soon as it sees it.
const std::string MateInOneFen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
// Searches of either kind: the flag is honoured by both.
const char* const Searches[] = {"Classic", "Modern"};

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// ---------------------------------------------------------------------------------------------
// UCI
// ---------------------------------------------------------------------------------------------

// A UCI engine with Ponder on and no book, searching with the search the parameter names.
class PonderUci : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(startUciEngine(engine, dir)) << engine.seen;
    sendLine(engine, "setoption name Ponder value true");
    sendLine(engine, "setoption name OwnBook value false");
    sendLine(engine, std::string("setoption name Search value ") + GetParam());
  }
  void TearDown() override {
    sendLine(engine, "quit");
    EXPECT_EQ(stopEngine(engine), 0);
    removeDir(dir);
  }
  // The words of the next bestmove line ("bestmove", the move, perhaps "ponder" and the reply); empty when none came.
  std::vector<std::string> bestMoveWords(int timeoutMs) {
    std::string line;
    if (!waitForOutput(engine, "bestmove ", timeoutMs, &line)) return {};
    return wordsOf(line);
  }
  // Sets the position, starts the search and waits for its thinking at that depth.
  void searchUntilDepth(const std::string& position, const std::string& go, int depth) {
    sendLine(engine, position);
    sendLine(engine, go);
    ASSERT_TRUE(waitForOutput(engine, "info depth " + std::to_string(depth) + " ", 10000)) << engine.seen;
  }
  // Sends the word and reads the bestmove line that must follow it at once (wide for a loaded machine).
  std::vector<std::string> bestMoveAtOnceAfter(const std::string& word) {
    const long long sent = transcript_detail::nowMs();
    sendLine(engine, word);
    const std::vector<std::string> words = bestMoveWords(5000);
    EXPECT_LT(transcript_detail::nowMs() - sent, 1000) << word << "\n" << engine.seen;
    return words;
  }
  // The bestmove's move and its ponder move as a line to check, from the position's FEN and the moves before it.
  void expectLegalAnswer(const std::vector<std::string>& words, const std::string& fen, std::vector<std::string> line) {
    ASSERT_GE(words.size(), 2u) << engine.seen;
    line.push_back(words[1]);
    if (words.size() == 4 && words[2] == "ponder") line.push_back(words[3]);
    EXPECT_TRUE(words.size() == 2 || words.size() == 4) << engine.seen;
    EXPECT_TRUE(isLegalLine(fen, line)) << engine.seen;
  }
  std::string dir;
  EngineProcess engine;
};

TEST_P(PonderUci, PonderhitAfterTheClocksLimitAnswersAtOnceWithALegalMove) {
  sendLine(engine, "position startpos moves e2e4 e7e5");
  sendLine(engine, "go ponder wtime 2000 btime 2000 winc 0 binc 0");
  // A timed search on two seconds answers within a fifth of one: pondering waits for the opponent.
  EXPECT_FALSE(waitForOutput(engine, "bestmove", 1000)) << engine.seen;
  // The limits count from "go ponder" and have passed: the move comes at once.
  expectLegalAnswer(bestMoveAtOnceAfter("ponderhit"), StartFen, {"e2e4", "e7e5"});
}

TEST_P(PonderUci, PonderhitBeforeTheLimitsLetsTheSearchGoOnUnderTheClock) {
  searchUntilDepth("position startpos moves e2e4", "go ponder wtime 60000 btime 60000", 3);
  sendLine(engine, "ponderhit");
  // About a second may pass before no new iteration starts: "ponderhit" no longer stops the search.
  EXPECT_FALSE(waitForOutput(engine, "bestmove", 300)) << engine.seen;
  expectLegalAnswer(bestMoveWords(15000), StartFen, {"e2e4"});
}

TEST_P(PonderUci, IsreadyIsAnsweredAndStopEndsPonderingAtOnce) {
  searchUntilDepth("position startpos moves d2d4", "go ponder wtime 300 btime 300", 3);
  sendLine(engine, "isready");
  ASSERT_TRUE(waitForOutput(engine, "readyok", 2000)) << engine.seen;
  // A second past the limits of three tenths of a second on the clock, no move, and the search still reports.
  // (No fixed depth to wait for: a fast machine may have passed it before "readyok".)
  EXPECT_FALSE(waitForOutput(engine, "bestmove", 1000)) << engine.seen;
  ASSERT_TRUE(waitForOutput(engine, "info depth ", 15000)) << engine.seen;
  EXPECT_FALSE(contains(engine.seen, "bestmove")) << engine.seen;
  expectLegalAnswer(bestMoveAtOnceAfter("stop"), StartFen, {"d2d4"});
}

TEST_P(PonderUci, AMateFoundDoesNotEndPonderingAndPonderhitPlaysIt) {
  sendLine(engine, "position fen " + MateInOneFen);
  sendLine(engine, "go ponder wtime 3000 btime 3000");
  ASSERT_TRUE(waitForOutput(engine, "score mate 1 ", 5000)) << engine.seen;
  // The iterations go on past the mate and the clock's limits (three tenths of a second), with no move.
  ASSERT_TRUE(waitForOutput(engine, "info depth 6 ", 5000)) << engine.seen;
  EXPECT_FALSE(waitForOutput(engine, "bestmove", 700)) << engine.seen;
  const std::vector<std::string> words = bestMoveAtOnceAfter("ponderhit");
  ASSERT_GE(words.size(), 2u) << engine.seen;
  EXPECT_EQ(words[1], "a1a8");
}

TEST_P(PonderUci, APonderSearchThatEndsByItselfWaitsForPonderhit) {
  searchUntilDepth("position startpos moves g1f3", "go ponder depth 3 wtime 60000 btime 60000", 3);
  EXPECT_FALSE(waitForOutput(engine, "bestmove", 500)) << engine.seen;
  sendLine(engine, "isready");
  ASSERT_TRUE(waitForOutput(engine, "readyok", 2000)) << engine.seen;
  expectLegalAnswer(bestMoveAtOnceAfter("ponderhit"), StartFen, {"g1f3"});
}

INSTANTIATE_TEST_SUITE_P(BothSearches, PonderUci, ::testing::ValuesIn(Searches));

TEST(PonderOption, BestmoveNamesALegalReplyOnlyWithPonderOnAndNeverForABookMove) {
  const std::string position = "position startpos moves e2e4 c7c5\n";
  const RunResult on = runTarzo("uci\nsetoption name Ponder value true\nsetoption name Ponder value sometimes\n" +
                                position + "go depth 6\nquit\n");
  EXPECT_TRUE(contains(on.out, "option name Ponder type check default false\n")) << on.out;
  EXPECT_TRUE(contains(on.out, "info string Ponder must be true or false\n")) << on.out;
  const std::size_t at = on.out.rfind("bestmove ");
  ASSERT_NE(at, std::string::npos) << on.out;
  const std::vector<std::string> words = wordsOf(on.out.substr(at, on.out.find('\n', at) - at));
  ASSERT_EQ(words.size(), 4u) << on.out;
  EXPECT_EQ(words[2], "ponder");
  EXPECT_TRUE(isLegalLine(StartFen, {"e2e4", "c7c5", words[1], words[3]})) << on.out;

  const RunResult off = runTarzo("uci\nsetoption name Ponder value true\nsetoption name Ponder value false\n" +
                                 position + "go depth 6\nquit\n");
  EXPECT_FALSE(contains(off.out, " ponder ")) << off.out;
  EXPECT_TRUE(contains(off.out, "bestmove ")) << off.out;

  // The book's move has no line after it to name a reply.
  const std::string bookDir = makeA3Book();
  const RunResult book = runTarzo("uci\nsetoption name Ponder value true\nsetoption name OwnBook value true\n"
                                  "setoption name BookFile value " + bookDir +
                                  "/book.bin\nposition startpos\ngo wtime 60000 btime 60000\nquit\n");
  EXPECT_TRUE(contains(book.out, "info string a2a3 from the book\nbestmove a2a3\n")) << book.out;
  removeDir(bookDir);
}

// ---------------------------------------------------------------------------------------------
// xboard
// ---------------------------------------------------------------------------------------------

// Numbers at the start of a line: a thinking line "depth score time nodes pv" has four.
std::vector<std::string> thinkingFields(const std::string& line) {
  const std::vector<std::string> words = wordsOf(line);
  for (std::size_t i = 0; i < 4; ++i) {
    if (i >= words.size() || words[i].find_first_not_of("-0123456789") != std::string::npos) return {};
  }
  return words;
}

bool isMoveLine(const std::string& line) { return line.rfind("move ", 0) == 0; }

// A protocol-2 game after "hard", with thinking shown and a second a move, the engine playing Black.
class PonderXboard : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(startEngine(engine, {}, dir));
    for (const char* line : {"xboard", "protover 2", "new", "hard", "post", "st 1"}) sendLine(engine, line);
    sendLine(engine, std::string("option Search=") + search());
    ASSERT_TRUE(waitForOutput(engine, "feature done=1", 10000)) << engine.seen;
  }
  void TearDown() override {
    if (engine.pid >= 0) quitEngine();
    removeDir(dir);
  }
  virtual const char* search() const { return GetParam(); }
  // Ends the session; the journal then holds the board picture of "quit".
  void quitEngine() {
    sendLine(engine, "quit");
    EXPECT_EQ(stopEngine(engine), 0) << engine.seen;
  }
  // Pings and reads up to the answer: true when no move came first.
  bool pongBeforeAnyMove(const std::string& number) {
    sendLine(engine, "ping " + number);
    std::string line;
    const bool answered = waitForLine(
        engine, [&](const std::string& l) { return isMoveLine(l) || l == "pong " + number; }, 3000, &line);
    return answered && line == "pong " + number;
  }

  // Sends the opponent's move and reads up to the engine's answer: its move, and the reply its last line
  // expects (the line's second move). Thinking lines are checked against minimumDepth when it is given.
  void playAndExpect(const std::string& move, std::string& answer, std::string& expected, int minimumDepth = 0) {
    sendLine(engine, move);
    std::vector<std::string> lastLine;
    int shallowest = 1000;
    const bool moved = waitForLine(
        engine,
        [&](const std::string& line) {
          const std::vector<std::string> fields = thinkingFields(line);
          if (!fields.empty()) {
            lastLine = fields;
            shallowest = std::min(shallowest, std::stoi(fields[0]));
          }
          if (!isMoveLine(line)) return false;
          answer = line.substr(5);
          return true;
        },
        5000);
    ASSERT_TRUE(moved) << engine.seen;
    expected = lastLine.size() >= 6 ? lastLine[5] : "";
    EXPECT_GE(shallowest, minimumDepth) << "the search started again after the expected move\n" << engine.seen;
  }
  // Waits until the ponder search has journalled a line of that depth (it shows none): it is thinking on
  // the expected reply.
  void waitForPonderDepth(int depth) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "[%2d] ", depth);
    const long long deadline = transcript_detail::nowMs() + 10000;
    for (;;) {
      const std::string log = journal();
      const std::size_t ponder = log.rfind("Ponder: ");
      if (ponder != std::string::npos && log.find(mark, ponder) != std::string::npos) break;
      ASSERT_LT(transcript_detail::nowMs(), deadline) << log;
      usleep(20000);
    }
    // No thinking line of the ponder search reaches the interface.
    const long long drained = transcript_detail::nowMs() + 100;
    while (transcript_detail::readMore(engine, drained)) continue;
    for (const std::string& line : outputLines(engine.pending)) EXPECT_TRUE(thinkingFields(line).empty()) << line;
  }
  // One of the candidates other than the move excluded, legal after the game so far.
  std::string otherMove(const std::vector<std::string>& game, const std::vector<std::string>& candidates,
                        const std::string& excluded) {
    for (const std::string& move : candidates) {
      std::vector<std::string> line = game;
      line.push_back(move);
      if (move != excluded && isLegalLine(StartFen, line)) return move;
    }
    return "";
  }
  std::string otherReply(const std::vector<std::string>& game, const std::string& expected) {
    return otherMove(game, {"a2a3", "h2h3", "b2b3"}, expected);
  }
  std::string journal() { return transcript_detail::readFile(dir + "/Tarzo.log"); }

  // The engine's answer and the reply it expects, and its ponder search under way; the game so far, from e2e4,
  // in `played`. A line that ends with the engine's move names no reply and leaves nothing to ponder on (a
  // loaded machine may stop a search there): the game then goes on with another move of ours.
  void startPondering(std::string& answer, std::string& expected) {
    constexpr int MovesTried = 4;
    played.clear();
    std::string move = "e2e4";
    for (int tries = 0; tries < MovesTried && expected.empty(); ++tries) {
      ASSERT_FALSE(move.empty()) << engine.seen;
      played.push_back(move);
      playAndExpect(move, answer, expected);
      played.push_back(answer);
      move = otherMove(played, {"d2d4", "g1f3", "b1c3", "c2c4", "a2a3", "h2h3"}, "");
    }
    ASSERT_FALSE(expected.empty()) << engine.seen;
    waitForPonderDepth(4);
  }
  // The game so far and then these moves.
  std::vector<std::string> gameThen(const std::vector<std::string>& moves) const {
    std::vector<std::string> game = played;
    game.insert(game.end(), moves.begin(), moves.end());
    return game;
  }
  // The board picture of the game so far and then these moves.
  std::string pictureThen(const std::vector<std::string>& moves) const {
    std::string picture = placementPicture("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    for (const std::string& move : gameThen(moves)) picture = pictureAfterMove(picture, move);
    return picture;
  }

  std::vector<std::string> played;

  std::string dir;
  EngineProcess engine;
};

// The words during pondering that change nothing of the game are answered, and the expected move lets the
// same search go on: no shallow line after it, and the answer within the second the move may take.
TEST_P(PonderXboard, TheExpectedReplyIsAnsweredFromTheSearchUnderWay) {
  std::string answer;
  std::string expected;
  startPondering(answer, expected);
  sendLine(engine, "time 6000");
  sendLine(engine, "otim 6000");
  ASSERT_TRUE(pongBeforeAnyMove("9")) << engine.seen;
  const long long sent = transcript_detail::nowMs();
  std::string second;
  std::string nextExpected;
  playAndExpect(expected, second, nextExpected, 4);
  EXPECT_LT(transcript_detail::nowMs() - sent, 3000) << engine.seen;
  EXPECT_TRUE(isLegalLine(StartFen, gameThen({expected, second}))) << engine.seen;
  EXPECT_TRUE(contains(journal(), "Ponder hit: " + expected + "\n")) << journal();
}

// Another move takes the expected one back: the engine answers the move played, on the right board.
TEST_P(PonderXboard, AnotherReplyIsPlayedOnTheBoardWithoutTheExpectedMove) {
  std::string answer;
  std::string expected;
  startPondering(answer, expected);
  const std::string other = otherReply(played, expected);
  ASSERT_FALSE(other.empty());
  std::string second;
  std::string nextExpected;
  playAndExpect(other, second, nextExpected);
  EXPECT_TRUE(isLegalLine(StartFen, gameThen({other, second}))) << engine.seen;
  sendLine(engine, "force");
  quitEngine();
  const std::string log = journal();
  EXPECT_TRUE(contains(log, "Ponder miss\n")) << log;
  EXPECT_EQ(quitPicture(log), pictureThen({other, second})) << log;
}

INSTANTIATE_TEST_SUITE_P(BothSearches, PonderXboard, ::testing::ValuesIn(Searches));

// The classic search alone for the words that end pondering: they reach the game driver, not the search.
class PonderXboardWords : public PonderXboard {
 protected:
  const char* search() const override { return "Classic"; }
};

TEST_F(PonderXboardWords, MoveNowWhilePonderingPlaysNothingAndTheGameGoesOn) {
  std::string answer;
  std::string expected;
  startPondering(answer, expected);
  sendLine(engine, "?");
  ASSERT_TRUE(pongBeforeAnyMove("3")) << engine.seen;
  const std::string other = otherReply(played, expected);
  std::string second;
  std::string nextExpected;
  playAndExpect(other, second, nextExpected);
  EXPECT_TRUE(isLegalLine(StartFen, gameThen({other, second}))) << engine.seen;
}

TEST_F(PonderXboardWords, ForceWhilePonderingRecordsTheMovesOfBothSides) {
  std::string answer;
  std::string expected;
  startPondering(answer, expected);
  const std::string black = otherMove(gameThen({expected}), {"h7h6", "a7a6", "b7b6"}, "");
  ASSERT_FALSE(black.empty());
  sendLine(engine, "force");
  sendLine(engine, expected);
  sendLine(engine, black);
  ASSERT_TRUE(pongBeforeAnyMove("4")) << engine.seen;
  // Recorded and echoed, as force mode does.
  EXPECT_TRUE(contains(engine.seen, "\n" + expected + "\n\n" + black + "\n")) << engine.seen;
  quitEngine();
  EXPECT_EQ(quitPicture(journal()), pictureThen({expected, black})) << journal();
}

TEST_F(PonderXboardWords, NewWhilePonderingStartsAFreshGame) {
  std::string answer;
  std::string expected;
  startPondering(answer, expected);
  sendLine(engine, "new");
  ASSERT_TRUE(pongBeforeAnyMove("5")) << engine.seen;
  quitEngine();
  EXPECT_EQ(quitPicture(journal()), InitialPicture) << journal();
}

// Only "hard" in protocol 2 ponders; the console and the first protocol keep their notice, and "easy" ends it.
TEST(PonderWords, HardPondersOnlyInProtocolTwo) {
  struct Case {
    std::string session;
    std::string words;
    std::string moveLine;  // how the session shows the engine's move
    bool notice;
    bool ponders;
  };
  const Case cases[] = {
      {"", "hard\n", "My move: ", true, false},
      {"xboard\n", "hard\n", "\nmove ", true, false},
      {"xboard\nprotover 2\n", "hard\n", "\nmove ", false, true},
      {"xboard\nprotover 2\n", "hard\neasy\n", "\nmove ", false, false},
  };
  for (const Case& c : cases) {
    const RunResult r = runTarzo(c.session + "new\n" + c.words + "sd 3\ne2e4\nd2d4\nquit\n");
    ASSERT_FALSE(r.timedOut) << c.session << c.words;
    EXPECT_EQ(contains(r.out, "(no pondering)\n\n"), c.notice) << c.session << c.words << r.out;
    EXPECT_EQ(contains(r.journal, "Ponder: "), c.ponders) << c.session << c.words << r.journal;
    // Both moves answered, whatever the pondering.
    EXPECT_EQ(countOf(r.out, c.moveLine), 2) << c.session << c.words << r.out;
  }
}

}  // namespace
