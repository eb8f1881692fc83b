// Tests of the pseudo-legal generators: exact order, every field of the move word, castling rules and list capacity.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moves/moves_fixture.h"

namespace {

using moves_test::listText;
using moves_test::setFen;
using Texts = std::vector<std::string>;

// Gives the move list of the root ply inside thePosition, which the helpers and most tests here
// fill and inspect. It is one shared list, so a later generator call or helper overwrites what an
// earlier one left. The two generators append at count, and callers therefore set count to 0
// first, while generateAllMoves starts the list afresh.
MoveList& rootList() { return thePosition.moveLists[RootPly]; }

// Returns the moves as texts, which stay valid when the root list is reused. The side to move
// comes from the FEN.
Texts capturesOf(const std::string& fen) {
  const std::uint8_t side = setFen(fen);
  MoveList& list = rootList();
  list.count = 0;
  generateCaptures(thePosition, RootPly, side, list);
  return listText(list);
}

// The same path as capturesOf, but for the quiet generator alone.
Texts quietMovesOf(const std::string& fen) {
  const std::uint8_t side = setFen(fen);
  MoveList& list = rootList();
  list.count = 0;
  generateQuietMoves(thePosition, RootPly, side, list);
  return listText(list);
}

// The tests change the global position, so the start position is restored after each of them.
class GenerateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

// Men are scanned from the highest square down, so g1 (62) comes before b1 (57) and the h-pawn
// before the a-pawn, for Black as well as White. Double pawn steps form a block of their own ahead
// of the single ones.
TEST_F(GenerateTest, StartPositionListsTwentyMovesInScanOrderForBothColours) {
  resetPosition(thePosition);
  setupPosition(thePosition);
  MoveList& list = rootList();
  generateAllMoves(thePosition, RootPly, White, list);
  EXPECT_EQ(listText(list), (Texts{"g1h3", "g1f3", "b1c3", "b1a3", "h2h4", "g2g4", "f2f4", "e2e4", "d2d4", "c2c4",
                                   "b2b4", "a2a4", "h2h3", "g2g3", "f2f3", "e2e3", "d2d3", "c2c3", "b2b3", "a2a3"}));
  for (int i = 0; i < list.count; i++) {
    const Move m = list.entries[i].move;
    EXPECT_EQ(list.entries[i].score, 0);
    // The move word uses only the low 26 bits; anything above them would be a stray bit.
    EXPECT_EQ(m >> 26, 0u);
    EXPECT_EQ(moveCaptured(m), 0);
    EXPECT_FALSE(moveIsCastle(m));
    EXPECT_EQ(movePromotion(m), 0);
  }
  EXPECT_EQ(list.entries[0].move, encodeMove(62, 47, Knight));
  EXPECT_EQ(list.entries[4].move, encodeMove(55, 39, Pawn));

  // The list still holds White's twenty moves. The exact comparison below shows that
  // generateAllMoves drops them instead of appending.
  generateAllMoves(thePosition, RootPly, Black, list);
  EXPECT_EQ(listText(list), (Texts{"g8h6", "g8f6", "b8c6", "b8a6", "h7h5", "g7g5", "f7f5", "e7e5", "d7d5", "c7c5",
                                   "b7b5", "a7a5", "h7h6", "g7g6", "f7f6", "e7e6", "d7d6", "c7c6", "b7b6", "a7a6"}));
}

TEST_F(GenerateTest, CapturesFollowKindOrderOfEachColour) {
  // Knight, rook and queen all take the same pawn: White takes with the rook before the queen, Black the reverse.
  EXPECT_EQ(capturesOf("4k3/8/8/3p4/8/2N5/8/3R1K1Q w - - 0 1"), (Texts{"c3d5", "d1d5", "h1d5"}));
  EXPECT_EQ(capturesOf("3r1k1q/8/2n5/8/3P4/8/8/4K3 b - - 0 1"), (Texts{"c6d4", "h8d4", "d8d4"}));
  // Bishops after queens, then pawns, then the king.
  EXPECT_EQ(capturesOf("4k3/8/8/8/1p6/P7/3B1p2/4K3 w - - 0 1"), (Texts{"d2b4", "a3b4", "e1f2"}));
}

TEST_F(GenerateTest, CaptureWordsCarryVictimKindAndSpecialMarkers) {
  std::uint8_t side = setFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  MoveList& list = rootList();
  list.count = 0;
  generateCaptures(thePosition, RootPly, side, list);
  // e5xd6 takes en passant onto an empty square.
  ASSERT_EQ(listText(list), (Texts{"e5d6"}));
  // From e5 (28) to d6 (19): the victim is recorded as a pawn although d6 is empty, and the last
  // flag marks the en-passant capture.
  EXPECT_EQ(list.entries[0].move, encodeMove(28, 19, Pawn, Pawn, false, true));

  // The same men without the en-passant square in the FEN: the generator must rely on that square,
  // not on how the pawns stand.
  EXPECT_EQ(capturesOf("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1").size(), 0u);  // no en-passant square, no capture
  EXPECT_EQ(capturesOf("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1"), (Texts{"e4d3"}));

  // Below an illegal move White could take the king: that capture is generated with captured = 6.
  side = setFen("4k3/8/5N2/8/8/8/8/4K3 b - - 0 1");
  list.count = 0;
  // White is passed although the FEN has Black to move; the generator follows its colour argument.
  generateCaptures(thePosition, RootPly, White, list);
  ASSERT_EQ(listText(list), (Texts{"f6e8"}));
  EXPECT_EQ(list.entries[0].move, encodeMove(21, 4, Knight, King));
}

// The c7 pawn can take on d8 and b8. The expected list has two entries, so each capture appears
// once, as a queen promotion, with no entries for lesser pieces.
TEST_F(GenerateTest, PawnCapturesOntoTheLastRankPromote) {
  const std::uint8_t side = setFen("1r1n4/2P5/8/8/8/8/8/k3K3 w - - 0 1");
  MoveList& list = rootList();
  list.count = 0;
  generateCaptures(thePosition, RootPly, side, list);
  ASSERT_EQ(listText(list), (Texts{"c7d8", "c7b8"}));
  EXPECT_EQ(list.entries[0].move, encodeMove(10, 3, Pawn, Knight, false, false, Queen));
  EXPECT_EQ(list.entries[1].move, encodeMove(10, 1, Pawn, Rook, false, false, Queen));
  // Pins the bit layout: from 8, to 1 << 6, pawn 1 << 12, captured rook 4 << 16 and queen
  // promotion 5 << 22 add up to 0x1441048.
  EXPECT_EQ(encodeMove(8, 1, Pawn, Rook, false, false, Queen), 0x1441048u);

  // A pawn that could only push to the last rank gives no capture, the push is a quiet promotion.
  EXPECT_EQ(capturesOf("4k3/2P5/8/8/8/8/8/4K3 w - - 0 1").size(), 0u);
  setFen("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
  list.count = 0;
  generateQuietMoves(thePosition, RootPly, Black, list);
  // findMove returns null when the move is absent, so this must stop the test before the pointer
  // is read.
  ASSERT_NE(moves_test::findMove(list, "a2a1"), nullptr);
  EXPECT_EQ(*moves_test::findMove(list, "a2a1"), encodeMove(48, 56, Pawn, 0, false, false, Queen));
}

// In square numbers: White's a3 is 40, and 40 - 9 = 31 is h5; h4 is 39, and 39 - 7 = 32 is a4.
// Black's a6 is 16, and 16 + 7 = 23 is h6; h5 is 31, and 31 + 9 = 40 is a3. An enemy knight stands
// on each of these squares, so a wrapped shift would show up as a capture.
TEST_F(GenerateTest, PawnsNeverCaptureAcrossTheBoardEdge) {
  // White pawns a3 and h4 would reach h5 and a4 if shifts wrapped; Black pawns a6 and h5 would reach h6 and a3.
  EXPECT_EQ(capturesOf("4k3/8/8/7n/n6P/P7/8/4K3 w - - 0 1").size(), 0u);
  EXPECT_EQ(capturesOf("4k3/8/p6N/7p/8/N7/8/4K3 b - - 0 1").size(), 0u);
}

// Three made-up entries stand in the list beforehand. The start position adds no captures and
// twenty quiet moves, so count ends at 23, and neither the old entries nor the cursor may change.
TEST_F(GenerateTest, GeneratorsAppendAfterWhatTheCallerLeft) {
  resetPosition(thePosition);
  setupPosition(thePosition);
  MoveList& list = rootList();
  list.count = 3;
  list.cursor = 7;
  for (int i = 0; i < 3; i++) list.entries[i] = ScoredMove{0x1234u + static_cast<Move>(i), 99};
  generateCaptures(thePosition, RootPly, White, list);
  generateQuietMoves(thePosition, RootPly, White, list);
  EXPECT_EQ(list.count, 23);
  EXPECT_EQ(list.cursor, 7);
  EXPECT_EQ(list.entries[2].move, 0x1236u);
  EXPECT_EQ(list.entries[2].score, 99);
  EXPECT_EQ(moves_test::moveText(list.entries[3].move), "g1h3");
}

// move is the king's own two-square step, the text by which a castling is looked up in the list.
struct CastlingCase {
  const char* what;
  const char* fen;
  const char* move;
  bool generated;
};

// The king's start, crossing and target squares must not be attacked. An attack on b1 or b8 does
// not matter, because only the rook passes there, but a man standing on b1 still blocks.
TEST_F(GenerateTest, CastlingNeedsRightsHomeMenEmptyAndSafeSquares) {
  const CastlingCase cases[] = {
      {"short castling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"f1 attacked by a bishop", "4k3/8/8/8/8/7b/8/4K2R w K - 0 1", "e1g1", false},
      {"g1 attacked", "4k3/8/8/8/6r1/8/8/4K2R w K - 0 1", "e1g1", false},
      {"out of check", "4k3/8/8/8/4r3/8/8/4K2R w K - 0 1", "e1g1", false},
      {"f1 occupied", "4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "e1g1", false},
      {"right lost, men at home", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1", false},
      {"long castling with b1 attacked", "4k3/8/8/8/8/n7/8/R3K3 w Q - 0 1", "e1c1", true},
      {"long castling with c1 attacked", "4k3/8/8/8/8/8/n7/R3K3 w Q - 0 1", "e1c1", false},
      {"long castling with d1 attacked", "4k3/8/8/8/8/8/1n6/R3K3 w Q - 0 1", "e1c1", false},
      {"long castling with b1 occupied", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false},
      {"Black short castling", "4k2r/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8", true},
      {"Black long castling with b8 attacked", "r3k3/8/N7/8/8/8/8/4K3 b q - 0 1", "e8c8", true},
      {"Black long castling with d8 attacked", "r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", "e8c8", false},
      {"Black short castling through f8 attacked", "4k2r/8/8/8/8/8/8/4KR2 b k - 0 1", "e8g8", false},
  };
  for (const CastlingCase& c : cases) {
    const std::uint8_t side = setFen(c.fen);
    MoveList& list = rootList();
    generateAllMoves(thePosition, RootPly, side, list);
    const Move* found = moves_test::findMove(list, c.move);
    EXPECT_EQ(found != nullptr, c.generated) << c.what;
    // The fields are checked only when the move is present, since cases that expect no castling
    // leave a null pointer.
    if (found != nullptr) {
      EXPECT_TRUE(moveIsCastle(*found)) << c.what;
      EXPECT_EQ(movePiece(*found), King) << c.what;
      EXPECT_EQ(moveCaptured(*found), 0) << c.what;
    }
  }
}

TEST_F(GenerateTest, CastlingsComeFirstShortBeforeLong) {
  setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  MoveList& list = rootList();
  list.count = 0;
  generateQuietMoves(thePosition, RootPly, White, list);
  ASSERT_GE(list.count, 2);
  // The word taken apart: from 60, to 62 << 6, king 6 << 12 and the castling flag 1 << 20 add up
  // to 0x106FBC.
  EXPECT_EQ(list.entries[0].move, 0x106FBCu);
  EXPECT_EQ(list.entries[1].move, encodeMove(60, 58, King, 0, true));
  list.count = 0;
  generateQuietMoves(thePosition, RootPly, Black, list);
  ASSERT_GE(list.count, 2);
  EXPECT_EQ(list.entries[0].move, encodeMove(4, 6, King, 0, true));
  // Black's long castling, e8 (4) to c8 (2): 4 + (2 << 6) + (6 << 12) + (1 << 20) gives 0x106084.
  EXPECT_EQ(list.entries[1].move, 0x106084u);
}

TEST_F(GenerateTest, PawnPushesNeedEmptySquares) {
  // e2 blocked on e4: a single push only; d2 blocked on d3: no push at all.
  EXPECT_EQ(quietMovesOf("4k3/8/8/8/4p3/3p4/3PP3/7K w - - 0 1"), (Texts{"e2e3", "h1g1", "h1h2", "h1g2"}));
  EXPECT_EQ(quietMovesOf("7k/3pp3/3P4/4P3/8/8/8/4K3 b - - 0 1"), (Texts{"e7e6", "h8h7", "h8g7", "h8g8"}));
}

TEST_F(GenerateTest, AFullListStopsAtCapacityWithoutTouchingTheNextList) {
  // A list the caller left nearly full: the start position's 20 moves fit only partly.
  resetPosition(thePosition);
  setupPosition(thePosition);
  // A complete list kept apart from the root list, as the reference for which moves should fit.
  MoveList& fresh = thePosition.moveLists[3];
  generateAllMoves(thePosition, RootPly, White, fresh);
  ASSERT_EQ(fresh.count, 20);

  constexpr int Room = 7;
  MoveList& full = thePosition.moveLists[RootPly];
  MoveList& next = thePosition.moveLists[2];
  // A known byte pattern fills the neighbouring list, so a write past the end of the full one
  // changes it and fails the memcmp.
  std::memset(&next, 0x5A, sizeof next);
  static MoveList untouched;
  std::memcpy(&untouched, &next, sizeof next);
  full.count = MAX_MOVES - Room;
  generateCaptures(thePosition, RootPly, White, full);
  generateQuietMoves(thePosition, RootPly, White, full);
  EXPECT_EQ(full.count, MAX_MOVES);
  // The seven moves that fit must be the first seven of the normal order; the other thirteen are
  // dropped.
  for (int i = 0; i < Room; i++) EXPECT_EQ(full.entries[MAX_MOVES - Room + i].move, fresh.entries[i].move) << i;
  EXPECT_EQ(std::memcmp(&untouched, &next, sizeof next), 0);

  // A full list gets nothing more: a board of queens with knights to take.
  clearPosition(thePosition);
  // Steps of three alternate between even and odd squares, so Black knights and White queens take
  // turns and there is plenty to capture.
  for (int sq = 0; sq < 64; sq += 3) thePosition.board[sq] = (sq % 2) ? Queen : -Knight;
  setupPosition(thePosition);
  // With no room at all, even the first move found must be refused and count must stay at
  // MAX_MOVES.
  full.count = MAX_MOVES;
  std::memset(&next, 0x5A, sizeof next);
  generateCaptures(thePosition, RootPly, White, full);
  generateQuietMoves(thePosition, RootPly, White, full);
  EXPECT_EQ(full.count, MAX_MOVES);
  EXPECT_EQ(std::memcmp(&untouched, &next, sizeof next), 0);
}

}  // namespace
