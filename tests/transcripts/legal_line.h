// Whether a line of moves an engine wrote (coordinates, a promotion with or without its letter) can be played from a FEN.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "notation/movetext.h"

// Replayed on the shared position by the engine's own move reader, one move after another.
inline bool isLegalLine(const std::string& fen, const std::vector<std::string>& moves) {
  std::uint8_t side = White;
  const char* error = "";
  if (!loadFen(thePosition, fen.c_str(), side, &error)) return false;
  for (const std::string& text : moves) {
    ScoredMove parsed{0, 0};
    ScoredMove move{0, 0};
    if (!parseCoordinateMove(thePosition, text.c_str(), RootPly, side, parsed)) return false;
    if (findLegalMove(thePosition, RootPly, side, parsed.move, move) != MoveLookup::Legal) return false;
    makeGameMove(thePosition, move, side);
    side ^= 1;
  }
  return true;
}
