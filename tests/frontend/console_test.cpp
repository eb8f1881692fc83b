// The console's words (console.cpp): the help drawn from their table, the board, and the words an interface never gets.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"
#include "modern/tablebase.h"

namespace {

using frontend_test::FrontEndTest;
using frontend_test::feedInput;

// Checks console words by calling the command interpreter directly and comparing three results:
// its return value, the text it prints and the reply it fills in. A helper queues the word's
// arguments as input, captures standard output around the call and hands the text back, while the
// reply stays in the fixture for the test to inspect. Other effects are read from the shared game
// state and the strength functions.
class ConsoleTest : public FrontEndTest {
 protected:
  char reply[REPLY_SIZE];

  // Runs one word with the given text as the rest of the input; returns what it printed.
  std::string run(const char* word, const std::string& input, bool expectedResult) {
    // The input must be in place before the call, because a word such as "sd" reads its own
    // argument from there.
    feedInput(input);
    ::testing::internal::CaptureStdout();
    const bool result = interpretCommand(word, reply);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // A mismatch does not end the test, so the caller still gets the printed text to compare.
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
      "chess960 N         a new Chess960 game from start position N (0-959) or random\n"
      "go                 the engine plays the side to move, now and from then on\n"
      "force              enter moves for both sides; the engine does not answer\n"
      "white, black       set the side to move\n"
      "undo               take back the last move; the engine then moves again\n"
      "remove             take back the last two moves: yours and the engine's reply\n"
      "resign             give up the game for the side to move\n"
      "draw               offer a draw; taken at a draw by rule or half a pawn down\n"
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
      "strength N|off     play at about N Elo (below 1000 as 1000; 0 or off: full), 0 to 2200\n" +
      std::string(tablebasesAvailable() ? "syzygy PATH        folders of Syzygy endgame tables, separated by ':'\n"
                                        : "syzygy PATH        Syzygy folders; tablebases are not available in this build\n") +
      "createbookstart F  build book.bin and bookc.bin from the opening text F\n"
      "quit               leave\n"
      "The modern search is ~880 Elo stronger; in xboard -fcp \"tarzo --search modern\"\n";
  EXPECT_EQ(run("help", "", true), help);
  EXPECT_STREQ(reply, "");
}

TEST_F(ConsoleTest, BoardAndDPrintTheSameBoard) {
  const std::string board = run("board", "", true);
  EXPECT_NE(board.find("FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"), std::string::npos) << board;
  EXPECT_EQ(run("d", "", true), board);
}

TEST_F(ConsoleTest, GameWordsOfTheHelpAreCarriedOutByTheXboardWords) {
  // Set first so that the zero expected below can only come from "new".
  game.forceMode = 1;
  EXPECT_EQ(run("new", "", true), "");
  EXPECT_EQ(game.forceMode, 0);
  EXPECT_EQ(run("sd", "5\n", true), "");
  EXPECT_EQ(game.depthLimit, 5);
}

TEST_F(ConsoleTest, AnInterfaceNeverGetsTheConsoleWords) {
  chooseSession(XboardProtocol);
  // "classic" is an argument "search" accepts in a console session, so its refusal here comes from
  // the session and not from the argument.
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

// "resign" gives the game up for the side to move, and "draw" is accepted at a draw by rule or when the engine's
// last search found it half a pawn worse or more (a book move's score and the first move's missing search
// decline); both end the game with the engine off move, and neither has anything to do in a finished game.
// xboard's "draw" follows the same judgement after protover 2, "offer draw" to accept, nothing to decline.
TEST_F(ConsoleTest, ResignAndDrawOffersEndTheGameByTheEnginesJudgement) {
  constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  constexpr const char* BlackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  constexpr const char* BareKings = "8/8/8/8/8/8/8/K1k5 w - - 0 1";
  constexpr const char* WhiteMated = "6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1";
  struct Case {
    const Protocol* protocol;
    int version;
    const char* fen;
    std::int32_t lastScore;
    bool lastFromBook;
    const char* word;
    const char* expected;
    bool ended;  // the engine taken off move
  };
  const Case cases[] = {
      {&ConsoleProtocol, 1, Start, 0, false, "resign", "0-1 {White resigns}", true},
      {&ConsoleProtocol, 1, BlackToMove, 0, false, "resign", "1-0 {Black resigns}", true},
      {&ConsoleProtocol, 1, WhiteMated, 0, false, "resign", "Error (the game is over): resign", false},
      {&ConsoleProtocol, 1, Start, 0, false, "draw", "Draw declined.", false},
      {&ConsoleProtocol, 1, Start, -49, false, "draw", "Draw declined.", false},
      {&ConsoleProtocol, 1, Start, -50, false, "draw", "Draw accepted.\n1/2-1/2 {Draw agreed}", true},
      {&ConsoleProtocol, 1, Start, -50, true, "draw", "Draw declined.", false},
      {&ConsoleProtocol, 1, BareKings, 200, false, "draw", "Draw accepted.\n1/2-1/2 {Draw agreed}", true},
      {&ConsoleProtocol, 1, WhiteMated, -29998, false, "draw", "Error (the game is over): draw", false},
      {&XboardProtocol, 2, Start, -50, false, "draw", "offer draw", false},
      {&XboardProtocol, 2, Start, 30, false, "draw", "", false},
      {&XboardProtocol, 2, BareKings, 30, false, "draw", "offer draw", false},
      {&XboardProtocol, 1, Start, -50, false, "draw", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.protocol->name) + " " + c.fen + " " + c.word + " after " + std::to_string(c.lastScore));
    resetFrontEnd();
    announceProtocolVersion(c.version);
    chooseSession(*c.protocol);
    setPosition(c.fen);
    game.lastSearch.score = c.lastScore;
    game.lastSearch.fromBook = c.lastFromBook;
    game.engineToMove = 1;
    const std::uint64_t key = thePosition.hashKey;
    EXPECT_EQ(run(c.word, " \r\nnext", true), "");
    EXPECT_STREQ(reply, c.expected);
    char word[WORD_SIZE];
    EXPECT_TRUE(readInputWord(word, WORD_SIZE));
    EXPECT_STREQ(word, "next");  // only the word's own line is read
    EXPECT_EQ(game.engineToMove, c.ended ? 0 : 1);
    EXPECT_EQ(thePosition.hashKey, key);  // no move made or taken back
  }
}

// "nopost" hides the console's widening notices with its thinking lines; xboard has always had them.
TEST_F(ConsoleTest, NopostHidesTheWideningNoticesAtTheConsole) {
  struct Case {
    const Protocol* protocol;
    bool post;
    const char* expected;
  };
  const Case cases[] = {
      {&ConsoleProtocol, true, "Fail high\nFail low\n"},
      {&ConsoleProtocol, false, ""},
      {&XboardProtocol, false, "Fail high\nFail low\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.protocol->name) + (c.post ? " post" : " nopost"));
    chooseSession(*c.protocol);
    session.postThinking = c.post ? 1 : 0;
    ::testing::internal::CaptureStdout();
    sessionListener().onFailHigh();
    sessionListener().onFailLow();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
  }
}

}  // namespace
