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

// Whether the rule's rook is the outermost of its colour on its wing of the home rank.
bool rookIsOutermost(const Position& pos, const CastleRule& rule) {
  const int step = rule.rookHome > rule.kingFrom ? 1 : -1;
  const int edge = rule.rookHome - fileOf(rule.rookHome) + (step > 0 ? 7 : 0);
  for (int sq = rule.rookHome; sq != edge;) {
    sq += step;
    if (pos.board[sq] == pos.board[rule.rookHome]) return false;
  }
  return true;
}

// A right as KQkq where a reader takes it back alike (standard chess, or Chess960 chosen and the
// outermost rook: X-FEN), else as its rook's file (Shredder-FEN).
char rightLetter(const Position& pos, const CastleRule& rule) {
  if (!pos.castling.chess960 || (chess960Chosen() && rookIsOutermost(pos, rule))) return rule.letter;
  const char file = fileLetter(rule.rookHome);
  return rule.side == White ? static_cast<char>(file - 'a' + 'A') : file;
}

void appendCastling(const Position& pos, std::string& fen) {
  const std::size_t before = fen.size();
  for (int i = 0; i < 4; ++i) {
    const CastleRule& rule = castleRuleInFenOrder(pos.castling, i);
    if (castlingRightHeld(rule, pos.board, pos.castleLost[RootPly])) fen += rightLetter(pos, rule);
  }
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
