// The xboard words (xboard.cpp): the effect, reply, printed text and journal lines of each command word.
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "book/book.h"
#include "frontend/frontend_fixture.h"
#include "makeunmake/makeunmake.h"

namespace {

using frontend_test::FrontEndTest;
using frontend_test::feedInput;
using frontend_test::readJournal;

// A command can answer in three places, which the tests check apart: run returns the printed text,
// reply holds the answer left for the main loop, and readJournal gives the log.
class CommandTest : public FrontEndTest {
 protected:
  char reply[REPLY_SIZE];

  // Runs one command word with the given text as the rest of the input; returns what it printed.
  std::string run(const char* word, const std::string& input, bool expectedResult) {
    // Replaces descriptor 0 and empties the input buffer, so a test sees only its own text, and
    // nextInputWord then reads what the command left.
    feedInput(input);
    ::testing::internal::CaptureStdout();
    // Makes sure that an empty reply was written by the command and is not just an untouched
    // buffer.
    std::strcpy(reply, "stale");
    const bool result = interpretCommand(word, reply);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // In these tests the result is false for words that are no commands and for those that leave
    // the engine to move, such as "go" and "analyze".
    EXPECT_EQ(result, expectedResult) << word;
    return printed;
  }

  // Tells how far the last command read; the returned marker stands for an input used up
  // completely.
  static std::string nextInputWord() {
    char word[WORD_SIZE];
    return readInputWord(word, WORD_SIZE) ? std::string(word) : std::string("<end of input>");
  }

  // Plays White's e2e4 as a game move on the current position.
  static void playWhiteE2E4() {
    // The side to move is left as it was, because makeGameMove does not change it. Callers that
    // need Black to move set it themselves.
    ScoredMove move{};
    ASSERT_TRUE(parseCoordinateMove(thePosition, "e2e4", RootPly, White, move));
    makeGameMove(thePosition, move, White);
  }
};

TEST_F(CommandTest, LevelTakesItsThreeNumbersFromItsOwnLineOnly) {
  struct Case {
    const char* input;
    std::int32_t engineTime;  // 1: left alone, with the error reply
  };
  // Minutes become centiseconds, so 5 gives 30000 and 1 gives 6000. For the saturating case the
  // word is cut to 12345678901 minutes, far beyond what 32 bits can hold in centiseconds.
  const Case cases[] = {
      {"40 5 0\nnext", 30000},
      {"0 1 12\nnext", 6000},
      {"40 0:30 0\nnext", 0},           // leading digits only
      {"123456789012345678 5 0\nnext", 30000},   // an overlong word is cut, the rest of it dropped
      {"40 123456789012345 0\nnext", 2147483647},  // cut to 11 digits, and the clock saturates
      {"40 x 0\nnext", 1},              // no digit at all
      {"40 +5 0\nnext", 1},             // a sign is not a digit
      {"0 1\nnext", 1},                 // a missing number never takes the next line's word
      {"5\nnext", 1},
      {"\nnext", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // No accepted line can give 1, since whole minutes are multiples of 6000 and the largest value
    // is 2147483647. It therefore marks a clock left alone.
    game.engineTime = 1;
    EXPECT_EQ(run("level", c.input, true), "");
    EXPECT_EQ(game.engineTime, c.engineTime);
    // Only the beginning is compared, as the rest echoes the refused arguments and differs from
    // case to case.
    if (c.engineTime == 1) EXPECT_EQ(std::string(reply).rfind("Error (bad level): level ", 0), 0u) << reply;
    else EXPECT_STREQ(reply, "");
    // "level" sets the engine's clock only, whether it accepts the line or not.
    EXPECT_EQ(game.opponentTime, DEFAULT_CLOCK);
    EXPECT_EQ(nextInputWord(), "next");
  }
}

TEST_F(CommandTest, TimeStoresAndJournalsTheEngineClock) {
  run("time", "500\n", true);
  EXPECT_EQ(game.engineTime, 500);
  EXPECT_EQ(game.opponentTime, DEFAULT_CLOCK);
  // The number is journalled alone, without the command word.
  EXPECT_EQ(readJournal(), "500\n");

  // Each of the two words must change its own clock and leave the other as it stands.
  run("otim", "250\n", true);
  EXPECT_EQ(game.opponentTime, 250);
  EXPECT_EQ(game.engineTime, 500);
}

TEST_F(CommandTest, ClockWithoutANumberLeavesTheWordInTheInput) {
  for (const char* word : {"time", "otim"}) {
    SCOPED_TRACE(word);
    // Two different values, so that clocks exchanged by mistake would be noticed.
    game.engineTime = 1234;
    game.opponentTime = 4321;
    run(word, "e2e4 next", true);
    EXPECT_EQ(game.engineTime, 1234);
    EXPECT_EQ(game.opponentTime, 4321);
    // The word may be a move, so it has to stay in the input for the next read and not be lost as
    // a bad argument.
    EXPECT_EQ(nextInputWord(), "e2e4");
  }
}

TEST_F(CommandTest, NewRestoresTheGameButNotAnalysis) {
  std::int8_t initialBoard[64];
  // A copy is needed because "new" restores the same board in place.
  std::memcpy(initialBoard, thePosition.board, sizeof initialBoard);
  const std::uint64_t initialKey = thePosition.hashKey;
  // The board and the flags are first moved away from their initial values, so each check below
  // proves a reset.
  playWhiteE2E4();
  game.sideToMove = Black;
  game.engineToMove = 1;
  game.forceMode = 1;
  game.analyzeMode = 1;
  game.engineTime = 5;
  game.opponentTime = 6;

  run("new", "", true);

  EXPECT_EQ(std::memcmp(thePosition.board, initialBoard, sizeof initialBoard), 0);
  EXPECT_EQ(thePosition.hashKey, initialKey);
  EXPECT_EQ(thePosition.moveCount, 0);
  EXPECT_EQ(game.sideToMove, White);
  EXPECT_EQ(game.engineToMove, 0);
  EXPECT_EQ(game.forceMode, 0);
  // Of the flags set above this is the only one that survives "new".
  EXPECT_EQ(game.analyzeMode, 1);
  EXPECT_EQ(game.engineTime, DEFAULT_CLOCK);
  EXPECT_EQ(game.opponentTime, DEFAULT_CLOCK);
  EXPECT_STREQ(reply, "");
}

TEST_F(CommandTest, FlagCommandsSetTheirFlagAndJournalTheirLine) {
  struct Case {
    const char* word;
    bool result;
    const char* journal;
  };
  // "analyze" alone gives false, because it also puts the engine on the move. Words with an empty
  // journal text must write nothing at all.
  const Case cases[] = {
      {"xboard", true, "Interface graphique: Winboard\n"},
      {"white", true, "Les blancs jouent.\n"},
      {"black", true, "Les noirs jouent.\n"},
      {"edit", true, "Edit.\n"},
      {"exit", true, "Exit.\n"},
      {"analyze", false, "Analyse.\n"},
      {"force", true, ""},
      {"post", true, ""},
      {"nopost", true, ""},
      {"random", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    frontend_test::clearJournal();
    resetFrontEnd();
    // Both flags start set, so that clearing them by "exit" or "analyze" is visible.
    game.forceMode = 1;
    game.analyzeMode = 1;
    // These three words would otherwise find their effect already in place: the side is White
    // after the reset, the engine is not to move, and force mode was set just above.
    if (std::strcmp(c.word, "white") == 0) game.sideToMove = Black;
    if (std::strcmp(c.word, "exit") == 0) game.engineToMove = 1;
    if (std::strcmp(c.word, "force") == 0) game.forceMode = 0;
    EXPECT_EQ(run(c.word, "", c.result), "");
    EXPECT_STREQ(reply, "");
    EXPECT_EQ(readJournal(), c.journal);
    const std::string w = c.word;
    EXPECT_EQ(session.protocol == &XboardProtocol, w == "xboard");
    // The expected values are worked out from the word, so every flag is checked after every word.
    // A command that touched a flag belonging to another one would fail here.
    EXPECT_EQ(game.sideToMove, w == "black" ? Black : White);
    EXPECT_EQ(editor.active, w == "edit" ? 1 : 0);
    EXPECT_EQ(editor.colorWhite, w == "edit" ? 1 : 0);
    EXPECT_EQ(game.forceMode, (w == "exit" || w == "analyze") ? 0 : 1);
    EXPECT_EQ(game.analyzeMode, w == "exit" ? 0 : 1);
    EXPECT_EQ(game.engineToMove, w == "analyze" ? 1 : 0);
    // The reset leaves the display of thinking on, and "nopost" is the only word of the table that
    // turns it off.
    EXPECT_EQ(session.postThinking, w == "nopost" ? 0 : 1);
  }
}

TEST_F(CommandTest, GoGreetsAChessServerThroughAnInterfaceOnlyAndHandsTheMoveToTheEngine) {
  // At the console the greetings meant for a chess server are left out; an interface still relays them.
  for (const std::uint8_t xboard : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(xboard));
    chooseSession(xboard ? XboardProtocol : ConsoleProtocol);
    // Set on each pass, because "go" clears it and the second pass needs to see that again.
    game.forceMode = 1;
    EXPECT_EQ(run("go", "", false), xboard ? "tellics set 1 Tarzo v2.1.1\ntellics say Hello from Tarzo v2.1.1\n" : "");
    EXPECT_EQ(game.engineToMove, 1);
    EXPECT_EQ(game.forceMode, 0);
    EXPECT_EQ(game.sideToMove, White);
  }
  // The journal is not cleared between the passes, so it holds one line for each session.
  EXPECT_EQ(readJournal(), "Demarrage.\nDemarrage.\n");
}

TEST_F(CommandTest, RandomTogglesBookVarietyButForAFirstProtocolInterfaceAndNewEndsIt) {
  struct Case {
    std::uint8_t xboard;
    std::int32_t protocol;
    bool toggles;
  };
  // The console toggles even with version 1. Only the combination of an interface and version 1
  // leaves the book's variety alone.
  const Case cases[] = {{0, 1, true}, {1, 2, true}, {1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.xboard) + " " + std::to_string(c.protocol));
    chooseSession(c.xboard ? XboardProtocol : ConsoleProtocol);
    announceProtocolVersion(c.protocol);
    run("random", "", true);
    EXPECT_EQ(openingBook.variety, c.toggles);
    run("random", "", true);
    // Off after two calls in every case: switched on and off again, or never touched.
    EXPECT_FALSE(openingBook.variety);
    // The third call leaves variety on where it toggles at all, which gives "new" something to
    // end.
    run("random", "", true);
    run("new", "", true);
    EXPECT_FALSE(openingBook.variety);
  }
}

TEST_F(CommandTest, PonderingCommandsPrintTheirNotice) {
  EXPECT_EQ(run("hard", "", true), "(no pondering)\n");
  EXPECT_EQ(run("easy", "", true), "(no pondering)\n");
}

TEST_F(CommandTest, ResultDropsTheRestOfItsLineOnly) {
  // The comment in braces contains a space, so dropping a fixed number of words would not be
  // enough; the line end decides.
  run("result", "1-0 {White mates}\nnext", true);
  EXPECT_EQ(nextInputWord(), "next");
}

TEST_F(CommandTest, UndoWithoutHistoryChangesNothing) {
  EXPECT_EQ(run("undo", "", true), "");
  EXPECT_STREQ(reply, "Error (no move to undo): undo");
  EXPECT_EQ(game.sideToMove, White);
  EXPECT_EQ(game.engineToMove, 0);
  EXPECT_EQ(thePosition.moveCount, 0);
  // Squares are counted from a8 along each rank, so e2 is 6 * 8 + 4 = 52 and e4 is 36.
  EXPECT_EQ(thePosition.board[52], Pawn);
}

TEST_F(CommandTest, UndoTakesBackTheLastMoveAndTheEngineMovesOnlyOutsideForceMode) {
  // The side to move after the move as the game left it, and as "white" set it by hand: either way the
  // move is White's and White is to move again. In force mode nothing follows; at the console the
  // engine takes over.
  for (const std::uint8_t force : {1, 0}) {
    for (const std::uint8_t sideAfterMove : {Black, White}) {
      SCOPED_TRACE(std::string(sideAfterMove == White ? "side set to White" : "Black to move") +
                   (force ? ", force mode" : ""));
      // Each pass starts from a freshly loaded position, so a failure in one combination does not
      // carry over into the next.
      setPosition(StartFen);
      const std::uint64_t start = thePosition.hashKey;
      playWhiteE2E4();
      game.sideToMove = sideAfterMove;
      game.forceMode = force;
      game.engineToMove = 1;
      // In force mode the command is finished and gives true. Otherwise the engine has to move,
      // which is reported as false.
      run("undo", "", force != 0);
      EXPECT_STREQ(reply, "");
      EXPECT_EQ(thePosition.moveCount, 0);
      EXPECT_EQ(thePosition.board[52], Pawn);
      EXPECT_EQ(thePosition.board[36], 0);
      EXPECT_EQ(thePosition.hashKey, start);
      // White is expected for both starting values. Flipping the side would give Black in the pass
      // where it had been set to White by hand.
      EXPECT_EQ(game.sideToMove, White);
      EXPECT_EQ(game.engineToMove, force ? 0 : 1);
      EXPECT_EQ(game.forceMode, force);
    }
  }
}

TEST_F(CommandTest, QuitJournalsTheBoardPicture) {
  setPosition("r3k3/1P6/8/3q4/8/8/6n1/4K2R w K - 0 1");
  run("quit", "", true);
  // The picture runs from rank 8 down to rank 1 with a sign and a digit for each square: plus for
  // White and for empty squares, minus for Black. The pawn on b7 is thus the +1 in the second row,
  // and the queen on d5 the -5 in the fourth. An empty line closes it.
  EXPECT_EQ(readJournal(),
            "-4+0+0+0-6+0+0+0\n"
            "+0+1+0+0+0+0+0+0\n"
            "+0+0+0+0+0+0+0+0\n"
            "+0+0+0-5+0+0+0+0\n"
            "+0+0+0+0+0+0+0+0\n"
            "+0+0+0+0+0+0+0+0\n"
            "+0+0+0+0+0+0-2+0\n"
            "+0+0+0+0+6+0+0+4\n"
            "\n");
}

TEST_F(CommandTest, LoadposReadsItsFileName) {
  {
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the command opens it.
    std::ofstream("after_e4.pos") << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n";
  }
  // The outcome is the reply, which the main loop ends with a newline.
  EXPECT_EQ(run("loadpos", "after_e4.pos next", true), "Entrez le nom de fichier: ");
  EXPECT_STREQ(reply, "Chargement ok.");
  EXPECT_EQ(game.sideToMove, Black);
  EXPECT_EQ(thePosition.board[36], Pawn);
  // The file name is read as a single word, so a word after it on the same line stays for the next
  // read.
  EXPECT_EQ(nextInputWord(), "next");

  EXPECT_EQ(run("loadpos", "no_such_file.pos", true), "Entrez le nom de fichier: ");
  EXPECT_STREQ(reply, "Chargement pas reussi.");
}

TEST_F(CommandTest, LoadposRefusesANameLongerThanFiftyNineCharacters) {
  // Cut to its first 59 characters, the long name would load the other file.
  const std::string longest(59, 'p');
  // This name has 63 characters, four more than the limit, and begins with the whole of the other
  // one.
  const std::string tooLong = longest + "tail";
  std::ofstream(longest) << "4k3/8/8/8/8/8/8/4K3 w\n";
  std::ofstream(tooLong) << "4k3/8/8/8/8/8/8/3QK3 b\n";
  const std::uint64_t key = thePosition.hashKey;
  // Standard error is captured apart from standard output, which run captures itself, so both
  // captures can be active together.
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("loadpos", tooLong + " next", true), "Entrez le nom de fichier: ");
  EXPECT_STREQ(reply, "Chargement pas reussi.");
  // The message quotes 60 characters, which are the 59 allowed ones and the first of those too
  // many, and then the dots.
  const std::string reason = "File name too long (at most 59 characters): " + longest + "t...";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), reason + "\n");
  EXPECT_NE(readJournal().find(reason + "\n"), std::string::npos) << readJournal();
  EXPECT_EQ(thePosition.hashKey, key);
  EXPECT_EQ(game.sideToMove, White);
  // The overlong word is consumed to its end, otherwise its last letters would turn up here as a
  // command.
  EXPECT_EQ(nextInputWord(), "next");

  // A name of exactly 59 characters is still accepted, which fixes the limit from below.
  EXPECT_EQ(run("loadpos", longest + " next", true), "Entrez le nom de fichier: ");
  EXPECT_STREQ(reply, "Chargement ok.");
  // Index 4 is e8, and Black's pieces are stored as negative values.
  EXPECT_EQ(thePosition.board[4], -King);
  EXPECT_EQ(nextInputWord(), "next");
  std::remove(longest.c_str());
  std::remove(tooLong.c_str());
}

TEST_F(CommandTest, OtherWordsAreNotCommands) {
  // Command words must match in full and in lower case: "levels" and "quit2" only begin like
  // commands, and the empty word is none either.
  for (const char* word : {"Quit", "UNDO", "Go", "e2e4", "levels", "", "quit2"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(run(word, "untouched", false), "");
    EXPECT_STREQ(reply, "");
    EXPECT_EQ(readJournal(), "");
    // A word that is not recognised must not use up input, since the text behind it belongs to
    // whatever is read next.
    EXPECT_EQ(nextInputWord(), "untouched");
  }
  // Checked after the whole loop, so no word of the list, "Go" included, has changed the turn or
  // started the engine.
  EXPECT_EQ(game.engineToMove, 0);
  EXPECT_EQ(game.sideToMove, White);
}

}  // namespace
