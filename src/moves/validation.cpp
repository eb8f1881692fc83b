// Stored-move validation: is a remembered move pseudo-legal in the current position.
#include "moves/moves.h"

namespace {

// Move fields are read as signed 4-bit values: a nibble of 8 or more counts as negative.
int signedNibble(int nibble) { return nibble >= 8 ? nibble - 16 : nibble; }

constexpr int PawnStep = 8;
constexpr int CastlingKingStep = 2;

// A castling of side named by the squares of one of its rules: the right held as the generator holds it
// (its bit kept, king and rook at home: a position from the board editor keeps every bit, rook or not),
// the squares between king and rook empty, the king's path safe.
int isCastlingValid(const Position& pos, int ply, std::uint8_t side, int from, int to) {
  for (const CastleRule& rule : pos.castling.rules[side ? White : Black]) {
    if (rule.kingFrom == from && rule.moveTo == to) return castlingAllowed(pos, ply, rule) ? 1 : 0;
  }
  return 0;
}

// Only pushes are kept: stored captures are found again by the capture stage.
int isPawnPushValid(const Position& pos, std::uint8_t side, int from, int to, int captured) {
  if (captured != 0 || pos.board[to] != 0) return 0;
  const int step = side ? -PawnStep : PawnStep;
  if (to - from == step) return 1;
  return to - from == 2 * step && pos.board[to - step] == 0;
}

}  // namespace

int isStoredMoveValid(const Position& pos, int ply, std::uint8_t side, Move move) {
  const int piece = signedNibble(movePiece(move));
  const int captured = signedNibble(moveCaptured(move));
  const int from = moveFrom(move);
  const int to = moveTo(move);

  if (piece < Pawn || piece > King) return 0;
  if (captured < NoKind || captured > Queen) return 0;
  if (pos.board[from] != (side ? piece : -piece)) return 0;

  if (piece == Pawn) return isPawnPushValid(pos, side, from, to, captured);
  const int distance = to > from ? to - from : from - to;
  if (piece == King && (distance == CastlingKingStep || moveIsCastle(move))) return isCastlingValid(pos, ply, side, from, to);

  if (pos.board[to] != (side ? -captured : captured)) return 0;
  return (attackersOf(pos, to, side) & SquareMask[from]) ? 1 : 0;
}
