// Whole sessions around the game's state: unplayable positions refused, results announced after the engine's move, play afresh after a finished game.
#include <gtest/gtest.h>

#include <string>

#include "transcript_util.h"

namespace {

TEST(UnplayablePosition, SideSwitchThatLetsTheKingBeTakenIsNeverSearched) {
  // Black to move and not in check; "white" then hands the move to the side that could take the king.
  const RunResult r = runTarzo(XboardHandshake +
                               "setboard 4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1\n"
                               "white\ndraw\nsd 3\ngo\ne6d6\nanalyze\nexit\ndraw\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "Error (illegal position): go\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Illegal move (illegal position): e6d6\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Error (illegal position): analyze\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "\nmove ")) << r.out;
  EXPECT_FALSE(contains(r.out, "Mate")) << r.out;
  // A draw offer there is declined without trying a move on that board.
  EXPECT_FALSE(contains(r.out, "offer draw")) << r.out;
  // The board is whole: the Black king still stands on e8, the queen on e7, the White king on e6.
  const std::string picture = quitPicture(r.journal);
  EXPECT_EQ(picture.substr(0, 3 * PictureLineSize),
            placementPicture("4k3/4Q3/4K3/8/8/8/8/8").substr(0, 3 * PictureLineSize))
      << picture;
}

TEST(UnplayablePosition, SwitchingBackMakesItPlayableAgain) {
  // Black to move is mated there: once the move is Black's again, the engine says so.
  const RunResult r = runTarzo(XboardHandshake + "setboard 4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1\nwhite\nblack\nsd 2\ngo\nquit\n");
  EXPECT_FALSE(contains(r.out, "illegal position")) << r.out;
  EXPECT_TRUE(contains(r.out, "1-0 {White mates}\n")) << r.out;
}

struct EndingCase {
  const char* name;
  std::string input;
  const char* moveLine;  // the engine's move line
  const char* result;    // the line right after it
};

TEST(GameEnd, TheEngineAnnouncesTheResultRightAfterTheMoveThatEndsTheGame) {
  const EndingCase cases[] = {
      {"xboard mate", XboardHandshake + "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\nsd 3\ngo\nquit\n", "move a1a8\n",
       "1-0 {White mates}\n"},
      {"console mate", "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\nsd 3\ngo\nquit\n", "My move: a1a8\n\n",
       "1-0 {White mates}\n"},
      {"black mates", XboardHandshake + "setboard r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1\nsd 3\ngo\nquit\n", "move a8a1\n",
       "0-1 {Black mates}\n"},
      {"dead position", XboardHandshake + "setboard 8/8/8/4k3/8/8/3p4/4K3 w - - 0 1\nsd 3\ngo\nquit\n", "move e1d2\n",
       "1/2-1/2 {Insufficient material}\n"},
      {"dead position, first protocol", "xboard\nsetboard 8/8/8/4k3/8/8/3p4/4K3 w - - 0 1\nsd 3\ngo\nquit\n",
       "move e1d2\n", "1/2-1/2\n\n"},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = runTarzo(c.input);
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, std::string(c.moveLine) + c.result)) << r.out;
    EXPECT_TRUE(contains(r.journal, std::string("\n") + c.result)) << r.journal;
  }
}

TEST(GameEnd, AMoveThatEndsNothingIsFollowedByNoResult) {
  const RunResult r = runTarzo(XboardHandshake + "new\nsd 2\nforce\ne2e4\ngo\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "\nmove ")) << r.out;
  EXPECT_FALSE(contains(r.out, "1-0") || contains(r.out, "0-1") || contains(r.out, "1/2-1/2")) << r.out;
}

TEST(FinishedGame, SettingTheSideStartsPlayAfreshWithTheOpponentToMove) {
  // The user stalemates the engine; after "white" the user's next word is read as a move again and
  // the engine answers for Black, never for the user's White.
  const RunResult r = runTarzo(XboardHandshake + "setboard k7/8/8/2Q5/8/8/8/7K w - - 0 1\nc5b6\nwhite\nsd 2\nb6c6\nquit\n");
  EXPECT_TRUE(contains(r.out, "1/2-1/2 {Stalemate}\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "Illegal move")) << r.out;
  const std::size_t reply = r.out.rfind("move ");
  ASSERT_NE(reply, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(reply + 5, 2), "a8") << r.out;
}


struct AfterEndCase {
  const char* name;
  std::string handshake;  // the session's opening words
};

TEST(FinishedGame, EveryMoveWordAfterTheEndIsPlayedOrRefusedInEverySession) {
  // The fifty-move count runs out with White's move; Black's h8g7 must then be played (so that White's
  // g1h1 in force mode is legal), never dropped; a move no man can make is called illegal.
  const AfterEndCase sessions[] = {{"protocol 2", XboardHandshake}, {"protocol 1", "xboard\n"}, {"console", ""}};
  for (const AfterEndCase& c : sessions) {
    SCOPED_TRACE(c.name);
    const RunResult played = runTarzo(c.handshake + "setboard 7k/8/8/8/8/8/8/7K w - - 99 80\nh1g1\ngo\nh8g7\n"
                                                    "force\ng1h1\nquit\n");
    ASSERT_FALSE(played.timedOut);
    EXPECT_FALSE(contains(played.out, "Illegal move")) << played.out;
    EXPECT_TRUE(contains(played.out, "g1h1\n1/2-1/2")) << played.out;
    EXPECT_EQ(quitPicture(played.journal).substr(0, 2 * PictureLineSize),
              placementPicture("8/6k1/8/8/8/8/8/7K").substr(0, 2 * PictureLineSize))
        << played.journal;

    const RunResult refused = runTarzo(c.handshake + "setboard K7/8/8/8/8/8/8/7k b - - 0 1\ngo\nb1e8\nquit\n");
    ASSERT_FALSE(refused.timedOut);
    EXPECT_TRUE(contains(refused.out, "Illegal move: b1e8\n")) << refused.out;
    EXPECT_FALSE(contains(refused.out, "\nmove ") || contains(refused.out, "My move")) << refused.out;
  }
}

}  // namespace
