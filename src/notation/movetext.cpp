// Move text: the coordinate and algebraic move parsers, and the coordinate text of moves and variations.
#include "notation/movetext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Move text parsing
// ---------------------------------------------------------------------------------------------

constexpr int CoordinateLength = MOVE_SQUARES_LENGTH;
constexpr int AlgebraicBufferSize = 128;
constexpr int NotGiven = -1;
constexpr int Unrecognizable = -1;
// A promotion letter outside the table: a kind that no generated move carries.
constexpr int NoSuchPromotion = 7;
constexpr int WhiteHomeRow = 7;
constexpr int BlackHomeRow = 0;

// Piece letters by position / 2. The second table has a doubled "B" and no "b", so that a
// lower-case b in front of a square stays a file letter (bxc3).
constexpr const char* PromotionLetters = "  PpNnBbRrQqKk";
constexpr const char* PieceLetters = "  PpNnBBRrQqKk";

// The promotion letters of the coordinate form, in the order of their kinds from the knight on.
constexpr const char* CoordinatePromotionLetters = "nbrq";

// Kind a coordinate move's promotion letter names, or NoKind.
int promotionKindOf(char letter) {
  const char* found = letter != 0 ? std::strchr(CoordinatePromotionLetters, letter) : nullptr;
  return found ? Knight + static_cast<int>(found - CoordinatePromotionLetters) : NoKind;
}

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }
int columnOf(char fileLetter) { return fileLetter - 'a'; }
int rowOfRank(char rankDigit) { return '8' - rankDigit; }

// Kind named by a letter in one of the tables, or -1 when the letter is not there.
int kindOfLetter(const char* table, char letter) {
  if (letter == ' ' || letter == 0) return -1;
  const char* found = std::strchr(table, letter);
  return found ? static_cast<int>(found - table) / 2 : -1;
}

struct AlgebraicConstraints {
  int kind = 0;  // 0 not given, -1 unrecognizable
  int fromColumn = NotGiven;
  int fromRow = NotGiven;
  int toColumn = NotGiven;
  int toRow = NotGiven;
  bool capture = false;
  bool check = false;
  int promotion = 0;
  bool castling = false;  // O-O or O-O-O: only a castling move fits
};

template <std::size_t N>
bool isOneOf(const char* text, const char* const (&forms)[N]) {
  for (const char* form : forms) {
    if (std::strcmp(text, form) == 0) return true;
  }
  return false;
}

// Castling forms; a "+" after them asks for no check. The squares are those the position's rule names
// (e1g1, or in Chess960 the king taking its own rook).
bool readCastling(const Position& pos, const char* text, std::uint8_t side, AlgebraicConstraints& c) {
  static const char* const ShortForms[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
  static const char* const LongForms[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
  int wing;
  if (isOneOf(text, ShortForms)) {
    wing = 0;
  } else if (isOneOf(text, LongForms)) {
    wing = 1;
  } else {
    return false;
  }
  const CastleRule& rule = pos.castling.rules[side ? White : Black][wing];
  c.kind = King;
  c.fromColumn = fileOf(rule.kingFrom);
  c.toColumn = fileOf(rule.moveTo);
  c.fromRow = c.toRow = side ? WhiteHomeRow : BlackHomeRow;
  c.castling = true;
  return true;
}

// Takes a non-castling text apart from both ends; text is the parser's own copy.
void readAlgebraicParts(char* text, AlgebraicConstraints& c) {
  if (text[0] == 'b' && text[1] == 'b') text[0] = 'B';  // bb5 is a bishop move
  if (char* plus = std::strchr(text, '+')) {
    *plus = 0;
    c.check = true;
  }
  if (char* equals = std::strchr(text, '=')) {
    const int kind = kindOfLetter(PromotionLetters, equals[1]);
    c.promotion = kind < 0 ? NoSuchPromotion : kind;
    *equals = 0;
  }
  std::size_t length = std::strlen(text);
  if (length > 0 && isRankDigit(text[length - 1])) {
    c.toRow = rowOfRank(text[--length]);
    text[length] = 0;
  }
  if (length > 0 && isFileLetter(text[length - 1])) {
    c.toColumn = columnOf(text[--length]);
    text[length] = 0;
  }
  const char* rest = text;
  if (length > 0) {
    const int kind = kindOfLetter(PieceLetters, rest[0]);
    if (kind >= 0) {
      c.kind = kind;
      ++rest;
      --length;
    }
  }
  if (length > 0 && rest[length - 1] == 'x') {
    c.capture = true;
    --length;
  }
  if (length > 0) {
    if (isFileLetter(rest[0])) {
      c.fromColumn = columnOf(rest[0]);
      if (length == 2) {
        if (isRankDigit(rest[1])) {
          c.fromRow = rowOfRank(rest[1]);
        } else {
          c.kind = Unrecognizable;
        }
      }
    } else if (isRankDigit(rest[0])) {
      c.fromRow = rowOfRank(rest[0]);
    } else {
      c.kind = Unrecognizable;
    }
  }
}

// Piece letters as standard algebraic notation writes them; a pawn move names no piece.
constexpr const char* SanPieceLetters = "NBRQK";
constexpr const char* SanPromotionLetters = "NBRQ";

bool isSquareText(const char* text) { return squareFromText(text) != NO_SQUARE; }

// A piece move after its letter: an optional origin file and rank, an optional "x", the destination.
bool isPieceMoveTail(const char* text, std::size_t length) {
  if (length < 2 || !isSquareText(text + length - 2)) return false;
  std::size_t origin = length - 2;
  if (origin > 0 && text[origin - 1] == 'x') --origin;
  std::size_t at = 0;
  if (at < origin && isFileLetter(text[at])) ++at;
  if (at < origin && isRankDigit(text[at])) ++at;
  return at == origin;
}

// A pawn move: the destination, or the origin file, "x" and the destination; then "=" and a piece to promote to.
bool isPawnMove(const char* text, std::size_t length) {
  if (length >= 2 && text[length - 2] == '=' && std::strchr(SanPromotionLetters, text[length - 1]) != nullptr) {
    length -= 2;
  }
  if (length == 2) return isSquareText(text);
  return length == 4 && isFileLetter(text[0]) && text[1] == 'x' && isSquareText(text + 2);
}

bool fitsField(int wanted, int actual) { return wanted == NotGiven || wanted == actual; }

bool matchesConstraints(Move m, const AlgebraicConstraints& c) {
  return movePiece(m) == c.kind && (!c.castling || moveIsCastle(m)) && fitsField(c.fromColumn, fileOf(moveFrom(m))) &&
         fitsField(c.fromRow, rowOf(moveFrom(m))) && fitsField(c.toColumn, fileOf(moveTo(m))) &&
         fitsField(c.toRow, rowOf(moveTo(m))) && (!c.capture || moveCaptured(m) != 0) &&
         (c.promotion == 0 || (movePromotion(m) != NoKind && c.promotion >= Knight && c.promotion <= Queen));
}

// Tries the move on the position: the own king must stay safe, and a check sign must give check.
bool playsLegally(Position& pos, int ply, std::uint8_t side, const ScoredMove& move, bool needsCheck) {
  makeMove(pos, ply, move, side);
  const bool legal = !inCheck(pos, side) && (!needsCheck || inCheck(pos, side ^ 1));
  unmakeMove(pos, ply, move.move, side);
  return legal;
}

}  // namespace

bool parseCoordinateMove(Position& pos, const char* text, int, std::uint8_t side, ScoredMove& result) {
  // Four character positions are read, and a fifth names the piece a pawn promotes to; a shorter or
  // longer text is no move at all.
  const std::size_t length = std::strlen(text);
  if (length < CoordinateLength || length > CoordinateLength + 1) return false;
  // Any characters give some square: each is cut to its six low bits.
  const int from = static_cast<int>(static_cast<unsigned>(columnOf(text[0]) + 8 * rowOfRank(text[1])) & 63u);
  const int to = static_cast<int>(static_cast<unsigned>(columnOf(text[2]) + 8 * rowOfRank(text[3])) & 63u);
  const int mover = pos.board[from];
  const int target = pos.board[to];
  if (side ? mover <= 0 : mover >= 0) return false;
  // Chess960 names castling as the king taking its own rook.
  const bool castling = pos.castling.chess960 && std::abs(mover) == King && target * King == mover * Rook;
  if (!castling && (side ? target > 0 : target < 0)) return false;
  // A pawn promotes on the other side's home row.
  const bool promotes = std::abs(mover) == Pawn && rowOf(to) == (side ? BlackHomeRow : WhiteHomeRow);
  int promotion = promotes ? Queen : NoKind;  // a promotion without a letter makes a queen
  if (length > CoordinateLength) {
    promotion = promotionKindOf(text[CoordinateLength]);
    if (!promotes || promotion == NoKind) return false;
  }
  result.move = encodeMove(from, to, std::abs(mover), castling ? NoKind : std::abs(target), castling, false, promotion);
  result.score = 0;
  return true;
}

bool isAlgebraicMoveText(const char* text) {
  std::size_t length = std::strlen(text);
  if (length > 0 && (text[length - 1] == '+' || text[length - 1] == '#')) --length;
  if (length == 0 || length >= AlgebraicBufferSize) return false;
  char body[AlgebraicBufferSize];
  std::memcpy(body, text, length);
  body[length] = 0;
  AlgebraicConstraints castling;
  if (readCastling(thePosition, body, White, castling)) return true;
  if (std::strchr(SanPieceLetters, body[0]) != nullptr) return isPieceMoveTail(body + 1, length - 1);
  return isPawnMove(body, length);
}

bool parseAlgebraicMove(Position& pos, const char* text, int ply, std::uint8_t side, ScoredMove& result) {
  if (text[0] == 0) return false;
  if (isFileLetter(text[0]) && isRankDigit(text[1]) && isFileLetter(text[2]) && isRankDigit(text[3])) {
    return parseCoordinateMove(pos, text, ply, side, result);
  }
  // make writes the state of ply + 1, which must stay inside the per-ply arrays.
  if (ply < 0 || ply >= MAX_PLY) return false;

  char work[AlgebraicBufferSize];
  std::snprintf(work, sizeof work, "%s", text);
  if (char* mate = std::strchr(work, '#')) *mate = 0;

  AlgebraicConstraints c;
  if (!readCastling(pos, work, side, c)) readAlgebraicParts(work, c);
  if (c.kind == 0) c.kind = Pawn;

  MoveList list;
  list.cursor = 0;
  generateAllMoves(pos, ply, side, list);

  int candidates = 0;
  ScoredMove chosen{};
  for (int i = 0; i < list.count; ++i) {
    const ScoredMove& move = list.entries[i];
    if (!matchesConstraints(move.move, c)) continue;
    // In Chess960 a king's move onto its own rook is castling, written O-O or O-O-O, never Kh1.
    if (!c.castling && pos.castling.chess960 && moveIsCastle(move.move)) continue;
    // Taking a king is never made on the board; it only arises after an illegal position.
    if (moveCaptured(move.move) == King) continue;
    // The generator promotes to a queen only; the text may name another piece.
    const ScoredMove named{c.promotion != 0 ? withPromotion(move.move, c.promotion) : move.move, move.score};
    if (!playsLegally(pos, ply, side, named, c.check)) continue;
    if (candidates++ == 0) chosen = named;
  }
  if (candidates == 1) {
    result = chosen;
    return true;
  }

  if (c.kind == Unrecognizable) {
    reportMoveTextFault(MoveTextFault::Unrecognizable, text);
  } else if (candidates == 0) {
    reportMoveTextFault(MoveTextFault::NoSuchMove, text);
  } else {
    reportMoveTextFault(MoveTextFault::Ambiguous, text);
  }
  return false;
}

namespace {
bool castlingInWords = true;  // the console speaks first
}  // namespace

void writeCastlingInWords(bool words) { castlingInWords = words; }

void moveToText(const ScoredMove& move, char* text) {
  if (castlingInWords && thePosition.castling.chess960 && moveIsCastle(move.move)) {
    std::strcpy(text, moveTo(move.move) > moveFrom(move.move) ? "O-O" : "O-O-O");
    return;
  }
  writeSquareText(moveFrom(move.move), text);
  writeSquareText(moveTo(move.move), text + 2);
  // A queen goes unnamed, as the engine has always written it; any other piece must be named, or the
  // reader would make it a queen.
  const int promotion = movePromotion(move.move);
  const bool named = promotion >= Knight && promotion < Queen;
  if (named) text[CoordinateLength] = letterOfMan(-promotion);
  text[CoordinateLength + (named ? 1 : 0)] = 0;
}

void variationToText(char* text, const MoveList& row) {
  Move line[MAX_MOVES];
  int count = 0;
  for (int i = 1; i <= row.count && i < MAX_MOVES; ++i) line[count++] = row.entries[i].move;
  variationToText(text, line, count);
}

// The buffer holds VARIATION_SIZE bytes: a line too long for it stops after the last whole move that fits.
void variationToText(char* text, const Move* moves, int count) {
  int length = 0;
  text[0] = 0;
  for (int i = 0; i < count; ++i) {
    char move[MOVE_TEXT_SIZE];
    moveToText(ScoredMove{moves[i], 0}, move);
    const int moveLength = static_cast<int>(std::strlen(move));
    // The move, its blank and the terminator must fit.
    if (length + moveLength + 2 > VARIATION_SIZE) break;
    std::memcpy(text + length, move, moveLength);
    length += moveLength;
    text[length++] = ' ';
    text[length] = 0;
  }
}
