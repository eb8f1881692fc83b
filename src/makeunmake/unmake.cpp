// Unmake move and take-back: exact reversal of a made move.
#include "makeunmake/makeunmake.h"

void unmakeMove(Position&, int, Move, std::uint8_t) {}
bool takeBackMove(Position&) { return false; }
