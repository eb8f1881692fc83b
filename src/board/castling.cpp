// Castling rules of a position: built from the king's and the rooks' files, standard chess or Chess960.
#include "board/board.h"

namespace {

// The arrival files are the same in standard chess and Chess960, whatever files the men start
// from.
constexpr int ShortKingFile = 6;  // g
constexpr int LongKingFile = 2;   // c
constexpr int ShortRookFile = 5;  // f
constexpr int LongRookFile = 3;   // d
// Indexed by side (Black 0, White 1), then wing (short 0, long 1), like CastlingRules::rules.
constexpr char RightLetters[2][2] = {{'k', 'q'}, {'K', 'Q'}};
constexpr std::uint8_t LostBits[2][2] = {{BlackShortLost, BlackLongLost}, {WhiteShortLost, WhiteLongLost}};

// Changing this does not alter rules already built; applyChess960Choice rebuilds those.
bool chess960IsChosen = false;

int homeRowStart(std::uint8_t side) { return side == White ? 56 : 0; }

// The squares from a to b, both included, on one rank.
Bitboard squaresBetween(int a, int b) {
  // The ends may come in either order, because a Chess960 king on b1 moves right to reach c1.
  // Equal ends give that one square.
  const int low = a < b ? a : b;
  const int high = a < b ? b : a;
  Bitboard set = 0;
  for (int sq = low; sq <= high; ++sq) set |= squareBit(sq);
  return set;
}

CastleRule ruleOf(std::uint8_t side, int wing, int kingFile, int rookFile, bool chess960) {
  const int base = homeRowStart(side);
  CastleRule rule{};
  rule.side = side;
  rule.letter = RightLetters[side][wing];
  rule.lostBit = LostBits[side][wing];
  rule.kingFrom = base + kingFile;
  rule.kingTo = base + (wing == 0 ? ShortKingFile : LongKingFile);
  rule.rookHome = base + rookFile;
  rule.rookTo = base + (wing == 0 ? ShortRookFile : LongRookFile);
  // A Chess960 king may start on its arrival square or one step from it, so only the rook's home
  // tells castling from a plain king move.
  rule.moveTo = chess960 ? rule.rookHome : rule.kingTo;
  const Bitboard men = squareBit(rule.kingFrom) | squareBit(rule.rookHome);
  // White long in standard chess: the king covers 58 to 60 and the rook 56 to 59; without their
  // own squares 60 and 56, b1, c1 and d1 must be empty.
  rule.mustBeEmpty = (squaresBetween(rule.kingFrom, rule.kingTo) | squaresBetween(rule.rookHome, rule.rookTo)) & ~men;
  // Includes the starting square, so a king in check may not castle. For White long this is c1 to
  // e1, without b1.
  rule.mustBeSafe = squaresBetween(rule.kingFrom, rule.kingTo);
  return rule;
}

bool filesAreStandard(const int kingFile[2], const int rookFile[2][2]) {
  for (int side = 0; side < 2; ++side) {
    if (kingFile[side] != StandardKingFile || rookFile[side][0] != StandardRookFiles[0] ||
        rookFile[side][1] != StandardRookFiles[1]) {
      return false;
    }
  }
  return true;
}

}  // namespace

void buildCastlingRules(CastlingRules& rules, const int kingFile[2], const int rookFile[2][2], bool chess960) {
  // Zeroes departureLoss too, so a man leaving any square not filled in below costs no right.
  rules = CastlingRules{};
  rules.chess960 = chess960;
  for (std::uint8_t side = 0; side < 2; ++side) {
    for (int wing = 0; wing < 2; ++wing) {
      const CastleRule rule = ruleOf(side, wing, kingFile[side], rookFile[side][wing], chess960);
      rules.rules[side][wing] = rule;
      rules.departureLoss[side][Rook][rule.rookHome] |= rule.lostBit;
    }
    for (int sq = 0; sq < 64; ++sq) rules.departureLoss[side][King][sq] = LostBits[side][0] | LostBits[side][1];
  }
}

void buildStandardCastlingRules(CastlingRules& rules) {
  const int kingFile[2] = {StandardKingFile, StandardKingFile};
  const int rookFile[2][2] = {{StandardRookFiles[0], StandardRookFiles[1]}, {StandardRookFiles[0], StandardRookFiles[1]}};
  buildCastlingRules(rules, kingFile, rookFile, false);
}

void chooseChess960(bool chosen) { chess960IsChosen = chosen; }
bool chess960Chosen() { return chess960IsChosen; }

void castlingFilesOf(const CastlingRules& rules, int kingFile[2], int rookFile[2][2]) {
  for (int side = 0; side < 2; ++side) {
    kingFile[side] = fileOf(rules.rules[side][0].kingFrom);
    for (int wing = 0; wing < 2; ++wing) rookFile[side][wing] = fileOf(rules.rules[side][wing].rookHome);
  }
}

void applyChess960Choice(Position& pos) {
  int kingFile[2];
  int rookFile[2][2];
  // The files are copied out first because buildCastlingRules wipes the rules it is about to fill.
  castlingFilesOf(pos.castling, kingFile, rookFile);
  buildCastlingRules(pos.castling, kingFile, rookFile, chess960IsChosen || !filesAreStandard(kingFile, rookFile));
}

bool castlingFilesAreStandard(const int kingFile[2], const int rookFile[2][2]) { return filesAreStandard(kingFile, rookFile); }

// Reads the number as mixed digits, 4 * 4 * 6 * 10 = 960, so it must lie in 0 to 959; 960 would
// index past KnightPairs. For 518 the digits are 2, 1, 2 and 5: bishops on f and c, the queen on
// the third empty file, d, and knights on empty files 1 and 3, b and g. Rook, king and rook fill
// a, e and h.
std::string chess960StartFen(int number) {
  constexpr int KnightPairs[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  char rank[9] = "        ";
  // The n-th empty square of the back rank, from the a-file.
  const auto emptyFile = [&rank](int n) {
    for (int file = 0;; ++file) {
      // The count drops only on empty files. The loop has no bound, so n must be less than the
      // number of empty files.
      if (rank[file] == ' ' && n-- == 0) return file;
    }
  };
  int n = number;
  rank[2 * (n % 4) + 1] = 'b';  // light-squared bishop: b, d, f or h
  n /= 4;
  rank[2 * (n % 4)] = 'b';  // dark-squared bishop: a, c, e or g
  n /= 4;
  rank[emptyFile(n % 6)] = 'q';
  n /= 6;
  // Knights on two of the five squares left (the second counted before the first is placed), then rook,
  // king, rook on the last three.
  const int secondKnight = emptyFile(KnightPairs[n][1]);
  rank[emptyFile(KnightPairs[n][0])] = 'n';
  rank[secondKnight] = 'n';
  // Each man takes the first empty file, which puts the king between the rooks.
  for (const char man : {'r', 'k', 'r'}) rank[emptyFile(0)] = man;
  std::string white(rank);
  for (char& c : white) c = static_cast<char>(c - 'a' + 'A');
  return std::string(rank) + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w KQkq - 0 1";
}
