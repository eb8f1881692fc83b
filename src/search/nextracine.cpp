// Root move stepping.
#include "search/search.h"

bool nextRootMove(Position&, std::uint8_t) { return false; }
