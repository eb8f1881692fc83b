// Legal prefix of a line of moves: how far a remembered variation can really be played from a position.
#include "moves/moves.h"

#include <cstddef>

#include "makeunmake/makeunmake.h"

namespace {

bool isLegalHere(Position& pos, int ply, std::uint8_t side, Move move) {
  MoveList legal;
  legal.count = 0;
  generateCaptures(pos, ply, side, legal);
  generateQuietMoves(pos, ply, side, legal);
  filterLegalMoves(legal, pos, ply, side);
  for (int i = 0; i < legal.count; ++i) {
    if (legal.entries[i].move == move) return true;
  }
  return false;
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

template <typename T, std::size_t N>
void copyArray(T (&to)[N], const T (&from)[N]) {
  for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
}

void savePlyState(const Position& pos, PlyState& state) {
  copyArray(state.castleLost, pos.castleLost);
  copyArray(state.epSquareWhite, pos.epSquareWhite);
  copyArray(state.epSquareBlack, pos.epSquareBlack);
  copyArray(state.fiftySaved, pos.fiftySaved);
}

void restorePlyState(Position& pos, const PlyState& state) {
  copyArray(pos.castleLost, state.castleLost);
  copyArray(pos.epSquareWhite, state.epSquareWhite);
  copyArray(pos.epSquareBlack, state.epSquareBlack);
  copyArray(pos.fiftySaved, state.fiftySaved);
}

}  // namespace

int legalLineLength(Position& pos, int ply, std::uint8_t side, const ScoredMove* line, int count) {
  // A move made at ply p writes the state of ply p + 1, which must stay inside the per-ply arrays.
  const int room = MAX_PLY - ply;
  if (count > room) count = room;
  PlyState saved;
  savePlyState(pos, saved);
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
  restorePlyState(pos, saved);
  return made;
}
