// Chess960 sessions of the engine binary: UCI_Chess960, xboard's variant fischerandom, the console's chess960 word, castling in each protocol's words.
#include <gtest/gtest.h>

#include <string>

#include "transcript_util.h"

namespace {

// Long castling (b1a1: king to c1, rook to d1) mates, and nothing else does: the rook cannot pass its king.
constexpr const char* CastlingMates = "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1";
constexpr const char* CastlingMatesShredder = "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1";
const std::string Chess960On = "uci\nsetoption name UCI_Chess960 value true\n";

TEST(Chess960Uci, CastlingIsWrittenAndReadAsKingTakesRookByBothSearches) {
  for (const char* search : {"Classic", "Modern"}) {
    const RunResult r = runTarzo(Chess960On + "setoption name Search value " + search + "\nposition fen " + CastlingMates +
                                 "\ngo depth 3\nisready\nquit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, "\nbestmove b1a1\n")) << search << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "score mate 1 ")) << search << "\n" << r.out;
  }
  // The move is read back: after it Black is mated and has no move.
  const RunResult after = runTarzo(Chess960On + "position fen " + CastlingMates + " moves b1a1\ngo perft 1\nquit\n");
  EXPECT_TRUE(contains(after.out, "\nNodes searched: 0\n")) << after.out;
  const RunResult kingsMove = runTarzo(Chess960On + "position fen " + CastlingMates + " moves b1c1\ngo perft 1\nquit\n");
  EXPECT_FALSE(contains(kingsMove.out, "\nNodes searched: 0\n")) << "b1c1 is the king's step, no castling\n" << kingsMove.out;
}

TEST(Chess960Uci, WithoutTheOptionKQkqKeepStandardChessAndFileLettersStillSetUpChess960) {
  struct Case {
    std::string session;
    const char* listed;     // a line go perft 1 must show
    const char* notListed;  // one it must not, or empty
  };
  const Case cases[] = {
      {"uci\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\n", "\ne1g1: ", "\ne1h1: "},
      {Chess960On + "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\n", "\ne1h1: ", "\ne1g1: "},
      {"uci\nposition fen " + std::string(CastlingMates) + "\n", "\nb1c1: ", "\nb1a1: "},  // the king is off e: no right
      {"uci\nposition fen " + std::string(CastlingMatesShredder) + "\n", "\nb1a1: ", ""},
      {Chess960On + "setoption name UCI_Chess960 value false\nposition fen " + CastlingMates + "\n", "\nb1c1: ", "\nb1a1: "},
  };
  for (const Case& c : cases) {
    const RunResult r = runTarzo(c.session + "go perft 1\nquit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, c.listed)) << c.session << r.out;
    if (*c.notListed != 0) {
      EXPECT_FALSE(contains(r.out, c.notListed)) << c.session << r.out;
    }
  }
}

TEST(Chess960Xboard, VariantFischerandomPlaysAndReadsCastlingAsOOOrAsKingTakesRook) {
  for (const char* search : {"Classic", "Modern"}) {
    const RunResult r = runTarzo(XboardHandshake + "option Search=" + search + "\nnew\nvariant fischerandom\nforce\nsetboard " +
                                 CastlingMates + "\nsd 3\ngo\nquit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, "variants=\"normal,fischerandom\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nmove O-O-O\n1-0 {White mates}\n")) << search << "\n" << r.out;
  }
  // The interface's castling in either form; a refused one is an illegal move and changes nothing.
  for (const char* move : {"O-O-O", "0-0-0", "b1a1"}) {
    const RunResult r = runTarzo(XboardHandshake + "new\nvariant fischerandom\nforce\nsetboard " + CastlingMates + "\n" +
                                 move + "\nquit\n");
    EXPECT_FALSE(contains(r.out, "Illegal move")) << move << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "1-0 {White mates}")) << move << "\n" << r.out;
  }
  const RunResult refused = runTarzo(XboardHandshake + "new\nvariant fischerandom\nforce\nsetboard " + CastlingMates +
                                     "\nb1c1x\nO-O\nvariant crazyhouse\nquit\n");
  EXPECT_TRUE(contains(refused.out, "Illegal move: b1c1x\n")) << refused.out;
  EXPECT_TRUE(contains(refused.out, "Illegal move: O-O\n")) << refused.out;
  EXPECT_TRUE(contains(refused.out, "Error (unsupported variant): variant crazyhouse\n")) << refused.out;
  // "new" is standard chess again: KQkq with the king off e hold no right.
  const RunResult standard = runTarzo(XboardHandshake + "new\nvariant fischerandom\nnew\nforce\nsetboard " + CastlingMates +
                                      "\nO-O-O\nquit\n");
  EXPECT_TRUE(contains(standard.out, "Illegal move: O-O-O\n")) << standard.out;
}

TEST(Chess960Console, TheChess960WordStartsANumberedOrRandomGameUntilNew) {
  const RunResult r = runTarzo("chess960 0\nboard\nchess960 960\nchess960 x5\nchess960 random\nsetboard " +
                               std::string(CastlingMates) + "\nsd 2\ngo\nnew\nboard\nquit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.out, "Chess960 position 0: bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1")) << r.out;
  EXPECT_TRUE(contains(r.out, "FEN: bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Error (bad position number): chess960 960")) << r.out;
  EXPECT_TRUE(contains(r.out, "Error (bad position number): chess960 x5")) << r.out;
  EXPECT_EQ(r.out.find("Chess960 position "), r.out.find("Chess960 position 0:"));
  EXPECT_NE(r.out.rfind("Chess960 position "), r.out.find("Chess960 position 0:")) << "random drew one\n" << r.out;
  EXPECT_TRUE(contains(r.out, "My move: O-O-O\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n")) << r.out;
}

}  // namespace
