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

constexpr int PromotionGain = 900 - 100;  // a queen replaces a pawn

// The mover is fixed at compile time: the colour selections below fold away. The records for unmake
// are written first and the board after, each value computed once, so that few stay live at a time.
template <std::uint8_t MoverIsWhite>
void makeMoveAs(Position& pos, int ply, const ScoredMove& scored) {
  constexpr std::uint8_t white = MoverIsWhite;
  constexpr int us = white ? 0 : 1;  // offset of the mover's sets and key tables
  constexpr int them = us ^ 1;
  constexpr int sign = white ? 1 : -1;
  const Move move = scored.move;
  const int count = pos.moveCount;
  const int fifty = pos.fiftyCount;
  pos.moveHistory[count] = ScoredMove{move, scored.score};
  pos.castleHistory[count] = pos.castleLost[1];
  pos.fiftySaved[ply] = fifty;
  pos.fiftyCount = fifty + 1;
  epSquaresOf(pos, white)[ply + 1] = NO_SQUARE;
  std::uint8_t lost = pos.castleLost[ply];

  // Unsigned squares and set numbers index the tables without sign extensions.
  const unsigned from = moveFrom(move);
  const unsigned to = moveTo(move);
  const int piece = movePiece(move);
  const int captured = moveCaptured(move);
  const Bitboard toMask = bitOf(to);
  const Bitboard moveMask = bitOf(from) | toMask;
  const unsigned movedSet = 2u * piece - 2 + us;
  std::uint64_t key = pos.hashKey ^ ZobristKeys[movedSet][from] ^ ZobristKeys[movedSet][to];
  OccupancySets occupancy = loadOccupancy(pos);
  moveSquare(occupancy, from, to);
  piecesOf(pos, white) ^= moveMask;
  pos.manSets[movedSet] ^= moveMask;
  pos.board[from] = 0;
  pos.board[to] = static_cast<std::int8_t>(sign * piece);

  switch (piece) {
    case Pawn:
      pos.fiftyCount = 0;
      if (movePromotion(move) == Queen) {
        constexpr int queenSet = WhiteQueens + us;
        pos.manSets[queenSet] |= toMask;
        pos.manSets[movedSet] &= ~toMask;
        pos.board[to] = static_cast<std::int8_t>(sign * Queen);
        key ^= ZobristKeys[movedSet][to] ^ ZobristKeys[queenSet][to];
        std::int8_t* counts = countOf(pos, white);
        counts[Queen]++;
        counts[0]++;
        counts[Pawn]--;
        materialOf(pos, white) += PromotionGain;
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
  makeMove(pos, 1, move, side);
  pos.castleLost[1] = pos.castleLost[2];
  pos.epSquareWhite[1] = pos.epSquareWhite[2];
  pos.epSquareBlack[1] = pos.epSquareBlack[2];
}
