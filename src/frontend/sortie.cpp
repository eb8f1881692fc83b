// Move text and variation text in coordinates.
#include "frontend/frontend.h"

namespace {

// "e2e4" plus the blank that follows each move of a variation.
constexpr int VariationMoveChars = MOVE_TEXT_SIZE;

}  // namespace

void moveToText(const ScoredMove& move, char* text) {
  writeSquareText(moveFrom(move.move), text);
  writeSquareText(moveTo(move.move), text + 2);
  text[4] = 0;
}

void variationToText(char* text, const MoveList& row) { variationToText(text, row, row.count); }

// The buffer holds VARIATION_SIZE bytes: a line too long for it stops after the last whole move that fits.
void variationToText(char* text, const MoveList& row, int moves) {
  int length = 0;
  text[0] = 0;
  for (int i = 1; i <= moves && i < MAX_MOVES; ++i) {
    if (length + VariationMoveChars >= VARIATION_SIZE) break;
    moveToText(row.entries[i], text + length);
    length += VariationMoveChars - 1;
    text[length++] = ' ';
    text[length] = 0;
  }
}
