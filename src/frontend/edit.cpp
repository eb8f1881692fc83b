// Board editor: the edit words that place and remove men while edit mode is on.
#include "frontend/frontend.h"

#include <cstring>

namespace {

// The reply the protocol suggests for a set-up the engine cannot play; the position stays as before.
constexpr const char* IllegalPositionReply = "tellusererror Illegal position";

// The position as it was when the current edit began (editor.started), restored when the edit is refused.
Position positionBeforeEdit;

// "." derives everything from the mailbox; after "#" the record is already clear, without it the
// previous history and castling state would not match the edited board, so both are wiped alike.
bool finishEdit(Position& pos) {
  std::int8_t board[64];
  std::memcpy(board, pos.board, sizeof board);
  clearPosition(pos);
  std::memcpy(pos.board, board, sizeof board);
  setupPosition(pos);
  const char* why = nullptr;
  if (placementIsPlayable(pos.board, game.sideToMove, &why)) return true;
  journalPrintf(journal, "Position refusee: %s", why);
  return false;
}

}  // namespace

void editBoard(Position& pos, const char* word, char* reply) {
  reply[0] = 0;
  if (!editor.started) {
    positionBeforeEdit = pos;
    editor.started = true;
  }
  if (std::strcmp(word, "c") == 0) {
    editor.colorWhite ^= 1;
  } else if (std::strcmp(word, "#") == 0) {
    clearPosition(pos);
  } else if (std::strcmp(word, ".") == 0) {
    editor.active = 0;
    editor.started = false;
    if (!finishEdit(pos)) {
      pos = positionBeforeEdit;
      std::strcpy(reply, IllegalPositionReply);
    }
  } else if (word[0] == 'x') {
    const int sq = squareFromText(word + 1);
    if (sq != NO_SQUARE) pos.board[sq] = 0;
  } else if (word[0] != 0 && word[0] != ' ' && std::strchr(KindLetters, word[0]) != nullptr) {
    const int sq = squareFromText(word + 1);
    const int kind = static_cast<int>(std::strchr(KindLetters, word[0]) - KindLetters);
    if (sq != NO_SQUARE) pos.board[sq] = static_cast<std::int8_t>(editor.colorWhite ? kind : -kind);
  }
}
