// Make move: incremental update of the position for one move, and the game-level form.
#include "makeunmake/makeunmake.h"

#include "makeunmake/occupancy.h"

namespace {

// Castling bits a rook loses by leaving (mover) or being taken on (opponent) its corner.
inline std::uint8_t rookCornerBit(std::uint8_t white, int sq) {
  if (white) return sq == 63 ? WhiteShortLost : sq == 56 ? WhiteLongLost : 0;
  return sq == 7 ? BlackShortLost : sq == 0 ? BlackLongLost : 0;
}

constexpr int PromotionGain = 900 - 100;  // a queen replaces a pawn

}  // namespace

void makeMove(Position& pos, int ply, const ScoredMove& scored, std::uint8_t side) {
  const Move move = scored.move;
  const int from = moveFrom(move);
  const int to = moveTo(move);
  const int piece = movePiece(move);
  const int captured = moveCaptured(move);
  const std::uint8_t white = side ? 1 : 0;
  const int us = white ? 0 : 1;  // offset of the mover's sets and key tables
  const int them = us ^ 1;
  const int sign = white ? 1 : -1;
  const Bitboard fromMask = bitOf(from);
  const Bitboard toMask = bitOf(to);
  const Bitboard moveMask = fromMask | toMask;
  const int count = pos.moveCount;

  pos.fiftySaved[ply] = pos.fiftyCount;
  pos.fiftyCount++;
  pos.castleHistory[count] = pos.castleLost[1];
  pos.moveHistory[count] = scored;

  moveInOccupancy(pos, from, to);
  Bitboard& ourPieces = piecesOf(pos, white);
  Bitboard& theirPieces = piecesOf(pos, white ^ 1);
  ourPieces ^= moveMask;
  theirPieces &= ~toMask;
  epSquaresOf(pos, white)[ply + 1] = NO_SQUARE;
  pos.board[from] = 0;
  std::uint8_t lost = pos.castleLost[ply];

  const int movedSet = 2 * (piece - 1) + us;
  pos.manSets[movedSet] ^= moveMask;
  pos.board[to] = static_cast<std::int8_t>(sign * piece);
  pos.hashKey ^= ZobristKeys[movedSet][from] ^ ZobristKeys[movedSet][to];
  switch (piece) {
    case Pawn:
      pos.fiftyCount = 0;
      if (movePromotion(move) == Queen) {
        const int queenSet = WhiteQueens + us;
        pos.manSets[queenSet] |= toMask;
        pos.manSets[movedSet] &= ~toMask;
        pos.board[to] = static_cast<std::int8_t>(sign * Queen);
        pos.hashKey ^= ZobristKeys[movedSet][to] ^ ZobristKeys[queenSet][to];
        std::int8_t* counts = countOf(pos, white);
        counts[Queen]++;
        counts[0]++;
        counts[Pawn]--;
        materialOf(pos, white) += PromotionGain;
      }
      if (white) {
        if (from - to == 16) pos.epSquareWhite[ply + 1] = to + 8;
      } else if (to - from == 16) {
        pos.epSquareBlack[ply + 1] = to - 8;
      }
      break;
    case Rook:
      lost |= rookCornerBit(white, from);
      break;
    case King:
      lost |= white ? (WhiteShortLost | WhiteLongLost) : (BlackShortLost | BlackLongLost);
      kingSquareOf(pos, white) = to;
      if (isCastlingStep(white, from, to)) {
        const CastleRookPath rook = castleRookPath(to);
        moveCastleRook(pos, white, rook.from, rook.to);
      }
      break;
    default:
      break;
  }

  if (captured) {
    pos.fiftyCount = 0;
    std::int8_t* counts = countOf(pos, white ^ 1);
    const int victimSet = 2 * (captured - 1) + them;
    int victim = to;
    if (captured == Pawn) {
      if (moveIsEnPassant(move)) {
        victim = white ? to + 8 : to - 8;
        pos.board[victim] = 0;
        removeFromOccupancy(pos, victim);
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
    pos.hashKey ^= ZobristKeys[victimSet][victim];
  }

  pos.castleLost[ply + 1] = lost;
  pos.emptySquares = ~pos.occupied;
  pos.keyHistory[count] = pos.hashKey;
  pos.moveCount = count + 1;
}

void makeGameMove(Position& pos, const ScoredMove& move, std::uint8_t side) {
  makeMove(pos, 1, move, side);
  pos.castleLost[1] = pos.castleLost[2];
  pos.epSquareWhite[1] = pos.epSquareWhite[2];
  pos.epSquareBlack[1] = pos.epSquareBlack[2];
}
