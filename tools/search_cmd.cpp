// tarzo-tool search and bench: fixed-depth searches and the node-count signature.
#include "tool.h"

int searchCommand(int, char**) { return usageError("search not built yet"); }
int benchCommand(int, char**) { return usageError("bench not built yet"); }
