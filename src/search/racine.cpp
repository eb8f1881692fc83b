// Root search and thinking output.
#include "search/search.h"

std::int32_t searchRoot(Position&, int, std::uint8_t, std::int32_t alpha, std::int32_t) { return alpha; }
void printThinking(Position&, int) {}
