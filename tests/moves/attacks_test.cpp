// Tests of the attack queries: first attacking kind, attacker sets checked against a plain board walk, and check.
#include <string>

#include <gtest/gtest.h>

#include "moves/moves_fixture.h"

namespace {

using moves_test::setFen;

// Checks isSquareAttacked, attackersOf and inCheck on the shared thePosition, first with hand-made
// positions and then against a slow board walk. Each test loads its own position, and TearDown
// puts the start position back so that later tests do not inherit it. Squares count from a8 = 0 to
// h1 = 63, row by row, so e3 is 5 * 8 + 4 = 44.
class AttackTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

TEST_F(AttackTest, StartPositionSquares) {
  resetPosition(thePosition);
  setupPosition(thePosition);
  EXPECT_EQ(inCheck(thePosition, White), 0);
  EXPECT_EQ(inCheck(thePosition, Black), 0);
  EXPECT_EQ(isSquareAttacked(thePosition, 44, White), Pawn);  // e3: pawns d2 and f2
  EXPECT_EQ(isSquareAttacked(thePosition, 45, White), Pawn);  // f3: pawns before the g1 knight
  EXPECT_EQ(isSquareAttacked(thePosition, 28, White), 0);     // e5
  EXPECT_EQ(isSquareAttacked(thePosition, 21, Black), Pawn);  // f6
  EXPECT_EQ(isSquareAttacked(thePosition, 40, Black), 0);     // a3
  // The whole set is compared here: the pawns on e2 (52) and g2 (54) and the knight on g1 (62).
  EXPECT_EQ(attackersOf(thePosition, 45, White), (Bitboard{1} << 52) | (Bitboard{1} << 54) | (Bitboard{1} << 62));
}

// firstKind is the exact return value expected from isSquareAttacked, with 0 meaning that no man
// of the given colour attacks the square.
struct AttackCase {
  const char* what;
  const char* fen;
  int square;
  std::uint8_t byWhite;
  int firstKind;
};

// Several kinds attack the same square in some cases, which fixes the order of the answer: knight,
// bishop, rook, then queen or king. In the last case a3 is 40, and a capture step of -9 that
// ignored the board edge would land on 31, which is h5.
TEST_F(AttackTest, FirstAttackingKindFound) {
  const AttackCase cases[] = {
      {"queen behind nothing, rook blocked by it", "4k3/8/8/8/8/8/Q7/R3K3 w - - 0 1", 0, White, Queen},
      {"knight before bishop and king", "4k3/8/8/8/8/5N2/8/2B1K3 w - - 0 1", 51, White, Knight},
      {"bishop before rook and king", "4k3/3R4/8/8/8/8/8/2B1K3 w - - 0 1", 51, White, Bishop},
      {"rook before queen and king", "1k6/8/8/7Q/8/8/8/R3K3 w - - 0 1", 59, White, Rook},
      {"rook blocked", "4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", 58, White, 0},
      {"Black pawn attacks downward", "4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", 44, Black, Pawn},
      {"Black pawn does not attack upward", "4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", 28, Black, 0},
      {"pawn on the a-file does not wrap", "4k3/8/8/8/8/P7/8/4K3 w - - 0 1", 31, White, 0},
  };
  for (const AttackCase& c : cases) {
    setFen(c.fen);
    EXPECT_EQ(isSquareAttacked(thePosition, c.square, c.byWhite), c.firstKind) << c.what;
  }
}

TEST_F(AttackTest, KingsSideBySideAttackEachOther) {
  clearPosition(thePosition);  // no FEN holds this position: it is set up like the board editor does
  // Negative codes are Black men and positive ones White. The mailbox has to be filled before
  // setupPosition, which prepares the rest of the position from it.
  thePosition.board[27] = -King;
  thePosition.board[28] = King;
  setupPosition(thePosition);
  EXPECT_EQ(isSquareAttacked(thePosition, 27, White), King);
  EXPECT_EQ(isSquareAttacked(thePosition, 28, Black), King);
  EXPECT_EQ(inCheck(thePosition, White), 1);
  EXPECT_EQ(inCheck(thePosition, Black), 1);
}

TEST_F(AttackTest, AttackersOfKeepsOnlyDirectAttackers) {
  setFen("4k3/8/8/8/8/8/Q7/R3K3 w - - 0 1");
  EXPECT_EQ(attackersOf(thePosition, 0, White), Bitboard{1} << 48);  // the queen, not the rook behind it
  EXPECT_EQ(attackersOf(thePosition, 0, Black), Bitboard{0});
  EXPECT_EQ(isSquareAttacked(thePosition, 0, White), Queen);
}

// Both kings are checked in every case, so a check credited to the wrong colour fails as well.
struct CheckCase {
  const char* what;
  const char* fen;
  int whiteInCheck;
  int blackInCheck;
};

TEST_F(AttackTest, InCheckByEveryKind) {
  const CheckCase cases[] = {
      {"pawn", "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", 1, 0},
      {"pawn in front does not check", "4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", 0, 0},
      {"knight", "4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", 1, 0},
      {"bishop", "4k3/8/8/b7/8/8/8/4K3 w - - 0 1", 1, 0},
      {"bishop blocked", "4k3/8/8/b7/8/2P5/8/4K3 w - - 0 1", 0, 0},
      {"rook", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 1, 0},
      {"queen on the file", "4k3/4q3/8/8/8/8/8/4K3 w - - 0 1", 1, 0},
      {"White pawn checks Black", "4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", 0, 1},
      {"White knight checks Black", "4k3/8/5N2/8/8/8/8/4K3 b - - 0 1", 0, 1},
      {"White rook checks Black", "4k2R/8/8/8/8/8/8/4K3 b - - 0 1", 0, 1},
      {"own men never check", "4k3/8/8/8/8/3N4/3P4/R3K3 w - - 0 1", 0, 0},
  };
  for (const CheckCase& c : cases) {
    setFen(c.fen);
    EXPECT_EQ(inCheck(thePosition, White), c.whiteInCheck) << c.what;
    EXPECT_EQ(inCheck(thePosition, Black), c.blackInCheck) << c.what;
  }
}

// A plain walk over the mailbox: the men of one colour that attack a square.
Bitboard attackersByWalking(const Position& pos, int target, std::uint8_t ofWhite) {
  Bitboard found = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int code = pos.board[sq];
    // Skips empty squares and men of the other colour; the sign of the code gives the colour.
    if (code == 0 || (code > 0) != (ofWhite != 0)) continue;
    const int kind = code < 0 ? -code : code;
    const int dr = rowOf(target) - rowOf(sq);
    const int df = fileOf(target) - fileOf(sq);
    const int adr = dr < 0 ? -dr : dr;
    const int adf = df < 0 ? -df : df;
    bool attacks = false;
    // Rows count downward from rank 8, so a White pawn attacks one row lower in number: e2 (52)
    // attacks d3 (43) with dr = -1 and df = -1.
    if (kind == Pawn) attacks = adf == 1 && dr == (code > 0 ? -1 : 1);
    else if (kind == Knight) attacks = adr * adf == 2;
    else if (kind == King) attacks = adr <= 1 && adf <= 1 && adr + adf > 0;
    else if (adr + adf > 0 && ((adr == adf && kind != Rook) || ((adr == 0 || adf == 0) && kind != Bishop))) {
      // The signs of both distances give the step along the line. From a1 (56) to h8 (7) it is -8
      // + 1 = -7, and seven such steps reach the target.
      const int step = 8 * ((dr > 0) - (dr < 0)) + ((df > 0) - (df < 0));
      attacks = true;
      // Only the squares strictly between are tested, so a man on the target does not count as a
      // blocker. The loop ends because the condition above admits only targets on a shared line.
      for (int s = sq + step; s != target; s += step) {
        if (pos.board[s] != 0) attacks = false;
      }
    }
    if (attacks) found |= Bitboard{1} << sq;
  }
  return found;
}

// The walk reads nothing but the mailbox, so it can expose a mistake in the attack data that the
// fast queries use.
TEST_F(AttackTest, QueriesAgreeWithABoardWalkOnEveryDataPosition) {
  for (const moves_test::PerftCase& c : moves_test::readPerftCases()) {
    setFen(c.fen);
    for (int sq = 0; sq < 64; sq++) {
      for (std::uint8_t colour : {White, Black}) {
        const Bitboard expected = attackersByWalking(thePosition, sq, colour);
        EXPECT_EQ(attackersOf(thePosition, sq, colour), expected) << c.fen << " square " << sq;
        // One side is a piece kind and the other a set of squares, so only their being zero or not
        // can be compared.
        EXPECT_EQ(isSquareAttacked(thePosition, sq, colour) != 0, expected != 0) << c.fen << " square " << sq;
      }
    }
    for (std::uint8_t colour : {White, Black}) {
      const int king = kingSquareOf(thePosition, colour);
      // colour ^ 1 is the opponent, whose attackers of the king square decide the check.
      EXPECT_EQ(inCheck(thePosition, colour), attackersByWalking(thePosition, king, colour ^ 1) != 0) << c.fen;
    }
  }
}

}  // namespace
