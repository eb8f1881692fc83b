// Unmake move and take-back: exact reversal of a made move.
#include "makeunmake/makeunmake.h"

#include "makeunmake/occupancy.h"

namespace {

// The mover is fixed at compile time: the colour selections below fold away.
template <std::uint8_t MoverIsWhite>
void unmakeMoveAs(Position& pos, int signedPly, Move move) {
  constexpr std::uint8_t white = MoverIsWhite;
  constexpr int us = white ? 0 : 1;  // offset of the mover's sets and key tables
  constexpr int them = us ^ 1;
  constexpr int sign = white ? 1 : -1;
  // Plies and history indices are never negative: unsigned, they index without sign extensions.
  const unsigned ply = static_cast<unsigned>(signedPly);
  pos.fiftyCount = pos.fiftySaved[ply];
  const unsigned count = static_cast<unsigned>(pos.moveCount - 1);
  pos.moveCount = static_cast<std::int32_t>(count);
  pos.keyHistory[count] = 0;

  // Unsigned squares and set numbers index the tables without sign extensions.
  const unsigned from = moveFrom(move);
  const unsigned to = moveTo(move);
  const int piece = movePiece(move);
  const int captured = moveCaptured(move);
  if (isCastling<white>(move)) {
    const CastleRule& rule = castleRuleOfMove(pos.castling, white, from, to);
    moveCastlingMen<white>(pos, rule.kingTo, rule.kingFrom, rule.rookTo, rule.rookHome);
    return;
  }
  const Bitboard fromMask = bitOf(from);
  const Bitboard toMask = bitOf(to);
  const unsigned movedSet = 2u * piece - 2 + us;
  std::uint64_t key = pos.hashKey ^ ZobristKeys[movedSet][from] ^ ZobristKeys[movedSet][to];

  OccupancySets occupancy = loadOccupancy(pos);
  moveSquare(occupancy, to, from);
  piecesOf(pos, white) ^= fromMask | toMask;
  pos.board[to] = 0;

  // A promoted pawn is no longer in its set: remove to, add from rather than toggling both.
  pos.manSets[movedSet] = (pos.manSets[movedSet] & ~toMask) | fromMask;
  pos.board[from] = static_cast<std::int8_t>(sign * piece);
  if (piece == Pawn) {
    if (const int promoted = movePromotion(move)) {
      const int promotedSet = manSetIndex(promoted, white);
      pos.manSets[promotedSet] &= ~toMask;
      key ^= ZobristKeys[promotedSet][to] ^ ZobristKeys[movedSet][to];
      std::int8_t* counts = countOf(pos, white);
      counts[promoted]--;
      counts[0]--;
      counts[Pawn]++;
      materialOf(pos, white) -= PieceValue[promoted] - PieceValue[Pawn];
    }
  }
  // A selection, not a branch on the kind (see make).
  std::int32_t& kingSquare = kingSquareOf(pos, white);
  kingSquare = piece == King ? static_cast<std::int32_t>(from) : kingSquare;

  if (captured >= Pawn && captured <= Queen) {
    std::int8_t* counts = countOf(pos, white ^ 1);
    const unsigned victimSet = 2u * captured - 2 + them;
    unsigned victim = to;
    if (captured == Pawn) {
      if (moveIsEnPassant(move)) victim = white ? to + 8 : to - 8;
    } else {
      counts[0]++;
    }
    counts[captured]++;
    counts[6]++;
    materialOf(pos, white ^ 1) += PieceValue[captured];
    addSquare(occupancy, victim);
    piecesOf(pos, white ^ 1) |= bitOf(victim);
    pos.manSets[victimSet] |= bitOf(victim);
    pos.board[victim] = static_cast<std::int8_t>(-sign * captured);
    key ^= ZobristKeys[victimSet][victim];
  }

  storeOccupancy(pos, occupancy);
  pos.hashKey = key;
}

}  // namespace

void unmakeMove(Position& pos, int ply, Move move, std::uint8_t side) {
  if (side) unmakeMoveAs<1>(pos, ply, move);
  else unmakeMoveAs<0>(pos, ply, move);
  assertPositionConsistent(pos);
}

bool takeBackMove(Position& pos, std::uint8_t& mover) {
  if (pos.moveCount <= 0) return false;  // nothing to undo: never read before the history's start
  const Move move = pos.moveHistory[pos.moveCount - 1].move;
  // The side to move may have been set by hand since: the man on the destination tells who moved.
  mover = moverOf(pos, move);
  unmakeMove(pos, RootPly, move, mover);
  const GameRecord& before = pos.gameRecords[pos.moveCount];
  pos.castleLost[RootPly] = static_cast<std::uint8_t>(pos.castleHistory[pos.moveCount] & 0xFF);
  // The search's per-ply copy of the clock may have been overwritten by later moves tried at ply 1.
  pos.fiftyCount = before.fiftyCount;
  pos.epSquareWhite[RootPly] = before.epSquareWhite;
  pos.epSquareBlack[RootPly] = before.epSquareBlack;
  return true;
}
