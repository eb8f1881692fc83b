// FEN writer: the game position as Forsyth-Edwards Notation, for the console's board display.
#include "board/board.h"

namespace {

void appendPlacement(const Position& pos, std::string& fen) {
  for (int row = 0; row < 8; ++row) {
    // Restarts on each row because a run of empty squares never crosses a slash.
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = pos.board[8 * row + file];
      if (code == 0) {
        ++empty;
        continue;
      }
      // A pending run is written before the man that ends it: two empty squares and a White king
      // give "2K".
      if (empty > 0) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += letterOfMan(code);
    }
    if (empty > 0) fen += static_cast<char>('0' + empty);
    if (row < 7) fen += '/';
  }
}

void appendCastling(const Position& pos, std::string& fen) {
  const std::size_t before = fen.size();
  for (const CastleRule* rule : CastleRulesInFenOrder) {
    if (castlingRightHeld(*rule, pos.board, pos.castleLost[RootPly])) fen += rule->letter;
  }
  // An unchanged length means no right was written. Testing for an empty string would not work,
  // since the placement and side are already there.
  if (fen.size() == before) fen += '-';
}

// The square passed by the opponent's double step just made, if any.
void appendEnPassant(const Position& pos, std::uint8_t side, std::string& fen) {
  const int square = side == White ? pos.epSquareBlack[RootPly] : pos.epSquareWhite[RootPly];
  if (square == NO_SQUARE) {
    fen += '-';
    return;
  }
  fen += fileLetter(square);
  fen += rankDigit(square);
}

}  // namespace

char letterOfMan(int code) {
  if (code == 0) return 0;
  // The sign gives only the colour, so it is removed before indexing KindLetters.
  const char letter = KindLetters[code > 0 ? code : -code];
  return code > 0 ? letter : static_cast<char>(letter - 'A' + 'a');
}

std::string fenOf(const Position& pos, std::uint8_t side) {
  std::string fen;
  appendPlacement(pos, fen);
  fen += side == White ? " w " : " b ";
  appendCastling(pos, fen);
  fen += ' ';
  appendEnPassant(pos, side, fen);
  // With three moves recorded and Black to move, the first mover was White and the number is 1 + 3
  // / 2 = 2.
  const int moveNumber = moveNumberOf(pos.moveCount, firstMoverOf(pos, side));
  fen += ' ' + std::to_string(pos.fiftyCount) + ' ' + std::to_string(moveNumber);
  return fen;
}
