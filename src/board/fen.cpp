// FEN reader: sets the global position and side to move from Forsyth-Edwards Notation, refusing malformed or impossible positions.
#include "board/board.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int MaxFields = 6;
constexpr int MinFields = 4;  // the half-move clock and move number may be left out
// The longest valid placement has 64 letters and 7 slashes, 71 characters, so it fits with its
// terminator.
constexpr int MaxFieldLength = 96;
constexpr long MaxClock = 9999;  // larger numbers are taken as typing errors

// Only the first count entries are meaningful; the callers reuse static buffers, so later ones may
// hold text from an earlier FEN.
struct FenFields {
  char text[MaxFields][MaxFieldLength];
  int count;
};

// Splits on blanks; false when there are too many fields or one is absurdly long.
bool splitFields(const char* fen, FenFields& fields, const char** error) {
  fields.count = 0;
  const char* p = fen;
  while (true) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
    if (*p == '\0') break;
    // Tested only once another field has begun, so blanks after the sixth field are accepted.
    if (fields.count == MaxFields) {
      *error = "FEN has more than six fields";
      return false;
    }
    int length = 0;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
      // Keeps the last byte for the terminator.
      if (length == MaxFieldLength - 1) {
        *error = "FEN field too long";
        return false;
      }
      fields.text[fields.count][length++] = *p++;
    }
    fields.text[fields.count][length] = '\0';
    fields.count++;
  }
  if (fields.count < MinFields) {
    *error = "FEN needs placement, side to move, castling and en-passant fields";
    return false;
  }
  return true;
}

// Man code of a FEN letter: upper case White, lower case Black; 0 for any other character.
int codeOfLetter(char c) {
  const bool black = c >= 'a' && c <= 'z';
  const char upper = black ? static_cast<char>(c - 'a' + 'A') : c;
  // Blank and NUL are excluded because strchr would find both: the blank at index 0 and the
  // terminator at index 7, which is no kind. For 'n' the upper-case letter is at index 2, giving
  // -2.
  const char* found = upper == ' ' || upper == 0 ? nullptr : std::strchr(KindLetters, upper);
  if (found == nullptr) return 0;
  const int kind = static_cast<int>(found - KindLetters);
  return black ? -kind : kind;
}

// Eight ranks from the eighth down, squares 0..63 in order.
bool parsePlacement(const char* text, std::int8_t board[64], const char** error) {
  // sq runs through the whole board while file and rank count within it. The limits on both keep
  // sq below 64 at each write, and success means that all 64 squares were written.
  int sq = 0;
  int rank = 0;
  int file = 0;
  for (const char* p = text;; p++) {
    const char c = *p;
    if (c == '/' || c == '\0') {
      // The end of the text closes a rank just as a slash does, so the last rank is measured too.
      if (file != 8) {
        *error = "FEN rank does not hold exactly eight squares";
        return false;
      }
      rank++;
      if (c == '\0') break;
      if (rank == 8) {
        *error = "FEN placement has more than eight ranks";
        return false;
      }
      file = 0;
      continue;
    }
    if (c >= '1' && c <= '8') {
      const int run = c - '0';
      // Refused before anything is written: in "p8" the file is 1 and 1 + 8 exceeds 8.
      // Neighbouring digits simply add up, so "44" is an empty rank.
      if (file + run > 8) {
        *error = "FEN rank does not hold exactly eight squares";
        return false;
      }
      for (int i = 0; i < run; i++) board[sq++] = 0;
      file += run;
      continue;
    }
    const int code = codeOfLetter(c);
    if (code == 0) {
      *error = "FEN placement has an unknown letter";
      return false;
    }
    if (file == 8) {
      *error = "FEN rank does not hold exactly eight squares";
      return false;
    }
    board[sq++] = static_cast<std::int8_t>(code);
    file++;
  }
  if (rank != 8) {
    *error = "FEN placement needs eight ranks";
    return false;
  }
  return true;
}

int signOf(int v) { return (v > 0) - (v < 0); }

// Whether the man on from (of either colour) attacks target, from the mailbox alone.
bool manAttacks(const std::int8_t board[64], int from, int target) {
  const int code = board[from];
  const int kind = code < 0 ? -code : code;
  const int dr = rowOf(target) - rowOf(from);
  const int df = fileOf(target) - fileOf(from);
  const int adr = dr < 0 ? -dr : dr;
  const int adf = df < 0 ? -df : df;
  if (adr == 0 && adf == 0) return false;
  switch (kind) {
    // A white pawn on e2 (row 6) attacks d3 (row 5): dr is -1 and adf is 1.
    case Pawn: return adf == 1 && dr == (code > 0 ? -1 : 1);  // White pawns advance toward row 0
    case Knight: return (adr == 1 && adf == 2) || (adr == 2 && adf == 1);
    case King: return adr <= 1 && adf <= 1;
    default: break;
  }
  const bool diagonal = adr == adf;
  const bool straight = adr == 0 || adf == 0;
  // Also turns away an empty square, whose kind is 0. Beyond this point the target lies on a line
  // the man moves along, so the walk below is bound to reach it and cannot leave the board.
  if (!((diagonal && (kind == Bishop || kind == Queen)) || (straight && (kind == Rook || kind == Queen)))) return false;
  // From a1 (56) to d4 (35) dr is -3 and df is 3, so the step is -8 + 1 = -7: 49 and 42 must be
  // empty, and 35 ends the walk.
  const int step = 8 * signOf(dr) + signOf(df);
  for (int sq = from + step; sq != target; sq += step) {
    if (board[sq] != 0) return false;
  }
  return true;
}

bool parseSide(const char* text, std::uint8_t& side, const char** error) {
  if (std::strcmp(text, "w") == 0) side = White;
  else if (std::strcmp(text, "b") == 0) side = Black;
  else {
    *error = "FEN side to move must be w or b";
    return false;
  }
  return true;
}

// What the castling field sets up: the rights lost and the files the rules are built from.
struct CastlingField {
  std::uint8_t lost;
  int kingFile[2];
  int rookFile[2][2];
};

// The file of the side's rook that a right's letter names on its home rank, or -1 when there is none:
// KQkq the standard corner (with the king on e), or with Chess960 chosen the outermost rook on that wing;
// A-H and a-h the rook on that file, its wing the king's side it stands on.
int rookFileOfLetter(const std::int8_t board[64], std::uint8_t side, int kingFile, char letter, int& wing) {
  const int base = side == White ? 56 : 0;
  const int rook = side == White ? Rook : -Rook;
  const char lower = static_cast<char>(side == White ? letter - 'A' + 'a' : letter);
  if (lower == 'k' || lower == 'q') {
    wing = lower == 'k' ? 0 : 1;
    // With the king off the e-file or no rook in the corner, the result is -1, and parseCastling
    // drops the right without refusing the FEN.
    if (!chess960Chosen()) {
      const int file = StandardRookFiles[wing];
      return kingFile == StandardKingFile && board[base + file] == rook ? file : -1;
    }
    const int step = wing == 0 ? -1 : 1;
    // Walks from the board's edge toward the king, so the first rook met is the outermost. A king
    // on the edge file ends the loop at once.
    for (int file = wing == 0 ? 7 : 0; file != kingFile; file += step) {
      if (board[base + file] == rook) return file;
    }
    return -1;
  }
  const int file = lower - 'a';
  // With the king on f1, H is file 7, above 5, and so the short wing; A is file 0 and the long
  // wing.
  wing = file > kingFile ? 0 : 1;
  return board[base + file] == rook && file != kingFile ? file : -1;
}

// Rights absent from the field are lost; so is a right whose king or rook is not on its home rank.
bool parseCastling(const char* text, const std::int8_t board[64], CastlingField& field, const char** error) {
  // Starts with every right lost; each accepted letter clears one bit. "KQ" takes 15 to 14 and
  // then 12, leaving both Black rights lost.
  field.lost = WhiteShortLost | WhiteLongLost | BlackShortLost | BlackLongLost;
  for (int side = 0; side < 2; ++side) {
    // A side or wing without a right keeps the standard files, so the rules can still be built for
    // it.
    field.kingFile[side] = StandardKingFile;
    field.rookFile[side][0] = StandardRookFiles[0];
    field.rookFile[side][1] = StandardRookFiles[1];
  }
  if (std::strcmp(text, "-") == 0) return true;
  std::uint8_t seen = 0;
  for (const char* p = text; *p; p++) {
    const char c = *p;
    const bool white = (c >= 'A' && c <= 'H') || c == 'K' || c == 'Q';
    const bool black = (c >= 'a' && c <= 'h') || c == 'k' || c == 'q';
    // Looks for the same letter further on, so "KK" is refused at its first K.
    if ((!white && !black) || std::strchr(p + 1, c) != nullptr) {
      *error = "FEN castling field must be - or letters from KQkq or rook files (A-H, a-h), one a right";
      return false;
    }
    const std::uint8_t side = white ? White : Black;
    const int base = side == White ? 56 : 0;
    int kingFile = -1;
    for (int file = 0; file < 8; ++file) {
      // Looks at the home rank only; a king elsewhere leaves -1, and the letter then grants
      // nothing.
      if (board[base + file] == (side == White ? King : -King)) kingFile = file;
    }
    int wing = 0;
    const int rookFile = kingFile < 0 ? -1 : rookFileOfLetter(board, side, kingFile, c, wing);
    const std::uint8_t bit = rookFile < 0 ? 0 : (side == White ? (wing == 0 ? WhiteShortLost : WhiteLongLost)
                                                               : (wing == 0 ? BlackShortLost : BlackLongLost));
    // Catches two different letters for one right, such as "KH" with the king on e1 and a rook on
    // h1: both give WhiteShortLost.
    if (bit & seen) {
      *error = "FEN castling field must be - or letters from KQkq or rook files (A-H, a-h), one a right";
      return false;
    }
    if (bit == 0) continue;
    seen |= bit;
    field.lost &= static_cast<std::uint8_t>(~bit);
    field.kingFile[side] = kingFile;
    field.rookFile[side][wing] = rookFile;
  }
  return true;
}

// The en-passant square lies behind a pawn of the side that just moved, with its path empty.
bool parseEnPassant(const char* text, const std::int8_t board[64], std::uint8_t side, int& square,
                    const char** error) {
  square = NO_SQUARE;
  if (std::strcmp(text, "-") == 0) return true;
  // The pawn that passed belongs to the side not on move: Black's crosses the sixth rank, White's
  // the third.
  const char expectedRank = side ? '6' : '3';
  if (std::strlen(text) != 2 || text[0] < 'a' || text[0] > 'h' || text[1] != expectedRank) {
    *error = side ? "FEN en-passant square must be - or on the sixth rank when White moves"
                  : "FEN en-passant square must be - or on the third rank when Black moves";
    return false;
  }
  const int sq = squareFromText(text);
  // For "e6" with White to move, sq is 20: a black pawn must stand on 28 (e5), and both e6 and 12
  // (e7) must be empty.
  const int ahead = side ? sq + 8 : sq - 8;   // where the pawn that passed now stands
  const int behind = side ? sq - 8 : sq + 8;  // where it started
  const int passedPawn = side ? -Pawn : Pawn;
  // Whether a pawn stands ready to capture there is not asked.
  if (board[sq] != 0 || board[behind] != 0 || board[ahead] != passedPawn) {
    *error = "FEN en-passant square does not follow a two-square pawn step";
    return false;
  }
  square = sq;
  return true;
}

// At most five characters, all digits, so a sign is refused and strtol cannot overflow. When only
// the range test fails, value has already been written, so callers must discard it.
bool parseNumber(const char* text, long low, long& value) {
  if (*text == '\0' || std::strlen(text) > 5) return false;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return false;
  }
  value = std::strtol(text, nullptr, 10);
  return value >= low && value <= MaxClock;
}

bool canTakeKing(const std::int8_t board[64], std::uint8_t side) {
  const int enemyKingCode = side ? -King : King;
  int target = 0;
  while (target < 64 && board[target] != enemyKingCode) target++;
  // Without an enemy king there is nothing to take, and manAttacks would get 64, a square off the
  // board.
  if (target == 64) return false;
  for (int sq = 0; sq < 64; sq++) {
    const bool ours = side ? board[sq] > 0 : board[sq] < 0;
    if (ours && manAttacks(board, sq, target)) return true;
  }
  return false;
}

}  // namespace

bool placementIsPlayable(const std::int8_t board[64], std::uint8_t side, const char** error) {
  int whiteKings = 0;
  int blackKings = 0;
  for (int sq = 0; sq < 64; sq++) {
    if (board[sq] == King) whiteKings++;
    if (board[sq] == -King) blackKings++;
    const bool edgeRank = sq < 8 || sq >= 56;
    if (edgeRank && (board[sq] == Pawn || board[sq] == -Pawn)) {
      *error = "a pawn stands on the first or last rank";
      return false;
    }
  }
  // Comes before canTakeKing, which tests only the first enemy king it finds.
  if (whiteKings != 1 || blackKings != 1) {
    *error = "there must be exactly one king of each colour";
    return false;
  }
  if (canTakeKing(board, side)) {
    *error = "the side to move could take the enemy king";
    return false;
  }
  return true;
}

bool fenHoldsNoKing(const char* fen, std::uint8_t& side) {
  if (fen == nullptr) return false;
  // Static, so one buffer serves all calls and two of them must not overlap.
  static FenFields fields;
  const char* error = nullptr;
  std::int8_t board[64];
  std::uint8_t newSide = White;
  // The castling and en-passant fields are not examined, but splitFields still requires them to be
  // present.
  if (!splitFields(fen, fields, &error) || !parsePlacement(fields.text[0], board, &error) ||
      !parseSide(fields.text[1], newSide, &error)) {
    return false;
  }
  for (const std::int8_t man : board) {
    // A single king of either colour is enough to answer no; loadFen then gives the reason if the
    // position is unplayable.
    if (man == King || man == -King) return false;
  }
  side = newSide;
  return true;
}

bool loadFen(Position& pos, const char* fen, std::uint8_t& side, const char** error) {
  // A place for the message when the caller wants none, so the code below can write through error
  // without testing it.
  static const char* ignored;
  if (error == nullptr) error = &ignored;
  if (fen == nullptr) {
    *error = "no FEN given";
    return false;
  }
  static FenFields fields;
  if (!splitFields(fen, fields, error)) return false;

  // Everything is read into locals first, which is what leaves pos and side untouched on failure.
  std::int8_t board[64];
  std::uint8_t newSide = White;
  CastlingField castling{};
  int epSquare = NO_SQUARE;
  long halfMoves = 0;
  long moveNumber = 1;
  // The order matters: the placement check needs the board and side, and the castling and
  // en-passant readers look at the finished board.
  if (!parsePlacement(fields.text[0], board, error) || !parseSide(fields.text[1], newSide, error) ||
      !placementIsPlayable(board, newSide, error) || !parseCastling(fields.text[2], board, castling, error) ||
      !parseEnPassant(fields.text[3], board, newSide, epSquare, error)) {
    return false;
  }
  // A clock or move number left out keeps its default, 0 or 1.
  if (fields.count > 4 && !parseNumber(fields.text[4], 0, halfMoves)) {
    *error = "FEN half-move clock must be a number from 0 to 9999";
    return false;
  }
  // The move number is only checked for range; it is not stored in the record.
  if (fields.count > 5 && !parseNumber(fields.text[5], 1, moveNumber)) {
    *error = "FEN move number must be a number from 1 to 9999";
    return false;
  }
  // Nothing can fail from here on. Clearing comes first because it wipes the mailbox, the lost
  // rights and the en-passant entries and puts back the standard castling rules, all of which are
  // filled in below.
  clearPosition(pos);
  std::memcpy(pos.board, board, sizeof board);
  setupPosition(pos);
  pos.castleLost[RootPly] = castling.lost;
  buildCastlingRules(pos.castling, castling.kingFile, castling.rookFile,
                     chess960Chosen() || !castlingFilesAreStandard(castling.kingFile, castling.rookFile));
  // The entries are named after the side that made the double step, so with White to move the
  // square goes to Black's.
  if (newSide == White) pos.epSquareBlack[RootPly] = epSquare;
  else pos.epSquareWhite[RootPly] = epSquare;
  pos.fiftyCount = static_cast<std::int32_t>(halfMoves);
  pos.moveCount = 0;
  side = newSide;
  return true;
}
