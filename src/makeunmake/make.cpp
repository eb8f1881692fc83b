// Make move: incremental update of the position for one move, and the game-level form.
#include "makeunmake/makeunmake.h"

#include "makeunmake/occupancy.h"
#include "moves/moves.h"

namespace {

OccupancySets squareOccupancyOf(int sq) {
  return OccupancySets{bitOf(sq), bitOf(rotR90Bit[sq]), bitOf(rotA1H8Bit[sq]), bitOf(rotA8H1Bit[sq])};
}

SquareOccupancyTable buildSquareOccupancy() {
  SquareOccupancyTable table{};
  for (int sq = 0; sq < 64; sq++) table.sets[sq] = squareOccupancyOf(sq);
  return table;
}

// The mover is fixed at compile time: the colour selections below fold away. What the moving kind
// changes besides the sets (clock, en-passant square, castling rights, king square) is set on every move
// by a table read and selections, with no switch over the kinds, whose mix in a move list defeats branch
// prediction; promotion, castling and captures keep branches of their own (castling moves both men from
// the position's rule and is done). The common path's values go
// to the record at once, so that few stay live.
template <std::uint8_t MoverIsWhite>
void makeMoveAs(Position& pos, int signedPly, const ScoredMove& scored) {
  constexpr std::uint8_t white = MoverIsWhite;
  constexpr int us = white ? 0 : 1;  // offset of the mover's sets and key tables
  constexpr int them = us ^ 1;
  constexpr int sign = white ? 1 : -1;
  const Move move = scored.move;
  // Plies and history indices are never negative: unsigned, they index without sign extensions.
  const unsigned ply = static_cast<unsigned>(signedPly);
  const unsigned count = static_cast<unsigned>(pos.moveCount);
  pos.moveHistory[count] = ScoredMove{move, scored.score};
  pos.castleHistory[count] = pos.castleLost[RootPly];
  pos.moveCount = static_cast<std::int32_t>(count + 1);

  // Unsigned squares and set numbers index the tables without sign extensions.
  const unsigned from = moveFrom(move);
  const unsigned to = moveTo(move);
  const int piece = movePiece(move);
  const int captured = moveCaptured(move);
  const Bitboard toMask = bitOf(to);
  const Bitboard moveMask = bitOf(from) | toMask;
  const unsigned movedSet = 2u * piece - 2 + us;

  const int fifty = pos.fiftyCount;
  pos.fiftySaved[ply] = fifty;
  pos.fiftyCount = piece == Pawn ? 0 : fifty + 1;
  const bool doubleStep = piece == Pawn && (white ? from - to == 16 : to - from == 16);
  epSquaresOf(pos, white)[ply + 1] = doubleStep ? static_cast<std::int32_t>(from + to) / 2 : NO_SQUARE;
  std::uint8_t& lost = pos.castleLost[ply + 1];
  lost = pos.castleLost[ply] | pos.castling.departureLoss[white][piece][from];
  std::int32_t& kingSquare = kingSquareOf(pos, white);
  kingSquare = piece == King ? static_cast<std::int32_t>(to) : kingSquare;
  if (isCastling<white>(move)) {
    const CastleRule& rule = castleRuleOfMove(pos.castling, white, from, to);
    moveCastlingMen<white>(pos, rule.kingFrom, rule.kingTo, rule.rookHome, rule.rookTo);
    pos.keyHistory[count] = pos.hashKey;
    return;
  }

  std::uint64_t& key = pos.hashKey;
  key ^= ZobristKeys[movedSet][from] ^ ZobristKeys[movedSet][to];
  OccupancySets occupancy = loadOccupancy(pos);
  moveSquare(occupancy, from, to);
  storeOccupancy(pos, occupancy);
  piecesOf(pos, white) ^= moveMask;
  pos.manSets[movedSet] ^= moveMask;
  pos.board[from] = 0;
  pos.board[to] = static_cast<std::int8_t>(sign * piece);

  if (piece == Pawn) {
    // The search promotes to queens only; an opponent's move may name any piece.
    if (const int promoted = movePromotion(move)) {
      const int promotedSet = manSetIndex(promoted, white);
      pos.manSets[promotedSet] |= toMask;
      pos.manSets[movedSet] &= ~toMask;
      pos.board[to] = static_cast<std::int8_t>(sign * promoted);
      key ^= ZobristKeys[movedSet][to] ^ ZobristKeys[promotedSet][to];
      std::int8_t* counts = countOf(pos, white);
      counts[promoted]++;
      counts[0]++;
      counts[Pawn]--;
      materialOf(pos, white) += PieceValue[promoted] - PieceValue[Pawn];
    }
  }
  if (captured) {
    pos.fiftyCount = 0;
    Bitboard& theirPieces = piecesOf(pos, white ^ 1);
    theirPieces &= ~toMask;
    std::int8_t* counts = countOf(pos, white ^ 1);
    const unsigned victimSet = 2u * captured - 2 + them;
    unsigned victim = to;
    if (captured == Pawn) {
      if (moveIsEnPassant(move)) {
        victim = white ? to + 8 : to - 8;
        pos.board[victim] = 0;
        OccupancySets withoutVictim = loadOccupancy(pos);
        removeSquare(withoutVictim, victim);
        storeOccupancy(pos, withoutVictim);
        theirPieces &= ~bitOf(victim);
      }
    } else {
      counts[0]--;
      if (captured == Rook) lost |= pos.castling.departureLoss[white ^ 1][Rook][to];
    }
    counts[captured]--;
    counts[6]--;
    materialOf(pos, white ^ 1) -= PieceValue[captured];
    pos.manSets[victimSet] &= ~bitOf(victim);
    key ^= ZobristKeys[victimSet][victim];
  }

  pos.keyHistory[count] = key;
}

}  // namespace

// Built from the constant rotation maps, which are initialised before any code runs.
const SquareOccupancyTable SquareOccupancy = buildSquareOccupancy();

void makeMove(Position& pos, int ply, const ScoredMove& scored, std::uint8_t side) {
  if (side) makeMoveAs<1>(pos, ply, scored);
  else makeMoveAs<0>(pos, ply, scored);
  assertPositionConsistent(pos);
}

void makeGameMove(Position& pos, const ScoredMove& move, std::uint8_t side) {
  pos.gameRecords[pos.moveCount] =
      GameRecord{pos.hashKey, pos.fiftyCount, pos.epSquareWhite[RootPly], pos.epSquareBlack[RootPly], side};
  makeMove(pos, RootPly, move, side);
  pos.castleLost[RootPly] = pos.castleLost[RootPly + 1];
  // Only the mover's double step opens a capture en passant; the other side's entry at ply 2 is stale.
  epSquaresOf(pos, side)[RootPly] = epSquaresOf(pos, side)[RootPly + 1];
  epSquaresOf(pos, side ^ 1)[RootPly] = NO_SQUARE;
}
