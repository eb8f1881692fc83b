// Legal prefix of a line of moves: how far a remembered variation can really be played from a position.
#include "makeunmake/makeunmake.h"

#include <algorithm>
#include <iterator>

#include "moves/moves.h"

namespace {

// The remembered move itself, not only one with its squares, must be legal here.
bool isLegalHere(Position& pos, int ply, std::uint8_t side, Move move) {
  ScoredMove found;
  return findLegalMove(pos, ply, side, move, found) == MoveLookup::Legal && found.move == move;
}

// The per-ply state that making a move writes. The search reads some of it from earlier lines (a
// null move keeps the castling rights the last move at its ply left), so a walk between searches or
// between root moves must leave it exactly as the search left it.
struct PlyState {
  std::uint8_t castleLost[PLY_SLOTS];
  std::int32_t epSquareWhite[PLY_SLOTS];
  std::int32_t epSquareBlack[PLY_SLOTS];
  std::int32_t fiftySaved[PLY_SLOTS];
};

// Either way between the position and a saved copy: both name the arrays alike.
template <typename From, typename To>
void copyPlyState(const From& from, To& to) {
  std::copy(std::begin(from.castleLost), std::end(from.castleLost), to.castleLost);
  std::copy(std::begin(from.epSquareWhite), std::end(from.epSquareWhite), to.epSquareWhite);
  std::copy(std::begin(from.epSquareBlack), std::end(from.epSquareBlack), to.epSquareBlack);
  std::copy(std::begin(from.fiftySaved), std::end(from.fiftySaved), to.fiftySaved);
}

}  // namespace

int legalLineLength(Position& pos, int ply, std::uint8_t side, const ScoredMove* line, int count) {
  // A move made at ply p writes the state of ply p + 1, which must stay inside the per-ply arrays.
  const int room = MAX_PLY - ply;
  if (count > room) count = room;
  PlyState saved;
  copyPlyState(pos, saved);
  // History entries above the game hold the search's current line: keep them too.
  const int base = pos.moveCount;
  ScoredMove moves[PLY_SLOTS];
  std::uint64_t keys[PLY_SLOTS];
  std::int32_t castles[PLY_SLOTS];
  for (int i = 0; i < count; ++i) {
    moves[i] = pos.moveHistory[base + i];
    keys[i] = pos.keyHistory[base + i];
    castles[i] = pos.castleHistory[base + i];
  }
  int made = 0;
  std::uint8_t mover = side;
  while (made < count && isLegalHere(pos, ply + made, mover, line[made].move)) {
    makeMove(pos, ply + made, line[made], mover);
    ++made;
    mover ^= 1;
  }
  for (int i = made - 1; i >= 0; --i) {
    mover ^= 1;
    unmakeMove(pos, ply + i, line[i].move, mover);
  }
  for (int i = 0; i < count; ++i) {
    pos.moveHistory[base + i] = moves[i];
    pos.keyHistory[base + i] = keys[i];
    pos.castleHistory[base + i] = castles[i];
  }
  copyPlyState(saved, pos);
  return made;
}
