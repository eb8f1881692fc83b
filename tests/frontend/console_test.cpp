// The console's words (console.cpp): the help drawn from their table, the board, and the words an interface never gets.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"

namespace {

using frontend_test::FrontEndTest;
using frontend_test::feedInput;

class ConsoleTest : public FrontEndTest {
 protected:
  char reply[REPLY_SIZE];

  // Runs one word with the given text as the rest of the input; returns what it printed.
  std::string run(const char* word, const std::string& input, bool expectedResult) {
    feedInput(input);
    ::testing::internal::CaptureStdout();
    const bool result = interpretCommand(word, reply);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, expectedResult) << word;
    return printed;
  }
};

TEST_F(ConsoleTest, HelpListsTheTableInItsOrderWithAMoveLineFirst) {
  const std::string help =
      "e2e4 Nf3 O-O       a move, in coordinates or in standard algebraic notation\n"
      "help               this list\n"
      "board, d           the board, castling, en passant, FEN and the moves so far\n"
      "new                a new game, you play White; clocks back to five minutes\n"
      "go                 the engine plays the side to move, now and from then on\n"
      "force              enter moves for both sides; the engine does not answer\n"
      "white, black       set the side to move\n"
      "undo               take back the last move; the engine then moves again\n"
      "remove             take back the last two moves: yours and the engine's reply\n"
      "level M B I        a clock of B minutes for the game (M and I are ignored)\n"
      "st S               think at most S seconds a move, until level or new\n"
      "sd D               think at most D plies deep, until new\n"
      "time N, otim N     the engine's and your clock, in centiseconds\n"
      "post, nopost       show or hide the thinking lines\n"
      "random             book variety on or off: any of the book's moves, by weight\n"
      "analyze, exit      analyse the position, moves may be entered, until exit\n"
      "edit               set up a position: Ke1 puts, xe1 empties, c colour, . ends\n"
      "setboard FEN       set up the position of a FEN\n"
      "loadpos FILE       load a position file: FEN board field, a blank, w or b\n"
      "memory N           transposition table size in megabytes, 1 to 4095\n"
      "search classic|modern  the search that plays (default classic)\n"
      "threads N          threads of the modern search, 1 to 64\n"
      "strength N|off     play at about N Elo (below 1000 as 1000; 0 or off: full), 0 to 2200\n"
      "createbookstart F  build book.bin and bookc.bin from the opening text F\n"
      "quit               leave\n";
  EXPECT_EQ(run("help", "", true), help);
  EXPECT_STREQ(reply, "");
}

TEST_F(ConsoleTest, BoardAndDPrintTheSameBoard) {
  const std::string board = run("board", "", true);
  EXPECT_NE(board.find("FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"), std::string::npos) << board;
  EXPECT_EQ(run("d", "", true), board);
}

TEST_F(ConsoleTest, GameWordsOfTheHelpAreCarriedOutByTheXboardWords) {
  game.forceMode = 1;
  EXPECT_EQ(run("new", "", true), "");
  EXPECT_EQ(game.forceMode, 0);
  EXPECT_EQ(run("sd", "5\n", true), "");
  EXPECT_EQ(game.depthLimit, 5);
}

TEST_F(ConsoleTest, AnInterfaceNeverGetsTheConsoleWords) {
  chooseSession(XboardProtocol);
  for (const char* word : {"help", "board", "d", "search", "threads"}) {
    EXPECT_EQ(run(word, "classic\n", false), "") << word;
  }
}

TEST_F(ConsoleTest, StrengthSetsALevelTheBoardShowsAndOffTakesItAway) {
  EXPECT_EQ(run("strength", "1600\n", true), "Strength: 1600\n");
  EXPECT_NE(run("board", "", true).find("Search: Classic    Threads: 1    Strength: 1600\n"), std::string::npos);
  for (const char* bad : {"-1\n", "2201\n", "strong\n", "\n"}) {
    const std::string printed = run("strength", bad, true);
    EXPECT_EQ(printed.rfind("Error (strength 0 to 2200, or off): strength", 0), 0u) << printed;
  }
  EXPECT_TRUE(strengthLimited());
  EXPECT_EQ(chosenStrengthElo(), 1600);
  // Below the weakest level the engine plays at that level, as xboard's Strength does.
  EXPECT_EQ(run("strength", "999\n", true), "Strength: 1000\n");
  EXPECT_EQ(run("strength", "off\n", true), "Strength: off\n");
  EXPECT_NE(run("board", "", true).find("Search: Classic    Threads: 1\n"), std::string::npos);
  resetSearchChoice();
}

}  // namespace
