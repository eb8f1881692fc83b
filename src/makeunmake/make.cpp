// Make move: incremental update of the position for one move, and the game-level form.
#include "makeunmake/makeunmake.h"

#include "makeunmake/occupancy.h"

namespace {

OccupancySets squareOccupancyOf(int sq) {
  return OccupancySets{bitOf(sq), bitOf(rotR90Bit[sq]), bitOf(rotA1H8Bit[sq]), bitOf(rotA8H1Bit[sq])};
}

SquareOccupancyTable buildSquareOccupancy() {
  SquareOccupancyTable table{};
  for (int sq = 0; sq < 64; sq++) table.sets[sq] = squareOccupancyOf(sq);
  return table;
}

// Castling bits a rook loses by leaving (mover) or being taken on (opponent) its corner.
inline std::uint8_t rookCornerBit(std::uint8_t white, int sq) {
  if (white) return sq == 63 ? WhiteShortLost : sq == 56 ? WhiteLongLost : 0;
  return sq == 7 ? BlackShortLost : sq == 0 ? BlackLongLost : 0;
}

// The mover is fixed at compile time: the colour selections below fold away.
template <std::uint8_t MoverIsWhite>
void makeMoveAs(Position& pos, int ply, const ScoredMove& scored) {
  constexpr std::uint8_t white = MoverIsWhite;
  constexpr int us = white ? 0 : 1;  // offset of the mover's sets and key tables
  constexpr int them = us ^ 1;
  constexpr int sign = white ? 1 : -1;
  const Move move = scored.move;
  const int from = moveFrom(move);
  const int to = moveTo(move);
  const int piece = movePiece(move);
  const int captured = moveCaptured(move);
  const Bitboard fromMask = bitOf(from);
  const Bitboard toMask = bitOf(to);
  const Bitboard moveMask = fromMask | toMask;
  const int count = pos.moveCount;
  const int movedSet = 2 * (piece - 1) + us;
  std::uint64_t key = pos.hashKey ^ ZobristKeys[movedSet][from] ^ ZobristKeys[movedSet][to];
  int fifty = pos.fiftyCount;

  pos.fiftySaved[ply] = fifty;
  fifty++;
  pos.castleHistory[count] = pos.castleLost[1];
  pos.moveHistory[count] = scored;

  OccupancySets occupancy = loadOccupancy(pos);
  moveSquare(occupancy, from, to);
  Bitboard& ourPieces = piecesOf(pos, white);
  Bitboard& theirPieces = piecesOf(pos, white ^ 1);
  ourPieces ^= moveMask;
  theirPieces &= ~toMask;
  epSquaresOf(pos, white)[ply + 1] = NO_SQUARE;
  pos.board[from] = 0;
  std::uint8_t lost = pos.castleLost[ply];

  pos.manSets[movedSet] ^= moveMask;
  pos.board[to] = static_cast<std::int8_t>(sign * piece);
  switch (piece) {
    case Pawn:
      fifty = 0;
      // The search promotes to queens only; an opponent's move may name any piece.
      if (const int promoted = movePromotion(move)) {
        const int promotedSet = 2 * (promoted - 1) + us;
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
      if (white ? from - to == 16 : to - from == 16) epSquaresOf(pos, white)[ply + 1] = (from + to) / 2;
      break;
    case Rook:
      lost |= rookCornerBit(white, from);
      break;
    case King:
      lost |= white ? (WhiteShortLost | WhiteLongLost) : (BlackShortLost | BlackLongLost);
      kingSquareOf(pos, white) = to;
      if (isCastlingStep(white, from, to)) {
        const CastleRookPath rook = castleRookPath(to);
        moveCastleRook<white>(pos, occupancy, key, rook.from, rook.to);
      }
      break;
    default:
      break;
  }

  if (captured) {
    fifty = 0;
    std::int8_t* counts = countOf(pos, white ^ 1);
    const int victimSet = 2 * (captured - 1) + them;
    int victim = to;
    if (captured == Pawn) {
      if (moveIsEnPassant(move)) {
        victim = white ? to + 8 : to - 8;
        pos.board[victim] = 0;
        removeSquare(occupancy, victim);
        theirPieces &= ~bitOf(victim);
      }
    } else {
      counts[0]--;
      if (captured == Rook) lost |= rookCornerBit(white ^ 1, to);
    }
    counts[captured]--;
    counts[6]--;
    materialOf(pos, white ^ 1) -= PieceValue[captured];
    pos.manSets[victimSet] &= ~bitOf(victim);
    key ^= ZobristKeys[victimSet][victim];
  }

  pos.castleLost[ply + 1] = lost;
  storeOccupancy(pos, occupancy);
  pos.fiftyCount = fifty;
  pos.hashKey = key;
  pos.keyHistory[count] = key;
  pos.moveCount = count + 1;
}

}  // namespace

// Built from the constant rotation maps, which are initialised before any code runs.
const SquareOccupancyTable SquareOccupancy = buildSquareOccupancy();

void makeMove(Position& pos, int ply, const ScoredMove& scored, std::uint8_t side) {
  if (side) makeMoveAs<1>(pos, ply, scored);
  else makeMoveAs<0>(pos, ply, scored);
}

void makeGameMove(Position& pos, const ScoredMove& move, std::uint8_t side) {
  pos.gameRecords[pos.moveCount] =
      GameRecord{pos.hashKey, pos.fiftyCount, pos.epSquareWhite[1], pos.epSquareBlack[1], side};
  makeMove(pos, 1, move, side);
  pos.castleLost[1] = pos.castleLost[2];
  // Only the mover's double step opens a capture en passant; the other side's entry at ply 2 is stale.
  epSquaresOf(pos, side)[1] = epSquaresOf(pos, side)[2];
  epSquaresOf(pos, side ^ 1)[1] = NO_SQUARE;
}
