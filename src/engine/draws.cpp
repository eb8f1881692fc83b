// Draws by rule: repetition, fifty moves and insufficient material, in the tree and in the game (whose claims follow the rules of chess).
#include "engine/draws.h"

#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

// Rows of the squares a double step passes: the sixth rank for a capture by White, the third for Black.
constexpr int WhiteCaptureRow = 2;
constexpr int BlackCaptureRow = 5;

constexpr std::int32_t FiftyMoveLimit = 100;      // half-moves without a capture or pawn move
constexpr std::int32_t MatingMaterial = 500;      // a rook: below this on both sides nobody can mate
constexpr std::int32_t TwoKnightsMaterial = 640;  // exactly two knights and nothing else

bool isMaterialInsufficient(const Position& pos) {
  if (pos.whiteCount[Pawn] != 0 || pos.blackCount[Pawn] != 0) return false;
  if (pos.whiteMaterial < MatingMaterial && pos.blackMaterial < MatingMaterial) return true;
  if (pos.whiteMaterial == TwoKnightsMaterial && pos.whiteCount[Knight] == 2) return true;
  return pos.blackMaterial == TwoKnightsMaterial && pos.blackCount[Knight] == 2;
}

// Squares of one colour (a8, c8, ... b7, ...): a bishop stays on its colour for the whole game.
constexpr Bitboard LightSquares = 0xAA55AA55AA55AA55ULL;

// A dead position: no sequence of legal moves can mate. The game claims a draw only then; the search
// keeps its wider rule above, which merely scores such endings as level.
bool isMatePossibleForNobody(const Position& pos) {
  const int pawnsRooksQueens = pos.whiteCount[Pawn] + pos.blackCount[Pawn] + pos.whiteCount[Rook] +
                               pos.blackCount[Rook] + pos.whiteCount[Queen] + pos.blackCount[Queen];
  if (pawnsRooksQueens != 0) return false;
  const int knights = pos.whiteCount[Knight] + pos.blackCount[Knight];
  const Bitboard bishops = pos.manSets[WhiteBishops] | pos.manSets[BlackBishops];
  if (knights == 0) return (bishops & LightSquares) == 0 || (bishops & ~LightSquares) == 0;
  return knights == 1 && bishops == 0;
}

// Whether the current key occurs among the earlier positions since the last capture or pawn move,
// scanned from the oldest. The search's quick test: the key holds the placement only, and one earlier
// occurrence is enough.
bool keyRepeatsInWindow(const Position& pos) {
  const int last = pos.moveCount - 2;
  int first = pos.moveCount - pos.fiftyCount;
  if (first < 0) first = 0;  // a clock from a loaded position may predate the recorded history
  for (int i = first; i <= last; i++) {
    if (pos.keyHistory[i] == pos.hashKey) return true;
  }
  return false;
}

// The square a double step passed, as the game's draw rules count it: only when a pawn of side can take
// on it en passant without leaving its own king attacked; else NO_SQUARE. The square is tried on the
// current men, so it describes an earlier position only when that one had the same placement.
int enPassantRight(Position& pos, std::uint8_t side, int square) {
  if (square < 0 || rowOf(square) != (side ? WhiteCaptureRow : BlackCaptureRow)) return NO_SQUARE;
  const int victim = side ? square + 8 : square - 8;
  if (pos.board[square] != 0 || pos.board[victim] != (side ? -Pawn : Pawn)) return NO_SQUARE;
  // The squares from which a pawn of side attacks the square are those a pawn of the other side attacks from it.
  const Bitboard captors = (side ? pos.pawnAttacksBlack[square] : pos.pawnAttacksWhite[square]) &
                           pos.manSets[manSetIndex(Pawn, side)];
  for (Bitboard walk = inScanOrder(captors); walk;) {
    const ScoredMove capture{encodeMove(takeNextSquare(walk), square, Pawn, Pawn, false, true), 0};
    if (!moveLeavesKingAttacked(pos, RootPly, capture, side)) return square;
  }
  return NO_SQUARE;
}

// How often the current game position stood before since the last capture or pawn move, by the rules of
// chess: the same men on the same squares, the same side to move, the same castling rights and the same
// capture en passant. The position the window starts from (after the last such move, or the position set
// up) counts too.
int earlierGameOccurrences(Position& pos, std::uint8_t side) {
  int first = pos.moveCount - pos.fiftyCount;
  if (first < 0) first = 0;  // a clock from a loaded position may predate the recorded history
  const int epNow = enPassantRight(pos, side, epSquaresOf(pos, side ^ 1)[RootPly]);
  int found = 0;
  for (int i = first; i < pos.moveCount; i++) {
    const GameRecord& then = pos.gameRecords[i];
    if (then.key != pos.hashKey || then.mover != side || pos.castleHistory[i] != pos.castleLost[RootPly]) continue;
    if (enPassantRight(pos, side, side ? then.epSquareBlack : then.epSquareWhite) == epNow) found++;
  }
  return found;
}

}  // namespace

bool isDrawInTree(const Position& pos, std::uint8_t) {
  if (pos.fiftyCount >= FiftyMoveLimit) return true;
  if (isMaterialInsufficient(pos)) return true;
  return keyRepeatsInWindow(pos);
}

std::int32_t gameDrawState(Position& pos, std::uint8_t side) {
  if (pos.fiftyCount >= FiftyMoveLimit) return DrawByFiftyMoves;
  if (isMatePossibleForNobody(pos)) return DrawByMaterial;
  return earlierGameOccurrences(pos, side) >= 2 ? DrawByRepetition : NoDraw;
}
