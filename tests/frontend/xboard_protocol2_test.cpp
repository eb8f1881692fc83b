// The protocol 2 words of xboard.cpp: their effects on the limits, the position and the table, and what they read.
#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"
#include "modern/strength.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "moves/moves_fixture.h"

namespace {

using frontend_test::FrontEndTest;
using frontend_test::feedInput;

// Black has just played f7f5 beside the White pawn on e5, so e5f6 is possible only through the
// en-passant field of the FEN.
constexpr const char* EnPassantFen = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";

class ProtocolTwoTest : public FrontEndTest {
 protected:
  // Filled by the command under test. run returns a copy, so a later command does not change a
  // reply already compared.
  char reply[REPLY_SIZE];
  TTableTrans* savedTable = nullptr;

  void SetUp() override {
    FrontEndTest::SetUp();
    // "memory" replaces the table: the test works on one of its own.
    savedTable = transTable;
    transTable = new TTableTrans(1);
  }
  void TearDown() override {
    // Deletes whatever table is current: after a "memory" command that is the rebuilt one, not the
    // one made in SetUp. The saved table is never handed to a command.
    delete transTable;
    transTable = savedTable;
    FrontEndTest::TearDown();
  }

  // Runs one command word with the given text as the rest of the input; returns the reply.
  std::string run(const char* word, const std::string& input) {
    // Also empties the input buffer, so nothing left over from an earlier command can reach this
    // one. What the command itself leaves unread stays available to nextInputWord.
    feedInput(input);
    // With this text in place, an expected empty reply proves that the command cleared the buffer.
    std::strcpy(reply, "stale");
    ::testing::internal::CaptureStdout();
    const bool complete = interpretCommand(word, reply);
    printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(complete) << word;
    return reply;
  }

  // Shows where the last command stopped reading. The end marker contains spaces, so it cannot be
  // mistaken for a word from the input.
  static std::string nextInputWord() {
    char word[WORD_SIZE];
    return readInputWord(word, WORD_SIZE) ? std::string(word) : std::string("<end of input>");
  }

  // Plays coordinate moves as game moves for whichever side is to move.
  static void play(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
      MoveList list;
      generateAllMoves(thePosition, RootPly, game.sideToMove, list);
      const Move* m = moves_test::findMove(list, text);
      // A failed ASSERT leaves only this helper, not the test that called it.
      ASSERT_NE(m, nullptr) << text;
      makeGameMove(thePosition, ScoredMove{*m, 0}, game.sideToMove);
      // makeGameMove takes the side as an argument and does not pass the turn on, so the turn is
      // flipped here. Without this the second move would be looked for among the first player's
      // moves.
      game.sideToMove ^= 1;
    }
  }

  std::string printed;
};

TEST_F(ProtocolTwoTest, ProtoverAnswersWithTheFeatureLineFromVersionTwoOn) {
  EXPECT_EQ(run("protover", "1\nnext"), "");
  EXPECT_EQ(session.protocolVersion, 1);
  EXPECT_EQ(run("protover", "2\nnext"), featureLine());
  EXPECT_EQ(session.protocolVersion, 2);
  EXPECT_EQ(printed, "");  // the main loop prints the reply, as one line
  EXPECT_EQ(nextInputWord(), "next");
  const std::string features = featureLine();
  EXPECT_EQ(features.rfind("feature myname=\"Tarzo 2.1.1\" ", 0), 0u);
  EXPECT_EQ(features.substr(features.size() - 7), " done=1");
}

TEST_F(ProtocolTwoTest, WordsWithoutAnActionDropOnlyTheirOwnLine) {
  const char* const cases[][2] = {
      {"accepted", " myname\n"}, {"rejected", " san\n"},     {"computer", "\n"},
      {"name", " Fairy-Max 5.0b\n"}, {"ics", " -\n"},        {"rating", " 2100 1900\n"},
      {"hint", "\n"},            {"bk", "\n"},
      {"nps", " 100000\n"},      {"?", "\n"},                {"playother", "\n"},
      {"cores", " 2\n"},         {"egtpath", " nalimov /tmp/tb\n"}, {"option", " Hash=64\n"},
      {"variant", " normal\n"},  {"pause", "\n"},            {"resume", "\r\n"},
      {".", "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(run(c[0], std::string(c[1]) + "e2e4 next"), "");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(nextInputWord(), "e2e4");
  }
  // Nothing moved, nobody is to move.
  EXPECT_EQ(thePosition.moveCount, 0);
  EXPECT_EQ(game.engineToMove, 0);
}

TEST_F(ProtocolTwoTest, PingEchoesItsArgument) {
  EXPECT_EQ(run("ping", "7\nnext"), "pong 7");
  EXPECT_EQ(nextInputWord(), "next");
  // Spaces around the number and the carriage return must not find their way into the echo.
  EXPECT_EQ(run("ping", "  123456 \r\nnext"), "pong 123456");
}

TEST_F(ProtocolTwoTest, StAndSdHoldUntilNewAndLevelEndsSt) {
  struct StCase {
    const char* input;
    std::int32_t centiseconds;
  };
  // Seconds become centiseconds, fractions included: "2.5" gives 250. The last value would not fit
  // the 32-bit field once multiplied, so it is held at 2000000000.
  const StCase stCases[] = {{"1\n", 100}, {"30\n", 3000}, {"2.5\n", 250}, {"0.25\n", 25},
                            {"0\n", 0},   {"99999999999\n", 2000000000}};
  for (const StCase& c : stCases) {
    SCOPED_TRACE(c.input);
    // No case expects -1, so even the "0" case shows that a value was really stored.
    game.fixedMoveTime = -1;
    EXPECT_EQ(run("st", c.input), "");
    EXPECT_EQ(game.fixedMoveTime, c.centiseconds);
  }
  game.fixedMoveTime = 300;
  // A refused argument is echoed in the reply, and the time set just before stays.
  EXPECT_EQ(run("st", "x\n"), "Error (bad time): st x");
  EXPECT_EQ(game.fixedMoveTime, 300);

  EXPECT_EQ(run("sd", "4\n"), "");
  EXPECT_EQ(game.depthLimit, 4);
  // A depth above MAX_PLY is lowered to it, while zero or a missing number is refused and leaves
  // the limit alone.
  EXPECT_EQ(run("sd", "500\n"), "");
  EXPECT_EQ(game.depthLimit, MAX_PLY);
  EXPECT_EQ(run("sd", "0\n"), "Error (bad depth): sd 0");
  EXPECT_EQ(run("sd", "\n"), "Error (bad depth): sd ");
  EXPECT_EQ(game.depthLimit, MAX_PLY);
  // The limit is moved away from MAX_PLY so that the checks below can tell "level" keeping it from
  // "new" restoring it.
  run("sd", "3\n");

  run("level", "40 5 0\n");
  EXPECT_EQ(game.fixedMoveTime, 0);  // the latest of "level" and "st" decides
  EXPECT_EQ(game.depthLimit, 3);     // the depth stays
  // Five minutes are 5 * 60 * 100 = 30000 centiseconds.
  EXPECT_EQ(game.engineTime, 30000);
  run("st", "2\n");
  EXPECT_EQ(game.fixedMoveTime, 200);
  run("new", "");
  EXPECT_EQ(game.fixedMoveTime, 0);
  EXPECT_EQ(game.depthLimit, MAX_PLY);
}

TEST_F(ProtocolTwoTest, LevelReadsMovesBaseAndIncrementInEveryForm) {
  struct Case {
    const char* arguments;
    std::int32_t moves;
    std::int32_t clock;
    std::int32_t increment;
  };
  // The base is minutes or minutes:seconds, and both clock and increment end up in centiseconds:
  // "1:30" is 90 seconds, so 9000, and an increment of 0.5 is 50.
  const Case cases[] = {
      {"40 5 0\n", 40, 30000, 0},   {"40 0:20 0\n", 40, 2000, 0}, {"0 2 1\n", 0, 12000, 100},
      {"0 1 0.5\n", 0, 6000, 50},   {"40 1:30 2\n", 40, 9000, 200}, {"0 0:05 0.25\n", 0, 500, 25},
  };
  // The minutes:seconds form depends on the rules of version 2, so they must be in force before
  // the loop.
  announceProtocolVersion(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run("level", c.arguments), "");
    EXPECT_EQ(game.levelMoves, c.moves);
    EXPECT_EQ(game.engineTime, c.clock);
    EXPECT_EQ(game.levelIncrement, c.increment);
  }
  // Words that are no numbers are refused and change nothing.
  EXPECT_EQ(run("level", "x y z\n"), "Error (bad level): level x y z");
  // These are the values left by the last case, "0 0:05 0.25".
  EXPECT_EQ(game.levelMoves, 0);
  EXPECT_EQ(game.engineTime, 500);
  EXPECT_EQ(game.levelIncrement, 25);
  // The first protocol keeps its whole minutes: "0:20" is no minute at all.
  announceProtocolVersion(1);
  run("level", "40 0:20 0\n");
  EXPECT_EQ(game.engineTime, 0);
  run("level", "40 5 0\n");
  EXPECT_EQ(game.engineTime, 30000);
}

TEST_F(ProtocolTwoTest, SetboardRestartsTheGameFromTheFen) {
  // The game needs a history and an engine turn beforehand, otherwise the checks for zero below
  // would hold without any restart.
  play({"e2e4", "e7e5"});
  game.engineToMove = 1;
  EXPECT_EQ(run("setboard", std::string(EnPassantFen) + "\nnext"), "");
  EXPECT_EQ(nextInputWord(), "next");
  EXPECT_EQ(thePosition.moveCount, 0);  // the history starts here
  EXPECT_EQ(game.sideToMove, White);
  EXPECT_EQ(game.engineToMove, 0);
  // The en-passant capture and castling rights come from the FEN.
  MoveList list;
  generateAllMoves(thePosition, RootPly, White, list);
  const Move* capture = moves_test::findMove(list, "e5f6");
  ASSERT_NE(capture, nullptr);
  // The captured pawn stands on f5, not on the target square f6, yet the move must still carry it
  // as its captured piece.
  EXPECT_EQ(moveCaptured(*capture), Pawn);

  run("setboard", "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 40\n");
  EXPECT_EQ(game.sideToMove, Black);
  EXPECT_EQ(thePosition.fiftyCount, 7);
  // "Kq" leaves White the short side and Black the long one, so exactly the two other rights are
  // marked as lost.
  EXPECT_EQ(thePosition.castleLost[1], WhiteLongLost | BlackShortLost);
}

TEST_F(ProtocolTwoTest, RefusedSetboardKeepsThePositionAndTheSide) {
  // After one move the position differs from the initial one and Black is to move. A refusal that
  // reset the board or loaded part of the FEN would therefore show in the key, the move count or
  // the side.
  play({"e2e4"});
  const std::uint64_t key = thePosition.hashKey;
  const char* const refused[] = {
      "",                                                     // no FEN at all
      "garbage",
      "8/8/8/8/8/8/8/8 w - - 0 1",                            // no kings
      "4k3/8/8/8/8/8/8/4K2R w - - 0 1 extra",                 // seven fields
      "4k3/8/8/8/8/8/8/4K2R x - - 0 1",                       // no side
      "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                       // White to move could take the king
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",  // e3 with White to move
  };
  for (const char* fen : refused) {
    SCOPED_TRACE(fen);
    EXPECT_EQ(run("setboard", std::string(fen) + "\nnext"), "tellusererror Illegal position");
    // Even a refused FEN is consumed up to the end of its line, including the extra seventh field.
    EXPECT_EQ(nextInputWord(), "next");
    EXPECT_EQ(thePosition.hashKey, key);
    EXPECT_EQ(thePosition.moveCount, 1);
    EXPECT_EQ(game.sideToMove, Black);
  }
}

TEST_F(ProtocolTwoTest, RemoveTakesBackAFullMoveOrNothing) {
  const std::uint64_t start = thePosition.hashKey;
  play({"e2e4"});
  const std::uint64_t afterOne = thePosition.hashKey;
  // Only one move has been played and "remove" needs two, so it refuses instead of taking back
  // half.
  EXPECT_EQ(run("remove", ""), "Error (no move to undo): remove");
  EXPECT_EQ(thePosition.hashKey, afterOne);
  EXPECT_EQ(game.sideToMove, Black);

  play({"e7e5", "g1f3"});
  // Of e2e4, e7e5 and g1f3 the last two go, which leads back to the key stored after e2e4 with
  // Black to move.
  EXPECT_EQ(run("remove", ""), "");
  EXPECT_EQ(thePosition.hashKey, afterOne);
  EXPECT_EQ(thePosition.moveCount, 1);
  EXPECT_EQ(game.sideToMove, Black);
  EXPECT_EQ(game.engineToMove, 0);  // no search follows
  // Brings the history back to two moves, so the next "remove" reaches the initial position.
  play({"c7c5"});
  EXPECT_EQ(run("remove", ""), "");
  EXPECT_EQ(thePosition.hashKey, start);
  EXPECT_EQ(game.sideToMove, White);
  EXPECT_EQ(run("remove", ""), "Error (no move to undo): remove");

  // Two White moves with the side set back to White in between: both are taken back as White's.
  play({"e2e4"});
  // play leaves Black to move after d2d4, and flipping the side twice would give Black again. The
  // expected White shows that the side comes from the moves taken back.
  game.sideToMove = White;
  play({"d2d4"});
  EXPECT_EQ(run("remove", ""), "");
  EXPECT_EQ(thePosition.hashKey, start);
  EXPECT_EQ(game.sideToMove, White);
  const char* why = nullptr;
  // The key could match while other parts of the position do not, so the whole structure is
  // checked as well.
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;
}

TEST_F(ProtocolTwoTest, MemoryRebuildsTheTableOrKeepsTheOldOne) {
  // The console reads "memory" as its own word, with its own replies.
  chooseSession(XboardProtocol);
  EXPECT_EQ(run("memory", "8\n"), "");
  EXPECT_EQ(printed, "Tranposition: 524288 positions\n");
  ASSERT_NE(transTable, nullptr);
  EXPECT_EQ(transTable->entryCount(), 262144);
  const TTableTrans* kept = transTable;
  for (const char* bad : {"0", "4096", "-5", "abc", "8MB", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run("memory", std::string(bad) + "\n"), std::string("Error (bad memory size): memory ") + bad);
    EXPECT_EQ(transTable, kept);
  }
}

TEST_F(ProtocolTwoTest, AnalysisGoesOnAfterEveryCommandButExitQuitAndEdit) {
  struct Case {
    const char* word;
    bool inProtocolOne;
    bool inProtocolTwo;
  };
  // Version 2 adds "post", "new", "time" and "force" to the words after which analysis goes on. A
  // move such as "e2e4" does not resume it in either version.
  const Case cases[] = {
      {"ping", true, true},  {".", true, true},      {"setboard", true, true}, {"hint", true, true},
      {"post", false, true}, {"new", false, true},   {"time", false, true},    {"force", false, true},
      {"exit", false, false}, {"quit", false, false}, {"edit", false, false},  {"e2e4", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    game.analyzeMode = 1;
    announceProtocolVersion(1);
    EXPECT_EQ(commandResumesAnalysis(c.word), c.inProtocolOne);
    announceProtocolVersion(2);
    EXPECT_EQ(commandResumesAnalysis(c.word), c.inProtocolTwo);
    game.analyzeMode = 0;
    // Without an analysis under way there is nothing to resume, whatever the word.
    EXPECT_FALSE(commandResumesAnalysis(c.word));
  }
  // Inside the editor only its own "." counts.
  game.analyzeMode = 1;
  // The analysis flag stays set here, so the refusal of "ping", accepted in the loop above, comes
  // from the editor alone.
  editor.active = 1;
  EXPECT_FALSE(commandResumesAnalysis("ping"));
}

TEST_F(ProtocolTwoTest, MultiPvAndStrengthOptionsAreTakenAfterProtoverTwoOnly) {
  // A first-protocol session was offered neither: their lines are read and dropped.
  EXPECT_EQ(run("option", "MultiPV=3\n"), "");
  EXPECT_EQ(run("option", "Strength=1500\n"), "");
  EXPECT_EQ(chosenLineCount(), 1);
  EXPECT_FALSE(strengthLimited());
  run("protover", "2\n");
  EXPECT_EQ(run("option", "MultiPV=3\n"), "");
  EXPECT_EQ(chosenLineCount(), 3);
  EXPECT_EQ(run("option", "Strength=1500\n"), "");
  EXPECT_TRUE(strengthLimited());
  EXPECT_EQ(chosenStrengthElo(), 1500);
  for (const char* bad : {"MultiPV=0", "MultiPV=65", "Strength=-1", "Strength=2201", "Strength=", "Strength"}) {
    EXPECT_EQ(run("option", std::string(bad) + "\n"), std::string("Error (bad option): option ") + bad) << bad;
  }
  EXPECT_EQ(chosenLineCount(), 3);
  EXPECT_EQ(chosenStrengthElo(), 1500);
  // Every value of the announced range is taken: below the weakest level the engine plays at that level.
  EXPECT_EQ(run("option", "Strength=500\n"), "");
  EXPECT_TRUE(strengthLimited());
  EXPECT_EQ(chosenStrengthElo(), MinStrengthElo);
  EXPECT_EQ(run("option", "Strength=0\n"), "");
  EXPECT_FALSE(strengthLimited());
  resetSearchChoice();
}

}  // namespace
