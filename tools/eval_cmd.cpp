// tarzo-tool eval and see: static evaluation and exchange value of a position.
#include "tool.h"

int evalCommand(int, char**) { return usageError("eval not built yet"); }
int seeCommand(int, char**) { return usageError("see not built yet"); }
