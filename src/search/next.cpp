// Staged move picker and killer moves.
#include "search/search.h"

std::int32_t pickPhase[PLY_SLOTS];

bool nextMove(Position&, int, std::uint8_t) { return false; }
void recordKiller(Position&, Move, int) {}
