// Game driver: the opponent's move, its refusals, the end of the game and the engine's turn.
#include <cstring>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"
#include "makeunmake/makeunmake.h"
#include "search/search.h"

namespace {

using frontend_test::FrontEndTest;
using frontend_test::readJournal;

// Below 30 seconds on the clock the search budget is one centisecond.
constexpr std::int32_t FastClock = 100;

class GameDriverTest : public FrontEndTest {
 protected:
  char reply[REPLY_SIZE];
  std::string printed;

  void SetUp() override {
    FrontEndTest::SetUp();
    // The scripted input of a test run must not stop the search; the one-centisecond budget does.
    game.thinkingIgnoresInput = true;
    game.engineTime = FastClock;
  }

  bool input(const char* word) {
    ::testing::internal::CaptureStdout();
    std::strcpy(reply, "stale");
    const bool result = processInput(word, reply);
    printed = ::testing::internal::GetCapturedStdout();
    return result;
  }

  static std::string lastMoveText() {
    char text[MOVE_TEXT_SIZE];
    moveToText(thePosition.moveHistory[thePosition.moveCount - 1], text);
    return text;
  }
};

struct RefusalCase {
  const char* fen;
  const char* word;
  const char* journal;
};

TEST_F(GameDriverTest, RefusedMovesLeaveEverythingAsItWas) {
  const RefusalCase cases[] = {
      {StartFen, "e2e5", "Pas genere.\n"},
      {StartFen, "g1g3", "Pas genere.\n"},
      {StartFen, "e7e5", ""},  // not White's man
      {StartFen, "Quit", ""},  // a capitalised command is read as a move
      {StartFen, "xyzzy", ""},
      {StartFen, "e2", "Illegal move: e2\n\n"},  // an algebraic pawn move to an own man's square
      {StartFen, "Nf6", "Illegal move: Nf6\n\n"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", "Illegal move (ambiguous): Nd2\n\n"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=K", ""},  // no promotion to a king: not even read as algebraic
      // The knight is pinned to its king by the rook on e7.
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2f4", "Met en echec.\n"},
      {"4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", "e1e2", "Met en echec.\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.word);
    setPosition(c.fen);
    frontend_test::clearJournal();
    std::int8_t board[64];
    std::memcpy(board, thePosition.board, sizeof board);
    const std::uint64_t key = thePosition.hashKey;
    EXPECT_FALSE(input(c.word));
    EXPECT_EQ(std::string(reply), std::string("Illegal move: ") + c.word);
    EXPECT_EQ(readJournal(), c.journal);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(std::memcmp(board, thePosition.board, sizeof board), 0);
    EXPECT_EQ(thePosition.hashKey, key);
    EXPECT_EQ(thePosition.moveCount, 0);
    EXPECT_EQ(game.sideToMove, White);
    EXPECT_EQ(game.engineToMove, 0);
  }
}

struct AlgebraicMoveCase {
  const char* fen;
  const char* word;
  const char* played;  // the move recorded, in coordinates
};

TEST_F(GameDriverTest, AlgebraicMovesArePlayedLikeTheirCoordinates) {
  const AlgebraicMoveCase cases[] = {
      {StartFen, "Nf3", "g1f3"},
      {StartFen, "e4", "e2e4"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "exd5", "e4d5"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "exf6", "e5f6"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=Q", "e7e8"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra8+", "a1a8"},
  };
  for (const AlgebraicMoveCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.word);
    setPosition(c.fen);
    game.forceMode = 1;  // recorded and echoed, no search
    EXPECT_FALSE(input(c.word));
    EXPECT_STREQ(reply, "");
    EXPECT_EQ(printed, std::string(c.word) + "\n");
    ASSERT_EQ(thePosition.moveCount, 1);
    EXPECT_EQ(lastMoveText(), c.played);
  }
  // The last case's rook reached a8; the promotion made a queen; the castling moved the rook too.
  EXPECT_EQ(thePosition.board[0], Rook);
  setPosition("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
  EXPECT_FALSE(input("e8=Q"));
  EXPECT_EQ(thePosition.board[4], Queen);
  setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_FALSE(input("O-O"));
  EXPECT_EQ(thePosition.board[61], Rook);
}

TEST_F(GameDriverTest, AlgebraicMoveGetsTheEngineReplyAndMateIsAnswered) {
  EXPECT_TRUE(input("Nf3"));
  EXPECT_EQ(thePosition.moveCount, 2);
  EXPECT_EQ(game.sideToMove, White);
  // Fool's mate typed by Black: the game ends on the mover's word, with no search.
  setPosition("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2");
  EXPECT_FALSE(input("Qh4#"));
  EXPECT_STREQ(reply, "0-1 {Black mates}");
  EXPECT_EQ(lastMoveText(), "d8h4");
}

TEST_F(GameDriverTest, ReplyHoldsALongestWordWhole) {
  const std::string word(WORD_SIZE - 1, 'z');
  EXPECT_FALSE(input(word.c_str()));
  EXPECT_EQ(std::string(reply), "Illegal move: " + word);
}

TEST_F(GameDriverTest, KingCaptureIsNeverPlayed) {
  // Only an edited board can leave the king en prise with the other side to move.
  clearPosition(thePosition);
  thePosition.board[4] = -King;   // e8
  thePosition.board[60] = Rook;   // e1
  thePosition.board[61] = King;   // f1
  setupPosition(thePosition);
  frontend_test::clearJournal();
  EXPECT_FALSE(input("e1e8"));
  EXPECT_STREQ(reply, "Illegal move (illegal position): e1e8");
  EXPECT_EQ(readJournal(), "Position refusee: the side to move could take the enemy king\n");
  EXPECT_EQ(thePosition.board[4], -King);
  // Nor is any other move, nor a search.
  EXPECT_FALSE(input("f1g2"));
  EXPECT_STREQ(reply, "Illegal move (illegal position): f1g2");
  EXPECT_FALSE(input("go"));
  EXPECT_STREQ(reply, "Error (illegal position): go");
  EXPECT_EQ(game.engineToMove, 0);
  EXPECT_EQ(thePosition.board[4], -King);
  EXPECT_EQ(thePosition.moveCount, 0);
}

TEST_F(GameDriverTest, FullHistoryRefusesFurtherMoves) {
  thePosition.moveCount = MAX_GAME_MOVES;
  EXPECT_FALSE(input("e2e4"));
  EXPECT_STREQ(reply, "Illegal move: e2e4");
  EXPECT_EQ(thePosition.board[52], Pawn);
  EXPECT_EQ(thePosition.moveCount, MAX_GAME_MOVES);
  thePosition.moveCount = 0;
}

TEST_F(GameDriverTest, ForceModeRecordsAndEchoesMovesForBothSides) {
  game.forceMode = 1;
  EXPECT_FALSE(input("e2e4"));
  EXPECT_STREQ(reply, "");
  EXPECT_EQ(printed, "e2e4\n");
  EXPECT_EQ(game.sideToMove, Black);
  EXPECT_EQ(game.engineToMove, 0);
  EXPECT_FALSE(input("e7e5"));
  EXPECT_EQ(printed, "e7e5\n");
  EXPECT_EQ(game.sideToMove, White);
  EXPECT_EQ(thePosition.moveCount, 2);
  EXPECT_EQ(readJournal(), "");

  // "go" leaves force mode and the engine plays the side to move at once.
  EXPECT_TRUE(input("go"));
  EXPECT_EQ(game.forceMode, 0);
  EXPECT_EQ(game.engineToMove, 0);
  EXPECT_EQ(game.sideToMove, Black);
  EXPECT_EQ(thePosition.moveCount, 3);
  EXPECT_EQ(std::string(reply), lastMoveText());
}

TEST_F(GameDriverTest, ConsoleTurnPrintsStatisticsAndPlaysTheReply) {
  EXPECT_TRUE(input("e2e4"));
  ASSERT_EQ(std::strlen(reply), 4u);
  EXPECT_EQ(std::string(reply), lastMoveText());
  EXPECT_EQ(thePosition.moveCount, 2);
  EXPECT_EQ(game.sideToMove, White);
  EXPECT_EQ(game.engineToMove, 0);
  // Thinking lines come first; the statistics line ends the output.
  const std::regex statistics("\n\nd: \\d+ s: +-?\\d+\\.\\d\\d nps: \\d+ c: ([a-h][1-8][a-h][1-8] )+\n$");
  EXPECT_TRUE(std::regex_search(printed, statistics)) << printed;
  const std::string variation = printed.substr(printed.rfind("c: ") + 3);
  EXPECT_EQ(variation.substr(0, 4), reply) << "the variation starts with the move played";
  const std::string journal = readJournal();
  EXPECT_NE(journal.find("\n\nTransposition hits: "), std::string::npos) << journal;
  EXPECT_NE(journal.find("\nRefutation: "), std::string::npos) << journal;
  // A search well under a second takes nothing off the clock.
  EXPECT_EQ(game.engineTime, FastClock);
}

TEST_F(GameDriverTest, XboardTurnPrintsTheProtocolStatistics) {
  chooseSession(XboardProtocol);
  session.postThinking = 0;
  EXPECT_TRUE(input("d2d4"));
  EXPECT_EQ(thePosition.moveCount, 2);
  // Only search notices such as "Fail low" may come before it: thinking lines are off.
  const std::regex statistics("(^|\n)\\d+ -?\\d+ \\d+ \\d+ ([a-h][1-8][a-h][1-8] )+\n$");
  EXPECT_TRUE(std::regex_search(printed, statistics)) << printed;
  EXPECT_EQ(std::string(reply), lastMoveText());
  EXPECT_EQ(game.engineTime, FastClock);
}

TEST_F(GameDriverTest, ConsoleClockLosesWholeSecondsOfThinking) {
  // Thirty seconds on the clock give a budget of one second.
  game.engineTime = 3000;
  EXPECT_TRUE(input("e2e4"));
  EXPECT_LE(game.engineTime, 2900);
  EXPECT_GE(game.engineTime, 2700);
  EXPECT_EQ(game.engineTime % 100, 0);
}

// The budget a game search gets, read off after a one-iteration search: the first protocol keeps its
// thirtieth of the clock in whole seconds to the centisecond; "protover 2" brings the time manager.
TEST_F(GameDriverTest, FirstProtocolBudgetIsAThirtiethOfTheClockToTheCentisecond) {
  struct Case {
    std::int32_t clock;
    std::int32_t budget;
  };
  for (const Case& c : {Case{2999, 1}, Case{30000, 1000}, Case{5999, 100}}) {
    SCOPED_TRACE(c.clock);
    resetPosition(thePosition);
    setupPosition(thePosition);
    game.sideToMove = White;
    game.engineToMove = 0;
    chooseSession(XboardProtocol);
    game.depthLimit = 1;
    game.engineTime = c.clock;
    ASSERT_TRUE(input("e2e4"));
    // A one-iteration search polls the clock once or twice at most.
    EXPECT_LE(searchClock.budget, c.budget);
    EXPECT_GE(searchClock.budget, c.budget - 2);
  }
}

TEST_F(GameDriverTest, SearchLimitsFollowTheProtocolLevelAndClocks) {
  game.engineTime = 6000;
  game.opponentTime = 4500;
  EXPECT_EQ(gameSearchLimits().timeRule, TimeRule::Classic);
  EXPECT_EQ(gameSearchLimits().clock, 6000);
  EXPECT_EQ(gameSearchLimits().opponentClock, 4500);
  announceProtocolVersion(2);
  EXPECT_EQ(gameSearchLimits().timeRule, TimeRule::Managed);

  // Moves to the control count down with the moves the side to move has made, and start again.
  game.levelMoves = 40;
  game.levelIncrement = 0;
  struct Case {
    int plies;
    std::int32_t movesToGo;
  };
  for (const Case& c : {Case{0, 40}, Case{1, 40}, Case{2, 39}, Case{78, 1}, Case{79, 1}, Case{80, 40}, Case{81, 40}}) {
    thePosition.moveCount = c.plies;
    EXPECT_EQ(gameSearchLimits().movesToGo, c.movesToGo) << c.plies;
  }
  game.levelMoves = 0;
  EXPECT_EQ(gameSearchLimits().movesToGo, 0);  // sudden death
  thePosition.moveCount = 0;

  game.depthLimit = 7;
  game.fixedMoveTime = 150;
  game.analyzeMode = 1;
  const SearchLimits limits = gameSearchLimits();
  EXPECT_EQ(limits.depth, 7);
  EXPECT_EQ(limits.moveTime, 150);
  EXPECT_TRUE(limits.analyse);
}

TEST_F(GameDriverTest, ManagedBudgetSpendsMoreThanAThirtiethAtFastControls) {
  // Forty moves in twenty seconds: the first protocol's rule would give one centisecond a move.
  announceProtocolVersion(2);
  chooseSession(XboardProtocol);
  game.levelMoves = 40;
  game.depthLimit = 1;
  game.engineTime = 2000;
  game.opponentTime = 2000;
  ASSERT_TRUE(input("e2e4"));
  EXPECT_GT(searchClock.budget, 20);
  EXPECT_LT(searchClock.budget, 2000);
}

TEST_F(GameDriverTest, UndoTakesBackTheReplyAndTheEngineMovesAgain) {
  ASSERT_TRUE(input("e2e4"));
  ASSERT_EQ(thePosition.moveCount, 2);
  EXPECT_TRUE(input("undo"));
  EXPECT_EQ(thePosition.moveCount, 2);
  EXPECT_EQ(game.sideToMove, White);
  EXPECT_EQ(game.engineToMove, 0);
  EXPECT_EQ(std::string(reply), lastMoveText());
  EXPECT_EQ(thePosition.board[36], Pawn);
}

TEST_F(GameDriverTest, UndoAtTheStartIsRefused) {
  EXPECT_FALSE(input("undo"));
  EXPECT_STREQ(reply, "Error (no move to undo): undo");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(game.engineToMove, 0);
  EXPECT_EQ(thePosition.moveCount, 0);
  EXPECT_EQ(readJournal(), "Command: undo\n");
}

struct EndCase {
  const char* fen;
  const char* word;
  const char* reply;
};

TEST_F(GameDriverTest, GameEndsAreAnsweredWithoutASearch) {
  const EndCase cases[] = {
      {"7k/8/6K1/8/8/8/Q7/8 w - - 0 1", "a2a8", "1-0 {White mates}"},
      {"7K/8/6k1/8/8/8/q7/8 b - - 0 1", "a2a8", "0-1 {Black mates}"},
      {"k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", "b1b6", "1/2-1/2 {Stalemate}"},
      {"K7/2k5/8/8/8/8/8/1q6 b - - 0 1", "b1b6", "1/2-1/2 {Stalemate}"},
      {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", "1/2-1/2 {Insufficient material}"},  // bare kings
      {"k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", "go", "1/2-1/2 {Stalemate}"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.word);
    setPosition(c.fen);
    game.engineToMove = 0;
    const std::int32_t before = thePosition.moveCount;
    EXPECT_FALSE(input(c.word));
    EXPECT_STREQ(reply, c.reply);
    const bool isMove = std::strcmp(c.word, "go") != 0;
    EXPECT_EQ(thePosition.moveCount, before + (isMove ? 1 : 0)) << "no reply move is played";
    // The game is over: the engine is off move, so the next word is played or refused, never dropped.
    EXPECT_EQ(game.engineToMove, 0);
  }
}

TEST_F(GameDriverTest, EditModeSendsWordsToTheEditor) {
  EXPECT_FALSE(input("edit"));
  EXPECT_EQ(editor.active, 1);
  for (const char* word : {"#", "Ke1", "c", "Ke8", "undo", "."}) EXPECT_FALSE(input(word)) << word;
  EXPECT_EQ(editor.active, 0);
  EXPECT_EQ(thePosition.board[60], King);
  EXPECT_EQ(thePosition.board[4], -King);
  EXPECT_EQ(readJournal(),
            "Edit.\nCommand: edit\nCommand: #\nCommand: Ke1\nCommand: c\nCommand: Ke8\nCommand: undo\nCommand: .\n");
}

}  // namespace
