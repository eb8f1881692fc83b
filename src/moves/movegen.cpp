// Pseudo-legal move generation: captures and promotions, quiet moves and castling, in fixed scan order.
#include "moves/moves.h"

namespace {

constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = 0x8080808080808080ULL;
constexpr Bitboard ThirdRank = 0x0000FF0000000000ULL;  // squares 40..47: White double steps cross it
constexpr Bitboard SixthRank = 0x0000000000FF0000ULL;  // squares 16..23: Black double steps cross it
constexpr int PromotionKind = Queen;
constexpr Move PromotionBits = static_cast<Move>(PromotionKind) << MovePromotionShift;
constexpr Move EnPassantCapture = (static_cast<Move>(Pawn) << MoveCapturedShift) | (Move{1} << MoveEnPassantShift);
constexpr Move CastleBit = Move{1} << MoveCastleShift;

// The most squares one man can reach: a queen in the middle of an empty board.
constexpr std::ptrdiff_t MostTargetsOfOneMan = 27;

inline Move withDestination(Move move, int to) { return move | (static_cast<Move>(to) << MoveToShift); }

// Appends entries while the list has room; a full list silently drops the rest.
struct Appender {
  ScoredMove* next;
  ScoredMove* end;
  explicit Appender(MoveList& list) : next(list.entries + list.count), end(list.entries + MAX_MOVES) {}
  void add(Move move) {
    if (next < end) *next++ = ScoredMove{move, 0};
  }
  // One man's moves to every square of targets, in scan order. While the list has room for any man's
  // moves, there is no need to test the room before each one.
  void addToEach(Move move, Bitboard targets) {
    Bitboard walk = inScanOrder(targets);
    if (end - next >= MostTargetsOfOneMan) {
      for (; walk; ++next) *next = ScoredMove{withDestination(move, takeNextSquare(walk)), 0};
    } else {
      while (walk) add(withDestination(move, takeNextSquare(walk)));
    }
  }
  void finish(MoveList& list) const { list.count = static_cast<std::int32_t>(next - list.entries); }
};

inline Move baseMove(int from, int to, int kind) {
  return static_cast<Move>(from) | (static_cast<Move>(to) << MoveToShift) | (static_cast<Move>(kind) << MovePieceShift);
}

inline int kindOn(const Position& pos, int sq) {
  const int code = pos.board[sq];
  return code < 0 ? -code : code;
}

// Squares a man of the kind attacks from a square over the current occupancy.
template <int Kind>
inline Bitboard attacksFrom(const Position& pos, int from) {
  if (Kind == Knight) return pos.knightAttacks[from];
  if (Kind == Bishop) return bishopAttacks(pos, from);
  if (Kind == Rook) return rookAttacks(pos, from);
  if (Kind == Queen) return queenAttacks(pos, from);
  return pos.kingAttacks[from];
}

// Whether a man of the kind could reach any of the targets on an empty board: most sliders have
// nothing to take, and the test spares their sliding look-ups.
template <int Kind>
inline bool mayReach(int from, Bitboard targets) {
  if (Kind == Bishop) return (DiagonalLines.squares[from] & targets) != 0;
  if (Kind == Rook) return (StraightLines.squares[from] & targets) != 0;
  if (Kind == Queen) return ((DiagonalLines.squares[from] | StraightLines.squares[from]) & targets) != 0;
  return true;
}

// Captures of every man of one kind: targets are the enemy men its attack set reaches.
template <int Kind>
inline void addPieceCaptures(const Position& pos, Bitboard men, Bitboard enemy, Appender& out) {
  for (Bitboard walk = inScanOrder(men); walk;) {
    const int from = takeNextSquare(walk);
    if (!mayReach<Kind>(from, enemy)) continue;
    const Bitboard targets = attacksFrom<Kind>(pos, from) & enemy;
    if (!targets) continue;
    for (Bitboard victims = inScanOrder(targets); victims;) {
      const int to = takeNextSquare(victims);
      out.add(baseMove(from, to, Kind) | (static_cast<Move>(kindOn(pos, to)) << MoveCapturedShift));
    }
  }
}

// Non-capturing moves of every man of one kind.
template <int Kind>
inline void addPieceQuietMoves(const Position& pos, Bitboard men, Appender& out) {
  for (Bitboard walk = inScanOrder(men); walk;) {
    const int from = takeNextSquare(walk);
    out.addToEach(baseMove(from, 0, Kind), attacksFrom<Kind>(pos, from) & pos.emptySquares);
  }
}

// Pawn captures onto one combined target set; firstStep/secondStep lead from a target back to its captors.
inline void addPawnCaptures(const Position& pos, Bitboard firstTargets, Bitboard secondTargets, int firstStep,
                            int secondStep, Bitboard lastRank, Appender& out) {
  for (Bitboard targets = inScanOrder(firstTargets | secondTargets); targets;) {
    const int to = takeNextSquare(targets);
    const Bitboard toMask = Bitboard{1} << to;
    Move extra;
    if (toMask & lastRank) {
      extra = PromotionBits | (static_cast<Move>(kindOn(pos, to)) << MoveCapturedShift);
    } else if (pos.board[to] != 0) {
      extra = static_cast<Move>(kindOn(pos, to)) << MoveCapturedShift;
    } else {
      extra = EnPassantCapture;
    }
    if (firstTargets & toMask) out.add(baseMove(to + firstStep, to, Pawn) | extra);
    if (secondTargets & toMask) out.add(baseMove(to + secondStep, to, Pawn) | extra);
  }
}

// Pushes onto a set of target squares; step leads from the target back to the pawn.
inline void addPawnPushes(Bitboard targets, int step, Bitboard lastRank, Appender& out) {
  for (Bitboard walk = inScanOrder(targets); walk;) {
    const int to = takeNextSquare(walk);
    out.add(baseMove(to + step, to, Pawn) | (((Bitboard{1} << to) & lastRank) ? PromotionBits : 0));
  }
}

constexpr Bitboard RankEight = 0x00000000000000FFULL;
constexpr Bitboard RankOne = 0xFF00000000000000ULL;

inline Move castleMove(int from, int to) { return baseMove(from, to, King) | CastleBit; }

void addCastlings(const Position& pos, int ply, std::uint8_t side, Appender& out) {
  for (const CastleRule& rule : pos.castling.rules[side ? White : Black]) {
    if (castlingAllowed(pos, ply, rule)) out.add(castleMove(rule.kingFrom, rule.moveTo));
  }
}

}  // namespace

void generateCaptures(const Position& pos, int ply, std::uint8_t side, MoveList& list) {
  Appender out(list);
  if (side) {
    const Bitboard enemy = pos.blackPieces;
    addPieceCaptures<Knight>(pos, pos.manSets[WhiteKnights], enemy, out);
    addPieceCaptures<Rook>(pos, pos.manSets[WhiteRooks], enemy, out);
    addPieceCaptures<Queen>(pos, pos.manSets[WhiteQueens], enemy, out);
    addPieceCaptures<Bishop>(pos, pos.manSets[WhiteBishops], enemy, out);
    Bitboard targets = enemy;
    if (pos.epSquareBlack[ply] >= 0) targets |= Bitboard{1} << pos.epSquareBlack[ply];
    const Bitboard pawns = pos.manSets[WhitePawns];
    addPawnCaptures(pos, ((pawns & ~FileH) >> 7) & targets, ((pawns & ~FileA) >> 9) & targets, 7, 9, RankEight, out);
    addPieceCaptures<King>(pos, pos.manSets[WhiteKings], enemy, out);
  } else {
    const Bitboard enemy = pos.whitePieces;
    addPieceCaptures<Knight>(pos, pos.manSets[BlackKnights], enemy, out);
    addPieceCaptures<Queen>(pos, pos.manSets[BlackQueens], enemy, out);
    addPieceCaptures<Rook>(pos, pos.manSets[BlackRooks], enemy, out);
    addPieceCaptures<Bishop>(pos, pos.manSets[BlackBishops], enemy, out);
    Bitboard targets = enemy;
    if (pos.epSquareWhite[ply] >= 0) targets |= Bitboard{1} << pos.epSquareWhite[ply];
    const Bitboard pawns = pos.manSets[BlackPawns];
    addPawnCaptures(pos, ((pawns & ~FileA) << 7) & targets, ((pawns & ~FileH) << 9) & targets, -7, -9, RankOne, out);
    addPieceCaptures<King>(pos, pos.manSets[BlackKings], enemy, out);
  }
  out.finish(list);
}

void generateQuietMoves(const Position& pos, int ply, std::uint8_t side, MoveList& list) {
  Appender out(list);
  addCastlings(pos, ply, side, out);
  const int colour = side ? 0 : 1;  // offset of the mover's sets among the alternating man sets
  addPieceQuietMoves<Knight>(pos, pos.manSets[WhiteKnights + colour], out);
  addPieceQuietMoves<Bishop>(pos, pos.manSets[WhiteBishops + colour], out);
  addPieceQuietMoves<Rook>(pos, pos.manSets[WhiteRooks + colour], out);
  addPieceQuietMoves<Queen>(pos, pos.manSets[WhiteQueens + colour], out);
  if (side) {
    const Bitboard single = (pos.manSets[WhitePawns] >> 8) & pos.emptySquares;
    const Bitboard twoStep = ((single & ThirdRank) >> 8) & pos.emptySquares;
    addPawnPushes(twoStep, 16, 0, out);
    addPawnPushes(single, 8, RankEight, out);
  } else {
    const Bitboard single = (pos.manSets[BlackPawns] << 8) & pos.emptySquares;
    const Bitboard twoStep = ((single & SixthRank) << 8) & pos.emptySquares;
    addPawnPushes(twoStep, -16, 0, out);
    addPawnPushes(single, -8, RankOne, out);
  }
  addPieceQuietMoves<King>(pos, pos.manSets[WhiteKings + colour], out);
  out.finish(list);
}

void generateAllMoves(const Position& pos, int ply, std::uint8_t side, MoveList& list) {
  list.count = 0;
  generateCaptures(pos, ply, side, list);
  generateQuietMoves(pos, ply, side, list);
}

void sortMoveList(MoveList& list) {
  // Clamped so that a corrupt count never reads past the entries.
  const int count = list.count < MAX_MOVES ? list.count : MAX_MOVES;
  // Entry i is held in a register while the rest of the list is swept: every exchange with it is one store.
  for (int i = 0; i < count - 1; ++i) {
    ScoredMove held = list.entries[i];
    for (int j = i + 1; j < count; ++j) {
      if (held.score < list.entries[j].score) {
        const ScoredMove higher = list.entries[j];
        list.entries[j] = held;
        held = higher;
      }
    }
    list.entries[i] = held;
  }
}
