// FEN writer: the game position as Forsyth-Edwards Notation, for the console's board display.
#include "board/board.h"

namespace {

void appendPlacement(const Position& pos, std::string& fen) {
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = pos.board[8 * row + file];
      if (code == 0) {
        ++empty;
        continue;
      }
      if (empty > 0) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = KindLetters[code > 0 ? code : -code];
      fen += code > 0 ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    if (empty > 0) fen += static_cast<char>('0' + empty);
    if (row < 7) fen += '/';
  }
}

void appendCastling(const Position& pos, std::string& fen) {
  const std::size_t before = fen.size();
  for (const CastlingRight& right : CastlingRights) {
    if (castlingRightHeld(right, pos.board, pos.castleLost[1])) fen += right.letter;
  }
  if (fen.size() == before) fen += '-';
}

// The square passed by the opponent's double step just made, if any.
void appendEnPassant(const Position& pos, std::uint8_t side, std::string& fen) {
  const int square = side == White ? pos.epSquareBlack[1] : pos.epSquareWhite[1];
  if (square == NO_SQUARE) {
    fen += '-';
    return;
  }
  fen += fileLetter(square);
  fen += rankDigit(square);
}

}  // namespace

std::string fenOf(const Position& pos, std::uint8_t side) {
  std::string fen;
  appendPlacement(pos, fen);
  fen += side == White ? " w " : " b ";
  appendCastling(pos, fen);
  fen += ' ';
  appendEnPassant(pos, side, fen);
  // The side that made the first recorded move: moves alternate back from the side to move.
  const std::uint8_t firstSide = pos.moveCount % 2 == 0 ? side : static_cast<std::uint8_t>(side ^ 1);
  const int moveNumber = 1 + (pos.moveCount + (firstSide == Black ? 1 : 0)) / 2;
  fen += ' ' + std::to_string(pos.fiftyCount) + ' ' + std::to_string(moveNumber);
  return fen;
}
