// Static evaluation of the position from White's point of view.
#include "eval/eval.h"

#include "search/search.h"

std::int32_t evaluate(const Position&) { nodeCount += 1; return 0; }
