// Chess960 set-up: X-FEN and Shredder-FEN castling fields, the rules they build, the FEN written back and the numbered start positions.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"

namespace {

class Chess960Fen : public ::testing::Test {
 protected:
  void TearDown() override {
    chooseChess960(false);
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
  static void load(const std::string& fen) {
    std::uint8_t side = White;
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, fen.c_str(), side, &error)) << fen << ": " << error;
  }
  static int rookFile(std::uint8_t side, int wing) { return fileOf(thePosition.castling.rules[side][wing].rookHome); }
  static int kingFile(std::uint8_t side) { return fileOf(thePosition.castling.rules[side][0].kingFrom); }
};

struct FieldCase {
  const char* fen;
  bool chosen;              // Chess960 chosen before reading (UCI_Chess960, variant fischerandom)
  bool chess960;            // the rules built are Chess960's
  std::uint8_t lost;        // rights lost
  int whiteKing, whiteShort, whiteLong;  // files of the king and the castling rooks
  const char* written;      // the castling field written back
};

// Castling fields, read and written: KQkq keep standard chess's meaning unless Chess960 is chosen, file
// letters always name the rook, and what is written reads back alike.
TEST_F(Chess960Fen, CastlingFieldsBuildTheRulesAndAreWrittenBackAlike) {
  const FieldCase cases[] = {
      // The standard array, either way: standard rules unless chosen, the king's squares named.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, false, 0, 4, 7, 0, "KQkq"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", false, false, 0, 4, 7, 0, "KQkq"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true, true, 0, 4, 7, 0, "KQkq"},
      // Position 0 in X-FEN: without the choice the kings off e lose every right, as standard chess reads it.
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", false, false, 15, 4, 7, 0, "-"},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", true, true, 0, 6, 7, 5, "KQkq"},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", false, true, 0, 6, 7, 5, "HFhf"},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", true, true, 0, 6, 7, 5, "KQkq"},
      // Two rooks on one wing: KQ name the outermost, a file letter the inner one (written as such).
      {"4k3/8/8/8/8/8/8/1RK2R1R w K - 0 1", true, true, 14, 2, 7, 0, "K"},
      {"4k3/8/8/8/8/8/8/1RK2R1R w FB - 0 1", true, true, 12, 2, 5, 1, "FQ"},
      {"4k3/8/8/8/8/8/8/1RK2R1R w FB - 0 1", false, true, 12, 2, 5, 1, "FB"},
      // A letter whose rook is not there is a right lost, as in standard chess.
      {"4k3/8/8/8/8/8/8/2K4R w C - 0 1", false, false, 15, 4, 7, 0, "-"},
      {"4k3/8/8/8/8/8/8/R1K5 w Q - 0 1", true, true, 13, 2, 7, 0, "Q"},
  };
  for (const FieldCase& c : cases) {
    chooseChess960(c.chosen);
    load(c.fen);
    EXPECT_EQ(thePosition.castling.chess960, c.chess960) << c.fen;
    EXPECT_EQ(thePosition.castleLost[RootPly], c.lost) << c.fen;
    if ((c.lost & (WhiteShortLost | WhiteLongLost)) != (WhiteShortLost | WhiteLongLost)) {
      EXPECT_EQ(kingFile(White), c.whiteKing) << c.fen;
      if (!(c.lost & WhiteShortLost)) {
        EXPECT_EQ(rookFile(White, 0), c.whiteShort) << c.fen;
      }
      if (!(c.lost & WhiteLongLost)) {
        EXPECT_EQ(rookFile(White, 1), c.whiteLong) << c.fen;
      }
    }
    const std::string fen = fenOf(thePosition, White);
    EXPECT_EQ(fen.substr(fen.find(' ') + 3, std::string(c.written).size() + 1), std::string(c.written) + " ") << c.fen;
    const std::uint8_t lost = thePosition.castleLost[RootPly];
    const CastleRule rule = thePosition.castling.rules[White][0];
    load(fen);
    EXPECT_EQ(thePosition.castleLost[RootPly], lost) << fen << " reads back alike";
    EXPECT_EQ(thePosition.castling.rules[White][0].rookHome, rule.rookHome) << fen;
  }
}

TEST_F(Chess960Fen, FieldsNamingARightTwiceOrAnUnknownLetterAreRefused) {
  chooseChess960(true);
  load("bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1");
  const std::string before = fenOf(thePosition, White);
  for (const char* fen : {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KHkq - 0 1",  // K and H: one right
                          "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KKq - 0 1",
                          "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkqx - 0 1",
                          "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KI - 0 1"}) {
    std::uint8_t side = Black;
    const char* error = "";
    EXPECT_FALSE(loadFen(thePosition, fen, side, &error)) << fen;
    EXPECT_NE(std::string(error).find("castling field"), std::string::npos) << error;
    EXPECT_EQ(side, Black);
    EXPECT_EQ(fenOf(thePosition, White), before) << "a refused FEN changes nothing";
  }
}

// The rules of a Chess960 set-up: the king and rook arrive on g and f (c and d) whatever they stood on,
// the squares between them empty but for the two, the king's path unattacked, the move named king takes rook.
TEST_F(Chess960Fen, RulesNameTheSquaresOfBothMenAndTheKingsPath) {
  load("1r2k3/8/8/8/8/8/8/1RK3R1 w GB - 0 1");
  const CastleRule& shortRule = thePosition.castling.rules[White][0];
  EXPECT_EQ(shortRule.kingFrom, squareFromText("c1"));
  EXPECT_EQ(shortRule.kingTo, squareFromText("g1"));
  EXPECT_EQ(shortRule.rookHome, squareFromText("g1"));
  EXPECT_EQ(shortRule.rookTo, squareFromText("f1"));
  EXPECT_EQ(shortRule.moveTo, squareFromText("g1"));
  EXPECT_EQ(shortRule.mustBeEmpty, squareBit(squareFromText("d1")) | squareBit(squareFromText("e1")) | squareBit(squareFromText("f1")));
  Bitboard path = 0;
  for (const char* sq : {"c1", "d1", "e1", "f1", "g1"}) path |= squareBit(squareFromText(sq));
  EXPECT_EQ(shortRule.mustBeSafe, path);
  const CastleRule& longRule = thePosition.castling.rules[White][1];
  EXPECT_EQ(longRule.kingTo, squareFromText("c1"));
  EXPECT_EQ(longRule.rookTo, squareFromText("d1"));
  EXPECT_EQ(longRule.moveTo, squareFromText("b1"));
  EXPECT_EQ(longRule.mustBeEmpty, squareBit(squareFromText("d1")));
  EXPECT_EQ(longRule.mustBeSafe, squareBit(squareFromText("c1")));
  // A rook leaves or is taken on its home square: that right goes; the other rook's square keeps it.
  EXPECT_EQ(thePosition.castling.departureLoss[White][Rook][squareFromText("g1")], WhiteShortLost);
  EXPECT_EQ(thePosition.castling.departureLoss[White][Rook][squareFromText("b1")], WhiteLongLost);
  EXPECT_EQ(thePosition.castling.departureLoss[White][Rook][squareFromText("h1")], 0);
  EXPECT_EQ(thePosition.castling.departureLoss[White][King][squareFromText("c1")], WhiteShortLost | WhiteLongLost);
}

TEST(Chess960Start, TheStandardNumberingGivesEveryArrayOnce) {
  EXPECT_EQ(chess960StartFen(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1");
  EXPECT_EQ(chess960StartFen(518), StartFen);
  EXPECT_EQ(chess960StartFen(959), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1");
  std::set<std::string> arrays;
  for (int n = 0; n < Chess960Positions; ++n) {
    const std::string back = chess960StartFen(n).substr(0, 8);
    arrays.insert(back);
    const std::size_t king = back.find('k');
    EXPECT_TRUE(back.find('r') < king && back.rfind('r') > king) << n << " " << back;
    EXPECT_NE(back.find('b') % 2, back.rfind('b') % 2) << n << " " << back;
  }
  EXPECT_EQ(arrays.size(), static_cast<std::size_t>(Chess960Positions));
}

}  // namespace
