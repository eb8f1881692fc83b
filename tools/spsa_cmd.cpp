// tarzo-tool spsa: the modern search's tunable parameters as OpenBench's SPSA input, one a line.
#include <cstdio>

#include "modern/searchparams.h"
#include "tool.h"

// "NAME, int, DEFAULT, MIN, MAX, C_END, R_END", the form OpenBench's tuner reads and tools/tune/spsa.py too.
int spsaCommand(int argc, char**) {
  if (argc != 0) return usageError("spsa takes no arguments");
  for (const SearchParamRow& row : SearchParamRows) {
    std::printf("%s, int, %d, %d, %d, %g, %g\n", row.name, row.defaultValue, row.minimum, row.maximum, row.step,
                SpsaRateEnd);
  }
  return 0;
}
