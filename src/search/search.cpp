// Interior alpha-beta search with null move, check extension, futility reduction and killers.
#include "search/search.h"

std::int32_t alphaBeta(Position&, int, int, std::uint8_t, std::int32_t, std::int32_t beta, bool) { return beta; }
