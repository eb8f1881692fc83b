// The modern evaluation: material, square tables, mobility, pawns (hashed), king safety, pieces, threats, tempo and draw scaling.
#include "modern/evaluation.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Board geometry (square 0 = a8): row 0 is rank 8, so White advances toward lower square numbers.
constexpr Bitboard FileAMask = 0x0101010101010101ULL;
constexpr Bitboard FileHMask = FileAMask << 7;
constexpr Bitboard LightSquares = 0xAA55AA55AA55AA55ULL;  // a8 is light
constexpr Bitboard fileMask(int file) { return FileAMask << file; }
constexpr Bitboard rowMask(int row) { return Bitboard{0xFF} << (8 * row); }
constexpr Bitboard adjacentFilesMask(int file) {
  return (file > 0 ? fileMask(file - 1) : 0) | (file < 7 ? fileMask(file + 1) : 0);
}
// Rows strictly ahead of row for side: toward row 0 for White, toward row 7 for Black.
constexpr Bitboard rowsAhead(std::uint8_t side, int row) {
  Bitboard rows = 0;
  for (int r = 0; r < 8; r++) {
    if (side == White ? r < row : r > row) rows |= rowMask(r);
  }
  return rows;
}

struct SpanTables {
  Bitboard forwardFile[2][64];        // the squares ahead on the pawn's file: its path
  Bitboard attackSpan[2][64];         // the squares ahead on the neighbouring files
  Bitboard passedSpan[2][64];         // both: where an enemy pawn stops a passer
  Bitboard supportSpan[2][64];        // neighbouring files level with or behind: where a supporter can come from
};
constexpr SpanTables buildSpanTables() {
  SpanTables t{};
  for (int side = 0; side < 2; side++) {
    for (int sq = 0; sq < 64; sq++) {
      const Bitboard ahead = rowsAhead(static_cast<std::uint8_t>(side), sq / 8);
      const Bitboard adjacent = adjacentFilesMask(sq % 8);
      t.forwardFile[side][sq] = ahead & fileMask(sq % 8);
      t.attackSpan[side][sq] = ahead & adjacent;
      t.passedSpan[side][sq] = t.forwardFile[side][sq] | t.attackSpan[side][sq];
      t.supportSpan[side][sq] = ~ahead & adjacent;
    }
  }
  return t;
}
constexpr SpanTables Spans = buildSpanTables();

constexpr std::uint8_t other(std::uint8_t side) { return static_cast<std::uint8_t>(side ^ 1); }
// Rank seen from the owner's side: 0 is its first rank, 7 the promotion rank.
constexpr int relativeRank(std::uint8_t side, int sq) { return side == White ? 7 - sq / 8 : sq / 8; }
constexpr int forwardStep(std::uint8_t side) { return side == White ? -8 : 8; }
// Counted in the word's own registers: the build targets processors without a bit-count instruction, and
// the library's fallback costs a call and a table read at every use.
inline int popCount(Bitboard set) {
  set -= (set >> 1) & 0x5555555555555555ULL;
  set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((set * 0x0101010101010101ULL) >> 56);
}
inline int distance(int a, int b) { return std::max(std::abs(rowOf(a) - rowOf(b)), std::abs(fileOf(a) - fileOf(b))); }
inline Bitboard menOf(const Position& pos, int kind, std::uint8_t side) { return pos.manSets[manSetIndex(kind, side)]; }

inline Bitboard pawnAttacksOfSet(Bitboard pawns, std::uint8_t side) {
  if (side == White) return ((pawns & ~FileAMask) >> 9) | ((pawns & ~FileHMask) >> 7);
  return ((pawns & ~FileAMask) << 7) | ((pawns & ~FileHMask) << 9);
}

// Square-table index: the owner's view of the square, files e..h folded onto d..a.
inline int pstIndex(std::uint8_t side, int sq) {
  const int own = side == White ? sq : mirrorSquare(sq);
  const int file = fileOf(own);
  return rowOf(own) * 4 + (file < 4 ? file : 7 - file);
}
inline int pstWeight(int kind, std::uint8_t side, int sq) {
  return weight::Pst + (kind - Pawn) * PstSquares + pstIndex(side, sq);
}

// What each kind adds to the game phase.
constexpr std::int32_t PhaseOfKind[7] = {0, 0, 1, 1, 2, 4, 0};
// Where each piece's mobility table starts and how many entries it holds, by kind.
constexpr int MobilityStart[7] = {0, 0, weight::KnightMobility, weight::BishopMobility, weight::RookMobility,
                                  weight::QueenMobility, 0};
constexpr int MobilityCounts[7] = {0, 0, KnightMobilityCounts, BishopMobilityCounts, RookMobilityCounts,
                                   QueenMobilityCounts, 0};
// Outposts count on the owner's fourth to sixth ranks.
constexpr int OutpostLowRank = 3;
constexpr int OutpostHighRank = 5;
constexpr int SeventhRank = 6;
// A passer's king distances weigh more the further it has come: nothing up to its third rank.
constexpr int KingDistanceFreeRank = 2;

// Draw scaling: material in pawn units, by kind, for judging whether the side ahead can win.
constexpr int UnitsOfKind[7] = {0, 1, 3, 3, 5, 9, 0};
constexpr int MinorUnits = 3;
constexpr std::int32_t CannotWinScale = 0;
constexpr std::int32_t MinorUpWithoutPawnsScale = 16;
constexpr std::int32_t PureOppositeBishopsScale = 24;
constexpr std::int32_t OppositeBishopsWithPiecesScale = 48;

// Pawn hash: entries a thread keeps; a power of two.
constexpr std::size_t PawnTableEntries = 8192;
// An entry no pawn placement matches (pawns never stand on both sides of every square).
constexpr Bitboard EmptyEntryPawns = ~Bitboard{0};

// Sinks the terms add to: the score under the weights table, or the trace of counts for the tuner.
struct ScoreSink {
  std::int32_t mg = 0;
  std::int32_t eg = 0;
  void add(std::uint8_t side, int id, int count) {
    const int signedCount = side == White ? count : -count;
    mg += signedCount * EvalWeights[id].mg;
    eg += signedCount * EvalWeights[id].eg;
  }
};
struct TraceSink {
  EvalTrace& trace;
  void add(std::uint8_t side, int id, int count) { trace.coefficient[id] += side == White ? count : -count; }
};

// Pawn structure of both sides: material, squares and shape of each pawn; fills the entry's sets.
template <class Sink>
void evaluatePawns(const Position& pos, PawnEntry& entry, Sink& sink) {
  entry.whitePawns = menOf(pos, Pawn, White);
  entry.blackPawns = menOf(pos, Pawn, Black);
  for (std::uint8_t side : {White, Black}) {
    const Bitboard own = menOf(pos, Pawn, side);
    const Bitboard enemy = menOf(pos, Pawn, other(side));
    const Bitboard enemyAttacks = pawnAttacksOfSet(enemy, other(side));
    const Bitboard* defenderSources = side == White ? pos.pawnAttacksBlack : pos.pawnAttacksWhite;
    entry.passed[side] = 0;
    entry.attackSpan[side] = 0;
    for (Bitboard w = inScanOrder(own); w;) {
      const int sq = takeNextSquare(w);
      const int rank = relativeRank(side, sq);
      const int stop = sq + forwardStep(side);
      entry.attackSpan[side] |= Spans.attackSpan[side][sq];
      sink.add(side, weight::Material + Pawn - Pawn, 1);
      sink.add(side, pstWeight(Pawn, side, sq), 1);

      const bool doubled = (Spans.forwardFile[side][sq] & own) != 0;
      const bool isolated = (adjacentFilesMask(fileOf(sq)) & own) == 0;
      const bool backward = !isolated && (Spans.supportSpan[side][sq] & own) == 0 && (enemyAttacks & squareBit(stop));
      if (doubled) sink.add(side, weight::DoubledPawn, 1);
      if (isolated) sink.add(side, weight::IsolatedPawn, 1);
      if (backward) sink.add(side, weight::BackwardPawn, 1);
      if (defenderSources[sq] & own) sink.add(side, weight::ConnectedPawn + rank, 1);
      if (adjacentFilesMask(fileOf(sq)) & rowMask(rowOf(sq)) & own) sink.add(side, weight::PhalanxPawn + rank, 1);
      // The rear pawn of a doubled pair is not passed: the front one is.
      if (!doubled && (Spans.passedSpan[side][sq] & enemy) == 0) {
        entry.passed[side] |= squareBit(sq);
        sink.add(side, weight::PassedPawn + rank, 1);
      }
    }
  }
}

// Squares each side attacks, by the kind of the attacker and all together.
struct AttackMaps {
  Bitboard byKind[2][7];
  Bitboard all[2];
};

inline Bitboard attacksOf(const Position& pos, int kind, int sq) {
  switch (kind) {
    case Knight: return pos.knightAttacks[sq];
    case Bishop: return bishopAttacks(pos, sq);
    case Rook: return rookAttacks(pos, sq);
    case Queen: return queenAttacks(pos, sq);
    default: return pos.kingAttacks[sq];
  }
}

// Pieces of one side: material, squares, mobility, aim at the enemy king, files, seventh rank, outposts.
template <class Sink>
void evaluatePieces(const Position& pos, const PawnEntry& pawns, std::uint8_t side, AttackMaps& maps, Sink& sink) {
  const std::uint8_t enemy = other(side);
  const Bitboard ownPawns = menOf(pos, Pawn, side);
  const Bitboard allPawns = ownPawns | menOf(pos, Pawn, enemy);
  const Bitboard mobilityArea = ~piecesOf(pos, side) & ~maps.byKind[enemy][Pawn];
  const int enemyKing = kingSquareOf(pos, enemy);
  const Bitboard enemyKingZone = pos.kingAttacks[enemyKing] | squareBit(enemyKing);
  int kingAttackers = 0;

  for (int kind = Knight; kind <= Queen; kind++) {
    for (Bitboard w = inScanOrder(menOf(pos, kind, side)); w;) {
      const int sq = takeNextSquare(w);
      const Bitboard attacks = attacksOf(pos, kind, sq);
      const int rank = relativeRank(side, sq);
      maps.byKind[side][kind] |= attacks;
      sink.add(side, weight::Material + kind - Pawn, 1);
      sink.add(side, pstWeight(kind, side, sq), 1);
      sink.add(side, MobilityStart[kind] + std::min(popCount(attacks & mobilityArea), MobilityCounts[kind] - 1), 1);
      if (attacks & enemyKingZone) {
        kingAttackers++;
        sink.add(side, weight::KingZoneAttacks + kind - Knight, popCount(attacks & enemyKingZone));
      }
      if (kind == Rook || kind == Queen) {
        const Bitboard file = fileMask(fileOf(sq));
        const bool open = (file & allPawns) == 0;
        const bool halfOpen = !open && (file & ownPawns) == 0;
        if (open) sink.add(side, kind == Rook ? weight::RookOpenFile : weight::QueenOpenFile, 1);
        if (halfOpen) sink.add(side, kind == Rook ? weight::RookHalfOpenFile : weight::QueenHalfOpenFile, 1);
        if (rank == SeventhRank) sink.add(side, kind == Rook ? weight::RookOnSeventh : weight::QueenOnSeventh, 1);
      }
      if ((kind == Knight || kind == Bishop) && rank >= OutpostLowRank && rank <= OutpostHighRank &&
          (maps.byKind[side][Pawn] & squareBit(sq)) && !(pawns.attackSpan[enemy] & squareBit(sq))) {
        sink.add(side, kind == Knight ? weight::KnightOutpost : weight::BishopOutpost, 1);
      }
    }
  }
  const int ownKing = kingSquareOf(pos, side);
  maps.byKind[side][King] = pos.kingAttacks[ownKing];
  sink.add(side, pstWeight(King, side, ownKing), 1);
  sink.add(side, weight::KingAttackers + std::min(kingAttackers, KingAttackerCounts - 1), 1);
  if (popCount(menOf(pos, Bishop, side)) >= 2) sink.add(side, weight::BishopPair, 1);
}

// The side's pawn cover in front of its king on the king's file and its neighbours (the edge files
// shifted inward), the enemy pawns coming at it, and files without pawns.
template <class Sink>
void evaluateKingShelter(const Position& pos, std::uint8_t side, Sink& sink) {
  const int king = kingSquareOf(pos, side);
  const Bitboard ahead = rowsAhead(side, rowOf(king));
  const Bitboard ownPawns = menOf(pos, Pawn, side);
  const Bitboard enemyPawns = menOf(pos, Pawn, other(side));
  const int centre = std::clamp(fileOf(king), 1, 6);
  for (int file = centre - 1; file <= centre + 1; file++) {
    const Bitboard own = fileMask(file) & ahead & ownPawns;
    const Bitboard theirs = fileMask(file) & ahead & enemyPawns;
    // The man nearest the king: the highest square ahead of a White king, the lowest ahead of a Black one.
    const auto nearest = [side](Bitboard set) { return side == White ? highestSquare(set) : __builtin_ctzll(set); };
    sink.add(side, weight::PawnShield + (own ? relativeRank(side, nearest(own)) : 0), 1);
    sink.add(side, weight::PawnStorm + (theirs ? relativeRank(side, nearest(theirs)) : 0), 1);
    if ((fileMask(file) & (ownPawns | enemyPawns)) == 0) {
      sink.add(side, weight::KingOpenFile, 1);
    } else if ((fileMask(file) & ownPawns) == 0) {
      sink.add(side, weight::KingHalfOpenFile, 1);
    }
  }
}

// What the side's attacks do once both sides' maps are known: threats, hanging men, safe checks, passers' paths.
template <class Sink>
void evaluateAttacks(const Position& pos, const PawnEntry& pawns, std::uint8_t side, const AttackMaps& maps,
                     Sink& sink) {
  const std::uint8_t enemy = other(side);
  const Bitboard minorAttacks = maps.byKind[side][Knight] | maps.byKind[side][Bishop];
  for (int victim = Pawn; victim <= Queen; victim++) {
    const Bitboard men = menOf(pos, victim, enemy);
    Bitboard byMinor = men & minorAttacks;
    Bitboard byRook = men & maps.byKind[side][Rook];
    // Lesser victims count only where the defence does not settle the matter.
    if (victim < Rook) byMinor &= ~maps.byKind[enemy][Pawn];
    if (victim < Queen) byRook &= ~maps.all[enemy];
    sink.add(side, weight::ThreatByPawn + victim - Pawn, popCount(men & maps.byKind[side][Pawn]));
    sink.add(side, weight::ThreatByMinor + victim - Pawn, popCount(byMinor));
    sink.add(side, weight::ThreatByRook + victim - Pawn, popCount(byRook));
    if (victim != Pawn) sink.add(side, weight::Hanging, popCount(men & maps.all[side] & ~maps.all[enemy]));
  }

  const int enemyKing = kingSquareOf(pos, enemy);
  const Bitboard safe = ~maps.all[enemy] & ~piecesOf(pos, side);
  const Bitboard diagonalChecks = bishopAttacks(pos, enemyKing);
  const Bitboard straightChecks = rookAttacks(pos, enemyKing);
  const Bitboard checks[AttackingKinds] = {pos.knightAttacks[enemyKing], diagonalChecks, straightChecks,
                                           diagonalChecks | straightChecks};
  for (int kind = Knight; kind <= Queen; kind++) {
    sink.add(side, weight::SafeCheck + kind - Knight, popCount(checks[kind - Knight] & maps.byKind[side][kind] & safe));
  }

  const int ownKing = kingSquareOf(pos, side);
  for (Bitboard w = inScanOrder(pawns.passed[side]); w;) {
    const int sq = takeNextSquare(w);
    const int rank = relativeRank(side, sq);
    const int stop = sq + forwardStep(side);
    const int weightOfRank = std::max(rank - KingDistanceFreeRank, 0);
    sink.add(side, weight::PassedOwnKingDistance, distance(ownKing, stop) * weightOfRank);
    sink.add(side, weight::PassedEnemyKingDistance, distance(enemyKing, stop) * weightOfRank);
    if (pos.occupied & squareBit(stop)) sink.add(side, weight::PassedBlocked + rank, 1);
    if ((Spans.forwardFile[side][sq] & (piecesOf(pos, enemy) | maps.all[enemy])) == 0) {
      sink.add(side, weight::PassedSafePath + rank, 1);
    }
  }
}

// Every term but the pawn structure, which the caller adds from the hash or fresh.
template <class Sink>
void evaluateAllButPawns(const Position& pos, const PawnEntry& pawns, std::uint8_t sideToMove, Sink& sink) {
  AttackMaps maps{};
  for (std::uint8_t side : {White, Black}) maps.byKind[side][Pawn] = pawnAttacksOfSet(menOf(pos, Pawn, side), side);
  for (std::uint8_t side : {White, Black}) evaluatePieces(pos, pawns, side, maps, sink);
  for (std::uint8_t side : {White, Black}) {
    for (int kind = Pawn; kind <= King; kind++) maps.all[side] |= maps.byKind[side][kind];
  }
  for (std::uint8_t side : {White, Black}) {
    evaluateKingShelter(pos, side, sink);
    evaluateAttacks(pos, pawns, side, maps, sink);
  }
  sink.add(sideToMove, weight::Tempo, 1);
}

std::int32_t gamePhase(const Position& pos) {
  std::int32_t phase = 0;
  for (int kind = Knight; kind <= Queen; kind++) {
    phase += PhaseOfKind[kind] * popCount(menOf(pos, kind, White) | menOf(pos, kind, Black));
  }
  return std::min(phase, MaxPhase);
}

int pieceUnits(const Position& pos, std::uint8_t side) {
  int units = 0;
  for (int kind = Knight; kind <= Queen; kind++) units += UnitsOfKind[kind] * popCount(menOf(pos, kind, side));
  return units;
}

// How much of the endgame score the side ahead keeps, out of NormalScale.
std::int32_t endgameScale(const Position& pos, std::uint8_t ahead) {
  const std::uint8_t behind = other(ahead);
  const int aheadUnits = pieceUnits(pos, ahead);
  if (menOf(pos, Pawn, ahead) == 0) {
    const Bitboard knights = menOf(pos, Knight, ahead);
    const bool onlyTwoKnights = popCount(knights) == 2 && aheadUnits == 2 * UnitsOfKind[Knight];
    if (aheadUnits <= MinorUnits || onlyTwoKnights) return CannotWinScale;
    if (aheadUnits - pieceUnits(pos, behind) <= MinorUnits) return MinorUpWithoutPawnsScale;
  }
  const Bitboard whiteBishops = menOf(pos, Bishop, White);
  const Bitboard blackBishops = menOf(pos, Bishop, Black);
  const bool oppositeBishops = popCount(whiteBishops) == 1 && popCount(blackBishops) == 1 &&
                               ((whiteBishops & LightSquares) != 0) != ((blackBishops & LightSquares) != 0);
  if (oppositeBishops) {
    const bool onlyBishops = pieceUnits(pos, White) == UnitsOfKind[Bishop] && pieceUnits(pos, Black) == UnitsOfKind[Bishop];
    return onlyBishops ? PureOppositeBishopsScale : OppositeBishopsWithPiecesScale;
  }
  return NormalScale;
}

// White's score of the two sums: the endgame part scaled for the side its sign favours.
std::int32_t whiteScore(std::int32_t mg, std::int32_t eg, std::int32_t phase, std::int32_t scaleIfWhiteAhead,
                        std::int32_t scaleIfBlackAhead) {
  return blendPhases(mg, eg, phase, eg >= 0 ? scaleIfWhiteAhead : scaleIfBlackAhead);
}

std::size_t pawnSlot(Bitboard whitePawns, Bitboard blackPawns) {
  constexpr std::uint64_t MixWhite = 0x9E3779B97F4A7C15ULL;
  constexpr std::uint64_t MixBlack = 0xC2B2AE3D27D4EB4FULL;
  const std::uint64_t mixed = whitePawns * MixWhite ^ (blackPawns * MixBlack);
  return static_cast<std::size_t>((mixed ^ (mixed >> 29)) & (PawnTableEntries - 1));
}

}  // namespace

Evaluation::Evaluation() : pawnTable_(PawnTableEntries) { clear(); }

void Evaluation::clear() {
  for (PawnEntry& entry : pawnTable_) entry = PawnEntry{EmptyEntryPawns, EmptyEntryPawns, 0, 0, {0, 0}, {0, 0}};
}

const PawnEntry& Evaluation::probePawns(const Position& pos) {
  const Bitboard whitePawns = menOf(pos, Pawn, White);
  const Bitboard blackPawns = menOf(pos, Pawn, Black);
  PawnEntry& entry = pawnTable_[pawnSlot(whitePawns, blackPawns)];
  if (entry.whitePawns == whitePawns && entry.blackPawns == blackPawns) return entry;
  ScoreSink sink;
  evaluatePawns(pos, entry, sink);
  entry.mg = sink.mg;
  entry.eg = sink.eg;
  return entry;
}

std::int32_t Evaluation::evaluate(const Position& pos, std::uint8_t sideToMove) {
  const PawnEntry& pawns = probePawns(pos);
  ScoreSink sink;
  sink.mg = pawns.mg;
  sink.eg = pawns.eg;
  evaluateAllButPawns(pos, pawns, sideToMove, sink);
  const std::int32_t white = whiteScore(sink.mg, sink.eg, gamePhase(pos), endgameScale(pos, White),
                                        endgameScale(pos, Black));
  const std::int32_t clamped = std::clamp(white, -EvalLimit, EvalLimit);
  return sideToMove == White ? clamped : -clamped;
}

void traceEvaluation(const Position& pos, std::uint8_t sideToMove, EvalTrace& trace) {
  trace = EvalTrace{};
  TraceSink sink{trace};
  PawnEntry pawns{};
  evaluatePawns(pos, pawns, sink);
  evaluateAllButPawns(pos, pawns, sideToMove, sink);
  trace.phase = gamePhase(pos);
  trace.scale[White] = endgameScale(pos, White);
  trace.scale[Black] = endgameScale(pos, Black);
}

std::int32_t scoreOfTrace(const EvalTrace& trace, const EvalWeight* weights) {
  std::int32_t mg = 0;
  std::int32_t eg = 0;
  for (int id = 0; id < weight::Count; id++) {
    mg += trace.coefficient[id] * weights[id].mg;
    eg += trace.coefficient[id] * weights[id].eg;
  }
  return whiteScore(mg, eg, trace.phase, trace.scale[White], trace.scale[Black]);
}
