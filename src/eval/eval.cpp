// Static evaluation of the position from White's point of view.
#include "eval/eval.h"

std::int32_t nodeCount = 0;

namespace {

// Square tables, rank 8 first; a Black man reads the vertically mirrored square.
constexpr std::int32_t PawnSquareTable[64] = {
     0,  0,  0,   0,   0,  0,  0,  0,
     5, 10, 15,  20,  20, 15, 10,  5,
     4,  8, 12,  16,  16, 12,  8,  4,
     3,  6,  9,  12,  12,  9,  6,  3,
     2,  4,  6,   8,   8,  6,  4,  2,
     1,  2,  3, -10, -10,  3,  2,  1,
     0,  0,  0, -40, -40,  0,  0,  0,
     0,  0,  0,   0,   0,  0,  0,  0,
};

constexpr std::int32_t KnightSquareTable[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};

constexpr std::int32_t BishopSquareTable[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};

// King placement while the opponent keeps more than EndgameMaterial.
constexpr std::int32_t KingSafetyTable[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  20,  40, -20,   0, -20,  40,  20,
};

// King placement once the opponent is down to EndgameMaterial or less: head for the centre.
constexpr std::int32_t KingEndgameTable[64] = {
     0, 10, 20, 30, 30, 20, 10,  0,
    10, 20, 30, 40, 40, 30, 20, 10,
    20, 30, 40, 50, 50, 40, 30, 20,
    30, 40, 50, 60, 60, 50, 40, 30,
    30, 40, 50, 60, 60, 50, 40, 30,
    20, 30, 40, 50, 50, 40, 30, 20,
    10, 20, 30, 40, 40, 30, 20, 10,
     0, 10, 20, 30, 30, 20, 10,  0,
};

constexpr std::int32_t EndgameMaterial = 1200;
// King safety is scaled by the opponent's material over this divisor (a full army is 4000).
constexpr std::int32_t SafetyMaterialDivisor = 3100;

constexpr std::int32_t DoubledPawnPenalty = 10;
constexpr std::int32_t IsolatedPawnPenalty = 20;
constexpr std::int32_t BackwardPawnPenalty = 8;
constexpr std::int32_t PassedPawnPerRow = 10;
constexpr std::int32_t RookOpenFileBonus = 15;
constexpr std::int32_t RookHalfOpenFileBonus = 10;
constexpr std::int32_t RookSeventhRankBonus = 20;
constexpr std::int32_t OpenCentreFilePenalty = 10;

// Both sides are scored the same way on rows seen from their own side: White reads the square,
// Black the mirrored square, so row 7 is the own first rank and row 1 the seventh.
constexpr int LastRow = 7;
constexpr int SeventhRow = 1;
constexpr int SecondRow = 6;
constexpr int ThirdRow = 5;
constexpr int FourthRow = 4;
// Rear row that stands for "no pawn on this file" (a pawn never stands on the far rank).
constexpr std::int32_t NoPawnRow = 0;

// File index i = file + 1; indices 0 and 9 are the missing files beside a and h.
constexpr int FileSlots = 10;
constexpr int QueenSideShield[3] = {1, 2, 3};  // files a, b and, halved, c
constexpr int KingSideShield[3] = {8, 7, 6};   // files h, g and, halved, f
constexpr int LastQueenSideFile = 2;           // kings on files a..c use the queen-side shield
constexpr int FirstKingSideFile = 5;           // kings on files f..h use the king-side shield

// Per side and file index: the row, in that side's own view, of its rearmost pawn; NoPawnRow if none.
using PawnRears = std::int32_t[2][FileSlots];

// Removes one square from a non-empty set and returns it. Every term here is a sum, so the visiting
// order does not matter and the lowest square is the cheapest to find.
inline int popSquare(Bitboard& set) {
  const int sq = __builtin_ctzll(set);
  set &= set - 1;
  return sq;
}

template <std::uint8_t Side>
int ownSquare(int sq) {
  return Side == White ? sq : mirrorSquare(sq);
}

template <std::uint8_t Side>
void fillPawnRears(const Position& pos, PawnRears& rears) {
  for (Bitboard set = pos.manSets[manSetIndex(Pawn, Side)]; set; ) {
    const int sq = popSquare(set);
    const int row = rowOf(ownSquare<Side>(sq));
    std::int32_t& rear = rears[Side][fileOf(sq) + 1];
    if (row > rear) rear = row;
  }
}

// Shield of one file in front of a king: own pawn placement plus the enemy pawn storm.
template <std::uint8_t Side>
std::int32_t shield(const PawnRears& rears, int j) {
  std::int32_t value;
  switch (rears[Side][j]) {
    case SecondRow: value = 0; break;
    case ThirdRow: value = -10; break;
    case NoPawnRow: value = -25; break;
    default: value = -20; break;
  }
  switch (LastRow - rears[!Side][j]) {  // nearest enemy pawn, in this side's rows
    case LastRow: value += -15; break;   // no enemy pawn on the file
    case ThirdRow: value += -10; break;
    case FourthRow: value += -5; break;
    default: break;
  }
  return value;
}

// Shield files in front of a king on one wing: the two outer files in full, the inner one halved.
template <std::uint8_t Side>
std::int32_t wingShield(const PawnRears& rears, const int (&j)[3]) {
  return shield<Side>(rears, j[0]) + shield<Side>(rears, j[1]) + shield<Side>(rears, j[2]) / 2;
}

// A king left on the d or e file: penalty for the files without any pawn around it.
std::int32_t openCentrePenalty(const PawnRears& rears, int kingFile) {
  std::int32_t penalty = 0;
  for (int j = kingFile; j <= kingFile + 2; ++j) {
    if (rears[White][j] == NoPawnRow && rears[Black][j] == NoPawnRow) penalty += OpenCentreFilePenalty;
  }
  return penalty;
}

template <std::uint8_t Side>
std::int32_t pawnTerms(const Position& pos, const PawnRears& rears) {
  const std::int32_t* own = rears[Side];
  const std::int32_t* enemy = rears[!Side];
  std::int32_t score = 0;
  for (Bitboard set = pos.manSets[manSetIndex(Pawn, Side)]; set; ) {
    const int sq = popSquare(set);
    const int i = fileOf(sq) + 1;
    const int r = rowOf(ownSquare<Side>(sq));
    score += PawnSquareTable[ownSquare<Side>(sq)];
    if (own[i] > r) score -= DoubledPawnPenalty;  // another own pawn behind it
    if (own[i - 1] == NoPawnRow && own[i + 1] == NoPawnRow) {
      score -= IsolatedPawnPenalty;
    } else if (r > own[i - 1] && r > own[i + 1]) {
      score -= BackwardPawnPenalty;
    }
    // No enemy pawn ahead on its own or a neighbouring file; one level with it does not stop it.
    if (r <= LastRow - enemy[i - 1] && r <= LastRow - enemy[i] && r <= LastRow - enemy[i + 1]) {
      score += (LastRow - r) * PassedPawnPerRow;
    }
  }
  return score;
}

constexpr int CentreKingFiles = FirstKingSideFile - LastQueenSideFile - 1;  // d and e

}  // namespace

// Everything the evaluation takes from the pawns alone. Searches meet the same pawn placements over
// and over, so the terms are kept per placement and worked out only for a placement not seen lately.
struct PawnStructure {
  Bitboard whitePawnsInverted;  // the placement, stored inverted: the zero-filled table matches none
  Bitboard blackPawnsInverted;
  std::int32_t score;                           // pawn terms, White's minus Black's
  std::int32_t queenSideShield[2];              // by side: a king on files a..c
  std::int32_t kingSideShield[2];               // by side: a king on files f..h
  std::int32_t openCentrePenalty[CentreKingFiles];  // by king file d, e; the same for both sides
  std::uint8_t filesWithoutPawns[2];            // by side: bit f set when the side has no pawn on file f
};

namespace {

PawnStructure pawnTable[PawnTermCache::Entries];

template <std::uint8_t Side>
std::uint8_t filesWithoutPawns(const PawnRears& rears) {
  std::uint8_t files = 0;
  for (int f = 0; f < 8; ++f) {
    if (rears[Side][f + 1] == NoPawnRow) files |= static_cast<std::uint8_t>(1u << f);
  }
  return files;
}

template <std::uint8_t Side>
void fillShields(const PawnRears& rears, PawnStructure& entry) {
  entry.queenSideShield[Side] = wingShield<Side>(rears, QueenSideShield);
  entry.kingSideShield[Side] = wingShield<Side>(rears, KingSideShield);
  entry.filesWithoutPawns[Side] = filesWithoutPawns<Side>(rears);
}

void fillPawnStructure(const Position& pos, PawnStructure& entry) {
  PawnRears rears = {};  // every file starts without pawns (NoPawnRow)
  fillPawnRears<White>(pos, rears);
  fillPawnRears<Black>(pos, rears);
  entry.whitePawnsInverted = ~pos.manSets[WhitePawns];
  entry.blackPawnsInverted = ~pos.manSets[BlackPawns];
  entry.score = pawnTerms<White>(pos, rears) - pawnTerms<Black>(pos, rears);
  fillShields<White>(rears, entry);
  fillShields<Black>(rears, entry);
  for (int c = 0; c < CentreKingFiles; ++c) entry.openCentrePenalty[c] = openCentrePenalty(rears, LastQueenSideFile + 1 + c);
}

const PawnStructure& pawnStructure(const Position& pos, PawnStructure* table) {
  const Bitboard white = pos.manSets[WhitePawns];
  const Bitboard black = pos.manSets[BlackPawns];
  const Bitboard mixed = (white ^ (black >> 8 | black << 56)) * 0x9E3779B97F4A7C15ULL;
  PawnStructure& entry = table[mixed >> (64 - PawnTermCache::IndexBits)];
  if (entry.whitePawnsInverted != ~white || entry.blackPawnsInverted != ~black) fillPawnStructure(pos, entry);
  return entry;
}

template <std::uint8_t Side>
std::int32_t kingSafety(const Position& pos, const PawnStructure& pawns) {
  const int k = kingSquareOf(pos, Side);
  const int kingFile = fileOf(k);
  std::int32_t a = KingSafetyTable[ownSquare<Side>(k)];
  if (kingFile <= LastQueenSideFile) {
    a += pawns.queenSideShield[Side];
  } else if (kingFile >= FirstKingSideFile) {
    a += pawns.kingSideShield[Side];
  } else {
    a -= pawns.openCentrePenalty[kingFile - LastQueenSideFile - 1];
  }
  const std::int32_t opponentMaterial = Side == White ? pos.blackMaterial : pos.whiteMaterial;
  return a * opponentMaterial / SafetyMaterialDivisor;
}

template <std::uint8_t Side>
std::int32_t kingTerm(const Position& pos, const PawnStructure& pawns) {
  const std::int32_t opponentMaterial = Side == White ? pos.blackMaterial : pos.whiteMaterial;
  if (opponentMaterial > EndgameMaterial) return kingSafety<Side>(pos, pawns);
  return KingEndgameTable[ownSquare<Side>(kingSquareOf(pos, Side))];
}

template <std::uint8_t Side>
std::int32_t tableSum(const std::int32_t* table, Bitboard set) {
  std::int32_t sum = 0;
  while (set) {
    const int sq = popSquare(set);
    sum += table[ownSquare<Side>(sq)];
  }
  return sum;
}

template <std::uint8_t Side>
std::int32_t rookTerms(const Position& pos, const PawnStructure& pawns) {
  const unsigned ownOpen = pawns.filesWithoutPawns[Side];
  const unsigned enemyOpen = pawns.filesWithoutPawns[!Side];
  std::int32_t score = 0;
  for (Bitboard set = pos.manSets[manSetIndex(Rook, Side)]; set; ) {
    const int sq = popSquare(set);
    const int f = fileOf(sq);
    if ((ownOpen >> f) & 1) score += ((enemyOpen >> f) & 1) ? RookOpenFileBonus : RookHalfOpenFileBonus;
    if (rowOf(ownSquare<Side>(sq)) == SeventhRow) score += RookSeventhRankBonus;
  }
  return score;
}

// Everything but material and the pawn terms, counted positive for Side.
template <std::uint8_t Side>
std::int32_t sideTerms(const Position& pos, const PawnStructure& pawns) {
  return kingTerm<Side>(pos, pawns) + tableSum<Side>(BishopSquareTable, pos.manSets[manSetIndex(Bishop, Side)]) +
         tableSum<Side>(KnightSquareTable, pos.manSets[manSetIndex(Knight, Side)]) + rookTerms<Side>(pos, pawns);
}

std::int32_t evaluateOver(const Position& pos, PawnStructure* pawnTerms) {
  const PawnStructure& pawns = pawnStructure(pos, pawnTerms);
  return pos.whiteMaterial - pos.blackMaterial + pawns.score + sideTerms<White>(pos, pawns) -
         sideTerms<Black>(pos, pawns);
}

}  // namespace

std::int32_t evaluate(const Position& pos) {
  // Counted in unsigned arithmetic: a long analysis wraps the 32-bit count instead of overflowing it.
  nodeCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(nodeCount) + 1u);
  return evaluateOver(pos, pawnTable);
}

PawnTermCache::PawnTermCache() : entries_(new PawnStructure[Entries]()) {}
PawnTermCache::~PawnTermCache() { delete[] entries_; }
void PawnTermCache::clear() {
  for (int i = 0; i < Entries; ++i) entries_[i] = PawnStructure{};
}

std::int32_t evaluateUncounted(const Position& pos, PawnTermCache& cache) { return evaluateOver(pos, cache.entries_); }
