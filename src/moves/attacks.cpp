// Attack queries: is a square attacked, who attacks it, is a king in check.
#include "moves/moves.h"

// Every query looks backwards from the square: the attack pattern of each kind, placed on the
// square, meets exactly the men of that kind that attack it (pawns use the other colour's table).

int isSquareAttacked(const Position& pos, int sq, std::uint8_t byWhite) {
  const int shift = byWhite ? 0 : 1;  // man sets alternate White, Black by kind
  const Bitboard* sets = pos.manSets + shift;
  const Bitboard pawnSources = byWhite ? pos.pawnAttacksBlack[sq] : pos.pawnAttacksWhite[sq];
  if (pawnSources & sets[WhitePawns]) return Pawn;
  if (pos.knightAttacks[sq] & sets[WhiteKnights]) return Knight;
  // A sliding look-up is made only when a slider of the right sort stands on one of the square's lines.
  const Bitboard diagonals =
      (DiagonalLines.squares[sq] & (sets[WhiteBishops] | sets[WhiteQueens])) ? bishopAttacks(pos, sq) : 0;
  if (diagonals & sets[WhiteBishops]) return Bishop;
  const Bitboard lines = (StraightLines.squares[sq] & (sets[WhiteRooks] | sets[WhiteQueens])) ? rookAttacks(pos, sq) : 0;
  if (lines & sets[WhiteRooks]) return Rook;
  if ((diagonals | lines) & sets[WhiteQueens]) return Queen;
  if (pos.kingAttacks[sq] & sets[WhiteKings]) return King;
  return 0;
}

Bitboard attackersOf(const Position& pos, int sq, std::uint8_t ofWhite) {
  const Bitboard* sets = pos.manSets + (ofWhite ? 0 : 1);
  const Bitboard pawnSources = ofWhite ? pos.pawnAttacksBlack[sq] : pos.pawnAttacksWhite[sq];
  const Bitboard diagonals = bishopAttacks(pos, sq);
  const Bitboard lines = rookAttacks(pos, sq);
  return (pos.knightAttacks[sq] & sets[WhiteKnights]) | (lines & sets[WhiteRooks]) |
         (pawnSources & sets[WhitePawns]) | (diagonals & sets[WhiteBishops]) |
         ((diagonals | lines) & sets[WhiteQueens]) | (pos.kingAttacks[sq] & sets[WhiteKings]);
}

Bitboard attackersOfBoth(const Position& pos, int sq) {
  const Bitboard* sets = pos.manSets;
  const Bitboard diagonals = bishopAttacks(pos, sq);
  const Bitboard lines = rookAttacks(pos, sq);
  const Bitboard queens = sets[WhiteQueens] | sets[BlackQueens];
  return (pos.knightAttacks[sq] & (sets[WhiteKnights] | sets[BlackKnights])) |
         (lines & (sets[WhiteRooks] | sets[BlackRooks] | queens)) |
         (pos.pawnAttacksBlack[sq] & sets[WhitePawns]) | (pos.pawnAttacksWhite[sq] & sets[BlackPawns]) |
         (diagonals & (sets[WhiteBishops] | sets[BlackBishops] | queens)) |
         (pos.kingAttacks[sq] & (sets[WhiteKings] | sets[BlackKings]));
}

int inCheck(const Position& pos, std::uint8_t side) {
  // Asked at every node: one combined test, no early exits, since only the truth value matters.
  const std::uint8_t mover = side ? 1 : 0;
  const int sq = kingSquareOf(pos, mover);
  const Bitboard* enemy = pos.manSets + mover;  // the other colour's sets: Black's when White moves
  const Bitboard pawnSources = mover ? pos.pawnAttacksWhite[sq] : pos.pawnAttacksBlack[sq];
  const Bitboard queens = enemy[WhiteQueens];
  const Bitboard straightSliders = enemy[WhiteRooks] | queens;
  const Bitboard diagonalSliders = enemy[WhiteBishops] | queens;
  Bitboard hits = (pawnSources & enemy[WhitePawns]) | (pos.knightAttacks[sq] & enemy[WhiteKnights]) |
                  (pos.kingAttacks[sq] & enemy[WhiteKings]);
  // The sliding look-ups are the costly part: skip them when no slider stands on one of the king's lines.
  if (StraightLines.squares[sq] & straightSliders) hits |= rookAttacks(pos, sq) & straightSliders;
  if (DiagonalLines.squares[sq] & diagonalSliders) hits |= bishopAttacks(pos, sq) & diagonalSliders;
  return hits != 0;
}

bool castlingPathIsSafe(const Position& pos, const CastleRule& rule) {
  const std::uint8_t enemy = rule.side ^ 1;
  for (Bitboard path = rule.mustBeSafe; path; path &= path - 1) {
    if (isSquareAttacked(pos, __builtin_ctzll(path), enemy)) return false;
  }
  if (!pos.castling.chess960) return true;
  // In Chess960 the castling rook may stand between the king's arrival and an enemy rook or queen on
  // the home rank (a rook on b1 before a queen on a1): its arrival is tested without the two men.
  const Bitboard without = pos.occupied & ~(squareBit(rule.kingFrom) | squareBit(rule.rookHome));
  const unsigned inner = static_cast<unsigned>(without >> (8 * rowOf(rule.kingTo) + 1)) & InnerSquares;
  const Bitboard sliders = pos.manSets[manSetIndex(Rook, enemy)] | pos.manSets[manSetIndex(Queen, enemy)];
  return (pos.rankAttacks[rule.kingTo][inner] & sliders) == 0;
}
