// Move text, and variation text cut to its buffer.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"
#include "notation/movetext.h"

namespace {

struct MoveTextCase {
  Move move;
  const char* text;
};

TEST(MoveText, OriginThenDestinationAndThePieceOfAnUnderpromotion) {
  const MoveTextCase cases[] = {
      {encodeMove(12, 28, Pawn), "e7e5"},
      {encodeMove(56, 7, Bishop), "a1h8"},
      {encodeMove(7, 56, Queen, Rook), "h8a1"},
      {encodeMove(60, 62, King, 0, true), "e1g1"},
      {encodeMove(4, 2, King, 0, true), "e8c8"},
      {encodeMove(9, 1, Pawn, 0, false, false, Queen), "b7b8"},
      {encodeMove(9, 1, Pawn, 0, false, false, Knight), "b7b8n"},
      {encodeMove(50, 57, Pawn, Knight, false, false, Bishop), "c2b1b"},
      {encodeMove(14, 6, Pawn, 0, false, false, Rook), "g7g8r"},
      {encodeMove(51, 44, Pawn, Pawn, false, true), "d2e3"},
  };
  for (const MoveTextCase& c : cases) {
    char text[MOVE_TEXT_SIZE] = {'x', 'x', 'x', 'x', 'x', 'x'};
    moveToText(ScoredMove{c.move, 99}, text);
    EXPECT_STREQ(text, c.text);
  }
}

// Chess960 castling is written O-O and O-O-O for the console and xboard, as king takes rook for UCI;
// standard chess keeps the king's squares either way.
TEST(MoveText, Chess960CastlingInWordsOrAsKingTakesRook) {
  std::uint8_t side = White;
  ASSERT_TRUE(loadFen(thePosition, "1r2k1r1/8/8/8/8/8/8/1RK3R1 w GBgb - 0 1", side, nullptr));
  const Move shortCastling = encodeMove(58, 62, King, 0, true);
  const Move longCastling = encodeMove(58, 57, King, 0, true);
  char text[MOVE_TEXT_SIZE];
  writeCastlingInWords(true);
  moveToText(ScoredMove{shortCastling, 0}, text);
  EXPECT_STREQ(text, "O-O");
  moveToText(ScoredMove{longCastling, 0}, text);
  EXPECT_STREQ(text, "O-O-O");
  moveToText(ScoredMove{encodeMove(58, 59, King), 0}, text);
  EXPECT_STREQ(text, "c1d1");
  writeCastlingInWords(false);
  moveToText(ScoredMove{shortCastling, 0}, text);
  EXPECT_STREQ(text, "c1g1");
  writeCastlingInWords(true);
  ASSERT_TRUE(loadFen(thePosition, StartFen, side, nullptr));
  moveToText(ScoredMove{encodeMove(60, 62, King, 0, true), 0}, text);
  EXPECT_STREQ(text, "e1g1");
}

MoveList rowOf(int count) {
  MoveList row{};
  row.count = count;
  row.entries[0] = ScoredMove{encodeMove(0, 1, Rook), 0};  // entry 0 is not part of the line
  for (int i = 1; i < MAX_MOVES; ++i) row.entries[i] = ScoredMove{encodeMove(52, 36, Pawn), 0};
  return row;
}

TEST(VariationText, EveryMoveFollowedByABlank) {
  MoveList row = rowOf(3);
  row.entries[1] = ScoredMove{encodeMove(52, 36, Pawn), 0};
  row.entries[2] = ScoredMove{encodeMove(12, 28, Pawn), 0};
  row.entries[3] = ScoredMove{encodeMove(62, 45, Knight), 0};
  char text[VARIATION_SIZE];
  variationToText(text, row);
  EXPECT_STREQ(text, "e2e4 e7e5 g1f3 ");
  EXPECT_EQ(std::strlen(text), 15u);
  // An underpromotion is named in a line too: read as a queen, the rest of the line would be illegal.
  row.entries[2] = ScoredMove{encodeMove(50, 58, Pawn, 0, false, false, Knight), 0};
  variationToText(text, row);
  EXPECT_STREQ(text, "e2e4 c2c1n g1f3 ");
}

TEST(VariationText, EmptyRowGivesEmptyText) {
  char text[VARIATION_SIZE] = "stale";
  variationToText(text, rowOf(0));
  EXPECT_STREQ(text, "");
}

TEST(VariationText, LongLineIsCutAtTheLastWholeMoveThatFits) {
  // Guard bytes behind the buffer catch a write past its end.
  char buffer[VARIATION_SIZE + 8];
  std::memset(buffer, '#', sizeof buffer);
  for (int count : {51, 52, 59, MAX_MOVES - 1}) {
    variationToText(buffer, rowOf(count));
    const std::string text = buffer;
    EXPECT_EQ(text.size(), 255u) << count;  // 51 moves of five characters
    EXPECT_EQ(text.substr(250), "e2e4 ");
    for (int i = VARIATION_SIZE; i < VARIATION_SIZE + 8; ++i) EXPECT_EQ(buffer[i], '#');
  }
  variationToText(buffer, rowOf(50));
  EXPECT_EQ(std::strlen(buffer), 250u);
}

}  // namespace
