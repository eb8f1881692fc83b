// Tests of the FEN reader and writer: what an accepted FEN sets, the refusals that leave position and side untouched, and the text written back.
#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves_fixture.h"

namespace {

// The tests here share the global thePosition: each loads a FEN into it, or tries to, and then
// reads its fields or writes it back as text. They overwrite it freely, so the fixture puts the
// initial position back after each test, and whatever runs next in the same program does not
// inherit a leftover board.
class FenTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }

  // For FENs that must be accepted. The side starts at 7, a marker the tests use to see whether
  // the loader wrote it. EXPECT_TRUE does not end the test, so after a refusal the reader's
  // message is reported and the caller still goes on with the returned side.
  static std::uint8_t load(const char* fen) {
    std::uint8_t side = 7;
    const char* error = nullptr;
    EXPECT_TRUE(loadFen(thePosition, fen, side, &error)) << fen << ": " << (error ? error : "");
    return side;
  }
};

TEST_F(FenTest, StartPositionMatchesResetAndSetup) {
  resetPosition(thePosition);
  setupPosition(thePosition);
  // The set-up record is copied before the load, because loadFen writes into the same global that
  // produced it.
  static Position reference;
  std::memcpy(&reference, &thePosition, sizeof reference);
  // These fields are spoiled on purpose. Without that, a loader that forgot to reset them would
  // still pass, as the set-up just before has already left them at their starting values.
  thePosition.moveCount = 5;
  thePosition.fiftyCount = 9;
  thePosition.castleLost[1] = 15;
  EXPECT_EQ(load(StartFen), White);
  EXPECT_EQ(std::memcmp(reference.board, thePosition.board, sizeof reference.board), 0);
  EXPECT_EQ(thePosition.hashKey, reference.hashKey);
  EXPECT_EQ(thePosition.whiteMaterial, 4000);
  EXPECT_EQ(thePosition.blackCount[6], 15);
  EXPECT_EQ(thePosition.castleLost[1], 0);
  EXPECT_EQ(thePosition.epSquareWhite[1], NO_SQUARE);
  EXPECT_EQ(thePosition.epSquareBlack[1], NO_SQUARE);
  EXPECT_EQ(thePosition.moveCount, 0);
  EXPECT_EQ(thePosition.fiftyCount, 0);
  const char* why = nullptr;
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;
}

struct CastlingCase {
  const char* fen;
  std::uint8_t lost;
};

// The field is compared as lost rights, the opposite of what the letters grant: "-" gives 15, all
// four bits, and "Kq" leaves White's long and Black's short side lost. The order of the letters
// does not matter, as "qkQK" shows, and a right is also lost when its king or rook is not on its
// home square.
TEST_F(FenTest, CastlingFieldGivesLostBitsAndRightsWithoutTheirMenAreLost) {
  const CastlingCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 15},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", WhiteLongLost | BlackShortLost},
      {"r3k2r/8/8/8/8/8/8/R3K2R b qkQK - 0 1", 0},
      {"r3k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", WhiteShortLost | BlackShortLost},  // no rooks on h1, h8
      {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", BlackShortLost | BlackLongLost},  // Black king off e8
  };
  for (const CastlingCase& c : cases) {
    load(c.fen);
    EXPECT_EQ(thePosition.castleLost[1], c.lost) << c.fen;
  }
}

TEST_F(FenTest, EnPassantClockAndSideFields) {
  // Squares count from a8 = 0 along the ranks, so d6 is 2 * 8 + 3 = 19 and d3 is 5 * 8 + 3 = 43.
  // The square is kept under the colour of the pawn that made the double step: with White to move
  // it goes to epSquareBlack.
  EXPECT_EQ(load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 12 30"), White);
  EXPECT_EQ(thePosition.epSquareBlack[1], 19);
  EXPECT_EQ(thePosition.epSquareWhite[1], NO_SQUARE);
  EXPECT_EQ(thePosition.fiftyCount, 12);
  // The FEN says move 30, but the count of moves played starts again at 0.
  EXPECT_EQ(thePosition.moveCount, 0);

  EXPECT_EQ(load("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1"), Black);
  EXPECT_EQ(thePosition.epSquareWhite[1], 43);
  EXPECT_EQ(thePosition.epSquareBlack[1], NO_SQUARE);

  // The clock and move number may be left out; surrounding blanks are ignored.
  EXPECT_EQ(load("  4k3/8/8/8/8/8/8/4K3 b -   -  "), Black);
  EXPECT_EQ(thePosition.fiftyCount, 0);
  // With five fields the last one is the half-move clock, not the move number.
  EXPECT_EQ(load("4k3/8/8/8/8/8/8/4K3 w - - 7"), White);
  EXPECT_EQ(thePosition.fiftyCount, 7);
}

// An empty messagePart marks a FEN that must be accepted. These sit beside similar refused ones to
// show where the border lies, such as "44" beside "9".
struct RejectCase {
  const char* fen;
  const char* messagePart;
};

// The last four refusals have the side to move already attacking the enemy king, by rook, bishop,
// pawn and king in turn.
TEST_F(FenTest, MalformedOrImpossibleFenIsRefusedAndChangesNothing) {
  const RejectCase cases[] = {
      {"", "needs placement"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "needs placement"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", "more than six"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "eight ranks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "more than eight ranks"},
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "exactly eight squares"},
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "exactly eight squares"},
      {"rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},  // a run that sums to eight is fine
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unknown letter"},
      {"rnbqkbnr/pppppppp/8/8/4X3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unknown letter"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side to move"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", "castling"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", "castling"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", "sixth rank"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", "two-square pawn step"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "half-move clock"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1", "half-move clock"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0", "move number"},
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "one king of each colour"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq - 0 1", "one king of each colour"},
      {"4k3/8/8/8/8/8/8/4K2p w - - 0 1", "first or last rank"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "first or last rank"},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", ""},
      {"4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "take the enemy king"},
      {"4k3/8/8/b7/8/8/8/4K3 b - - 0 1", "take the enemy king"},
      {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", "take the enemy king"},
      {"8/8/8/3kK3/8/8/8/8 b - - 0 1", "take the enemy king"},
  };
  for (const RejectCase& c : cases) {
    // An accepted FEN replaces the position, so every case starts from a fresh set-up. The values
    // 5 and 3 differ from what a set-up or a load of these FENs would leave, which makes a partial
    // write by a refused load visible.
    resetPosition(thePosition);
    setupPosition(thePosition);
    thePosition.castleLost[1] = 5;
    thePosition.fiftyCount = 3;
    const std::uint64_t key = thePosition.hashKey;
    std::uint8_t side = 7;
    const char* error = nullptr;
    const bool accepted = loadFen(thePosition, c.fen, side, &error);
    if (c.messagePart[0] == '\0') {
      EXPECT_TRUE(accepted) << c.fen << ": " << (error ? error : "");
      continue;
    }
    EXPECT_FALSE(accepted) << c.fen;
    // This has to be an ASSERT: building a std::string from a null pointer on the next line would
    // be undefined behaviour.
    ASSERT_NE(error, nullptr) << c.fen;
    EXPECT_NE(std::string(error).find(c.messagePart), std::string::npos) << c.fen << " gave: " << error;
    EXPECT_EQ(side, 7) << c.fen;
    EXPECT_EQ(thePosition.hashKey, key) << c.fen;
    EXPECT_EQ(thePosition.castleLost[1], 5) << c.fen;
    EXPECT_EQ(thePosition.fiftyCount, 3) << c.fen;
    // Square 60 is e1, where the set-up put the White king; a board cleared before the refusal
    // would show here.
    EXPECT_EQ(thePosition.board[60], King) << c.fen;
  }
}

// A null pointer is refused like a malformed text: with a message, and with the side left at its
// marker.
TEST_F(FenTest, NullTextIsRefused) {
  std::uint8_t side = 7;
  const char* error = nullptr;
  EXPECT_FALSE(loadFen(thePosition, nullptr, side, &error));
  EXPECT_EQ(side, 7);
  EXPECT_NE(error, nullptr);
}

// A loaded position is written back as it was read: the reader restarts the move number at 1.
TEST_F(FenTest, WriterGivesBackEveryFieldOfALoadedPosition) {
  // The samples cover partial castling rights, an en passant square for either colour, clocks
  // other than zero, and pawns one step from promotion.
  const char* const fens[] = {
      StartFen,
      "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
      "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",
      "8/8/3k4/8/8/2K5/8/8 w - - 42 1",
      "1n2k3/P7/8/8/8/8/7p/4K1N1 b - - 0 1",
  };
  for (const char* fen : fens) {
    // The side to move is passed to fenOf separately, so the value that load returned has to be
    // carried along.
    const std::uint8_t side = load(fen);
    EXPECT_EQ(fenOf(thePosition, side), fen);
  }
  // A right named in the field whose rook is not at home was dropped by the reader and is not written.
  EXPECT_EQ(fenOf(thePosition, load("r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1")), "r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1");
}

// The game goes on across the calls: each playGameMoves starts from the position the last one
// left, and the side it returns is the one to move next.
TEST_F(FenTest, WriterFollowsTheGameClocksRightsAndEnPassantSquare) {
  std::uint8_t side = load(StartFen);
  side = moves_test::playGameMoves(side, {"e2e4"});
  // The square e3 is written after the double step although no Black pawn stands ready to capture
  // there.
  EXPECT_EQ(fenOf(thePosition, side), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  side = moves_test::playGameMoves(side, {"e7e5", "g1f3"});
  EXPECT_EQ(fenOf(thePosition, side), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
  side = moves_test::playGameMoves(side, {"e8e7", "h1g1"});
  // The clock reads 3 for Nf3, Ke7 and Rg1, the moves since the last pawn move. The king move
  // costs Black both rights and the rook move costs White the short one, so only Q is left.
  EXPECT_EQ(fenOf(thePosition, side), "rnbq1bnr/ppppkppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKBR1 b Q - 3 3");

  // A game that began with Black to move numbers White's reply as the next move.
  side = moves_test::playGameMoves(load("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"), {"e8d7", "e2e4"});
  EXPECT_EQ(fenOf(thePosition, side), "8/3k4/8/8/4P3/8/8/4K3 b - e3 0 2");
}

}  // namespace
