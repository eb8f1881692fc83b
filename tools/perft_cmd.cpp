// tarzo-tool perft: leaf counts of the legal move tree.
#include "tool.h"

int perftCommand(int, char**) { return usageError("perft not built yet"); }
