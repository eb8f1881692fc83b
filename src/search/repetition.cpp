// Draws by rule: repetition, fifty moves and insufficient material, in the tree and in the game (which claims only dead positions).
#include "search/search.h"

namespace {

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

// How often the current key occurs among the earlier positions since the last capture or pawn move,
// counting from the oldest and stopping once enough matches are seen.
int repetitionsInWindow(const Position& pos, int enough) {
  const int last = pos.moveCount - 2;
  int first = pos.moveCount - pos.fiftyCount;
  if (first < 0) first = 0;  // a clock from a loaded position may predate the recorded history
  int found = 0;
  for (int i = first; i <= last; i++) {
    if (pos.keyHistory[i] == pos.hashKey && ++found >= enough) break;
  }
  return found;
}

}  // namespace

bool isDrawInTree(const Position& pos, std::uint8_t) {
  if (pos.fiftyCount >= FiftyMoveLimit) return true;
  if (isMaterialInsufficient(pos)) return true;
  return repetitionsInWindow(pos, 1) >= 1;
}

std::int32_t gameDrawState(const Position& pos, std::uint8_t) {
  if (pos.fiftyCount >= FiftyMoveLimit) return DrawByFiftyMoves;
  if (isMatePossibleForNobody(pos)) return DrawByMaterial;
  return repetitionsInWindow(pos, 2) >= 2 ? DrawByRepetition : NoDraw;
}
