// tarzo-tool: dispatches developer subcommands (perft, eval, see, search, bench, epd, selfplay, datagen, tbverify, spsa) to their handlers.
#include "tool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "frontend/frontend.h"

namespace {

// A handler receives only the arguments after its name, so its argv[0] is the first real argument
// and not the program name.
struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);
};

// Names are matched exactly and the first match wins. UsageText is kept by hand and not built from
// this table, so a change here does not reach it.
constexpr Subcommand Subcommands[] = {
    {"perft", perftCommand}, {"eval", evalCommand}, {"see", seeCommand},
    {"search", searchCommand}, {"bench", benchCommand}, {"epd", epdCommand},
    {"selfplay", selfplayCommand}, {"datagen", datagenCommand}, {"tbverify", tbverifyCommand},
    {"spsa", spsaCommand},
};

constexpr const char* UsageText =
    "usage: tarzo-tool perft \"<FEN>\"|startpos <depth> [--divide] [--make-leaves] [--chess960]\n"
    "       tarzo-tool eval \"<FEN>\"|startpos [--net FILE]\n"
    "       tarzo-tool see \"<FEN>\"|startpos <move>\n"
    "       tarzo-tool search \"<FEN>\"|startpos <depth> [--search classic|modern]\n"
    "       tarzo-tool bench [--search classic|modern] [--eval tuned,network,... [--rounds R]]\n"
    "       tarzo-tool epd FILE --ms MILLISECONDS|--depth DEPTH|--list [--search classic|modern]\n"
    "                           [--eval tuned|network|classic]\n"
    "       tarzo-tool selfplay --games N --output FILE [--nodes N] [--seed N] [--openings FILE]\n"
    "                           [--search modern|classic] [--eval tuned|network|classic]\n"
    "       tarzo-tool tbverify --path FOLDERS [--positions N] [--depth D] [--seed S]\n"
    "                           [--fathom PROGRAM]\n"
    "       tarzo-tool spsa\n"
    "       tarzo-tool --help | --version\n";

}  // namespace

// On false the error is already printed, so a caller only has to return the bad-arguments status.
bool loadPositionArgument(const char* text, std::uint8_t& side) {
  const char* fen = std::strcmp(text, "startpos") == 0 ? StartFen : text;
  const char* error = "";
  if (loadFen(thePosition, fen, side, &error)) return true;
  char message[200];
  // snprintf cuts a message that would overrun the buffer and still ends it with a null.
  std::snprintf(message, sizeof message, "bad FEN: %s", error);
  usageError(message);
  return false;
}

// Leaves value untouched on failure, so a caller's default survives.
bool parseWholeNumber(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // end == text catches text with no digits, and the '\0' test catches a tail such as "12x". On
  // overflow strtol returns the limit of long, which fails the range test when low and high lie
  // strictly inside long's range.
  if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Returning the status lets a handler report and leave in one statement.
int usageError(const char* message) {
  std::fprintf(stderr, "tarzo-tool: %s\n%s", message, UsageText);
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) return usageError("missing subcommand");
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(UsageText, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("tarzo-tool %s\n", TarzoVersion);
    return 0;
  }
  for (const Subcommand& sub : Subcommands) {
    // For "tarzo-tool eval startpos" argc is 3, so the handler gets argc 1 and argv[0] "startpos".
    if (std::strcmp(argv[1], sub.name) == 0) return sub.run(argc - 2, argv + 2);
  }
  return usageError("unknown subcommand");
}
