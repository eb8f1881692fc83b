// tarzo-tool: dispatches developer subcommands (perft, eval, see, search, bench) to their handlers.
#include <cstdio>
#include <cstring>

#include "tool.h"

namespace {

struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);
};

constexpr Subcommand Subcommands[] = {
    {"perft", perftCommand}, {"eval", evalCommand}, {"see", seeCommand},
    {"search", searchCommand}, {"bench", benchCommand},
};

constexpr const char* UsageText =
    "usage: tarzo-tool perft \"<FEN>\"|startpos <depth> [--divide]\n"
    "       tarzo-tool eval \"<FEN>\"|startpos\n"
    "       tarzo-tool see \"<FEN>\"|startpos <move>\n"
    "       tarzo-tool search \"<FEN>\"|startpos <depth>\n"
    "       tarzo-tool bench\n";

}  // namespace

int usageError(const char* message) {
  std::fprintf(stderr, "tarzo-tool: %s\n%s", message, UsageText);
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) return usageError("missing subcommand");
  for (const Subcommand& sub : Subcommands) {
    if (std::strcmp(argv[1], sub.name) == 0) return sub.run(argc - 2, argv + 2);
  }
  return usageError("unknown subcommand");
}
