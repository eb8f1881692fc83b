// Root move stepping: the root list's cursor walks the ordered legal moves of the root.
#include "search/search.h"

bool nextRootMove(Position& pos, std::uint8_t) {
  MoveList& root = pos.moveLists[1];
  root.cursor += 1;
  return root.cursor < root.count;
}
