// Stored-move validation: killers and table moves checked against the position they come back to.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "board/board.h"
#include "moves/moves.h"
#include "moves/moves_fixture.h"

namespace {

int square(const char* name) { return ('8' - name[1]) * 8 + (name[0] - 'a'); }

constexpr int RootPly = 1;  // loadFen writes the castling rights of the game position

struct StoredCase {
  const char* name;
  const char* fen;
  const char* move;  // coordinate form, e.g. f3g5
  int piece;         // raw nibble, may be out of range
  int captured;      // raw nibble, may be out of range
  bool castle;
  bool enPassant;
  int expected;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.fen << " " << c.move; }

Move storedWord(const StoredCase& c) {
  return encodeMove(square(c.move), square(c.move + 2), c.piece, c.captured, c.castle, c.enPassant);
}

constexpr const char* CastlingFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* BlackCastlingFen = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";

const StoredCase StoredCases[] = {
    // Killers and captures of pieces: the target must hold exactly what the word says.
    {"KillerOntoEmptySquare", "4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3g5", Knight, 0, false, false, 1},
    {"KillerOntoNowOccupiedSquare", "4k3/8/8/6p1/8/5N2/8/4K3 w - - 0 1", "f3g5", Knight, 0, false, false, 0},
    {"StoredCaptureStillThere", "4k3/8/8/6p1/8/5N2/8/4K3 w - - 0 1", "f3g5", Knight, Pawn, false, false, 1},
    {"StoredCaptureOtherVictim", "4k3/8/8/6p1/8/5N2/8/4K3 w - - 0 1", "f3g5", Knight, Knight, false, false, 0},
    {"StoredCaptureVictimGone", "4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3g5", Knight, Pawn, false, false, 0},
    {"OntoOwnMan", "4k3/8/8/6P1/8/5N2/8/4K3 w - - 0 1", "f3g5", Knight, 0, false, false, 0},
    {"OtherKindOnFrom", "4k3/8/8/8/8/5B2/8/4K3 w - - 0 1", "f3g5", Knight, 0, false, false, 0},
    {"OpponentsManOnFrom", "4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", "f3g5", Knight, 0, false, false, 0},
    {"BishopPathFree", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "c1g5", Bishop, 0, false, false, 1},
    {"BishopBlockedOnD2", "4k3/8/8/8/8/8/3P4/2B1K3 w - - 0 1", "c1g5", Bishop, 0, false, false, 0},
    {"QueenCapturesAlongDiagonal", "4k3/8/5r2/8/8/8/8/Q3K3 w - - 0 1", "a1f6", Queen, Rook, false, false, 1},
    {"KingStep", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", King, 0, false, false, 1},
    {"KingTooFar", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e3", King, 0, false, false, 0},
    {"BlackKnightCaptures", "4k3/8/5n2/8/4P3/8/8/4K3 b - - 0 1", "f6e4", Knight, Pawn, false, false, 1},
    // Pawns: pushes only.
    {"WhitePush", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", Pawn, 0, false, false, 1},
    {"WhiteDoublePush", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", Pawn, 0, false, false, 1},
    {"WhiteDoublePushBlockedOnE3", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4", Pawn, 0, false, false, 0},
    {"WhiteDoublePushOntoOccupied", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2e4", Pawn, 0, false, false, 0},
    {"PushWithCapturedField", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", Pawn, Pawn, false, false, 0},
    {"WhitePawnBackwards", "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3e2", Pawn, 0, false, false, 0},
    {"StoredPawnCaptureRejected", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", Pawn, Pawn, false, false, 0},
    {"StoredEnPassantRejected", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", Pawn, Pawn, false, true, 0},
    {"BlackPush", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e6", Pawn, 0, false, false, 1},
    {"BlackDoublePush", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e5", Pawn, 0, false, false, 1},
    {"BlackDoublePushBlocked", "4k3/4p3/4N3/8/8/8/8/4K3 b - - 0 1", "e7e5", Pawn, 0, false, false, 0},
    {"BlackTwoStepWrongDirection", "4k3/8/8/4p3/8/8/8/4K3 b - - 0 1", "e5e7", Pawn, 0, false, false, 0},
    // Castling: rights, empty squares, squares the king crosses.
    {"WhiteShortCastling", CastlingFen, "e1g1", King, 0, true, false, 1},
    {"WhiteLongCastling", CastlingFen, "e1c1", King, 0, true, false, 1},
    {"CastleFlagNotLookedAt", CastlingFen, "e1g1", King, 0, false, false, 1},
    {"WhiteShortRightLost", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", King, 0, true, false, 0},
    {"WhiteLongKeptWhenShortLost", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1c1", King, 0, true, false, 1},
    {"WhiteLongRightLost", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "e1c1", King, 0, true, false, 0},
    {"F1Occupied", "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", "e1g1", King, 0, true, false, 0},
    {"G1Occupied", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", "e1g1", King, 0, true, false, 0},
    {"B1Occupied", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "e1c1", King, 0, true, false, 0},
    {"E1Attacked", "r3k2r/8/8/4r3/8/8/8/R3K2R w KQkq - 0 1", "e1g1", King, 0, true, false, 0},
    {"F1Attacked", "r3k2r/8/b7/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", King, 0, true, false, 0},
    {"G1Attacked", "r3k2r/8/8/8/8/7n/8/R3K2R w KQkq - 0 1", "e1g1", King, 0, true, false, 0},
    {"D1AttackedStopsLong", "r3k2r/8/8/8/6b1/8/8/R3K2R w KQkq - 0 1", "e1c1", King, 0, true, false, 0},
    {"C1AttackedStopsLong", "r3k2r/8/8/8/8/1n6/8/R3K2R w KQkq - 0 1", "e1c1", King, 0, true, false, 0},
    {"B1AttackedAllowsLong", "r3k2r/8/8/8/8/n7/8/R3K2R w KQkq - 0 1", "e1c1", King, 0, true, false, 1},
    {"BlackShortCastling", BlackCastlingFen, "e8g8", King, 0, true, false, 1},
    {"BlackLongCastling", BlackCastlingFen, "e8c8", King, 0, true, false, 1},
    {"BlackLongRightLost", "r3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1", "e8c8", King, 0, true, false, 0},
    {"F8Attacked", "r3k2r/8/8/8/8/B7/8/R3K2R b KQkq - 0 1", "e8g8", King, 0, true, false, 0},
    {"B8AttackedAllowsLong", "r3k2r/8/N7/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", King, 0, true, false, 1},
    {"WhiteCastlingWithBlackToMove", BlackCastlingFen, "e1g1", King, 0, true, false, 0},
    // Chess960: the word names the king taking its own rook, flagged; the king's squares name nothing.
    {"Chess960Short", "4k3/8/8/8/8/8/8/RK4R1 w GA - 0 1", "b1g1", King, 0, true, false, 1},
    {"Chess960LongKingStays", "4k3/8/8/8/8/8/8/1RK4R w HB - 0 1", "c1b1", King, 0, true, false, 1},
    {"Chess960OntoOwnRookUnflagged", "4k3/8/8/8/8/8/8/RK4R1 w GA - 0 1", "b1g1", King, 0, false, false, 0},
    {"Chess960KingsSquaresNoCastling", "4k3/8/8/8/8/8/8/RK4R1 w GA - 0 1", "b1c1", King, 0, true, false, 0},
    {"Chess960RookShieldsC1", "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1", "c1b1", King, 0, true, false, 0},
    {"Chess960PathAttacked", "4k3/8/8/8/8/8/4r3/1RK4R w HB - 0 1", "c1h1", King, 0, true, false, 0},
    // Nibbles are signed 4-bit values: 8..15 count negative.
    {"PieceNibbleZero", "4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3g5", 0, 0, false, false, 0},
    {"PieceNibbleSeven", "4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3g5", 7, 0, false, false, 0},
    {"PieceNibbleNegative", "4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3g5", 8 + Knight, 0, false, false, 0},
    {"CapturedNibbleSeven", "4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3g5", Knight, 7, false, false, 0},
    // Read as -6, the captured field would otherwise match White's own king on g5.
    {"CapturedNibbleNegative", "4k3/8/8/6K1/8/5N2/8/8 w - - 0 1", "f3g5", Knight, 16 - King, false, false, 0},
};

class StoredMoves : public ::testing::TestWithParam<StoredCase> {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

TEST_P(StoredMoves, AreCheckedAgainstThePosition) {
  const StoredCase& c = GetParam();
  const std::uint8_t side = moves_test::setFen(c.fen);
  EXPECT_EQ(isStoredMoveValid(thePosition, RootPly, side, storedWord(c)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredMoves, ::testing::ValuesIn(StoredCases),
                         [](const ::testing::TestParamInfo<StoredCase>& param) { return std::string(param.param.name); });

// The castling rights are read at the ply asked for, not at the game position.
TEST_F(StoredMoves, CastlingReadsRightsOfItsPly) {
  const std::uint8_t side = moves_test::setFen(CastlingFen);
  constexpr int Ply = 5;
  thePosition.castleLost[Ply] = WhiteShortLost;
  const Move shortCastling = encodeMove(square("e1"), square("g1"), King, 0, true);
  EXPECT_EQ(isStoredMoveValid(thePosition, RootPly, side, shortCastling), 1);
  EXPECT_EQ(isStoredMoveValid(thePosition, Ply, side, shortCastling), 0);
}

// The board editor leaves every castling bit kept, whatever stands on the corners; a castling remembered
// from an earlier position (a killer, a table move, the last line) needs its king and rook at home as the
// generator does. Made without its rook, it moved a rook that was not there: men and sets disagreed.
TEST_F(StoredMoves, CastlingNeedsKingAndRookAtHomeWhateverTheBits) {
  struct Case {
    const char* fen;
    const char* move;
    int expected;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1g1", 0},       // no rook at all
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1c1", 0},
      {"r3k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8g8", 0},      // the other corner's rook only
      {"r3k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8c8", 1},
      {"4k3/8/8/8/8/8/8/4K2B w - - 0 1", "e1g1", 0},      // another man on the corner
      {"4k3/8/8/8/8/8/8/R4K2 w - - 0 1", "f1d1", 0},      // two squares from off the king's home
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    const std::uint8_t side = moves_test::setFen(c.fen);
    thePosition.castleLost[RootPly] = 0;  // as the editor's set-up leaves it
    const Move castling = encodeMove(square(c.move), square(c.move + 2), King, 0, true);
    EXPECT_EQ(isStoredMoveValid(thePosition, RootPly, side, castling), c.expected);
  }
}

// A king capture is refused without looking at the board, even where the board would match it
// (a placement no legal game reaches, so it is built directly).
TEST_F(StoredMoves, KingCaptureNeverAccepted) {
  clearPosition(thePosition);
  thePosition.board[square("e1")] = King;
  thePosition.board[square("f3")] = Knight;
  thePosition.board[square("g5")] = -King;
  setupPosition(thePosition);
  EXPECT_EQ(isStoredMoveValid(thePosition, RootPly, White, encodeMove(square("f3"), square("g5"), Knight, King)), 0);
}

TEST_F(StoredMoves, PositionIsLeftUnchanged) {
  const std::uint8_t side = moves_test::setFen(CastlingFen);
  static Position before;
  before = thePosition;
  isStoredMoveValid(thePosition, RootPly, side, encodeMove(square("e1"), square("g1"), King, 0, true));
  isStoredMoveValid(thePosition, RootPly, side, encodeMove(square("a1"), square("a8"), Rook, Rook));
  EXPECT_EQ(std::memcmp(&before, &thePosition, sizeof before), 0);
}

}  // namespace
