// tarzo-tool eval and see: static evaluation (the classic one, or a net's) and exchange value of a position.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "modern/network.h"
#include "moves/moves.h"
#include "tool.h"

namespace {

// A net's evaluation of the loaded position (a trainer checks its export against its own float output).
int printNetworkEvaluation(const char* path, std::uint8_t side) {
  std::string error;
  if (!chooseNetworkFile(path, error)) {
    std::fprintf(stderr, "tarzo-tool: %s\n", error.c_str());
    return 2;
  }
  // The value counts from the mover's point of view, so the line below negates it when Black
  // moves: 35 with Black to move prints 35, then -35 for White.
  const std::int32_t value = evaluateNetworkFresh(*networkInUse(), thePosition, side);
  std::printf("network eval %d for the side to move, %d for White\n", static_cast<int>(value),
              static_cast<int>(side == White ? value : -value));
  return 0;
}

}  // namespace

int evalCommand(int argc, char** argv) {
  const char* net = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "--net") == 0) {
    net = argv[2];
    // The position stays in argv[0] and the option follows it; dropping the count to 1 lets the
    // check below accept both forms.
    argc = 1;
  }
  if (argc != 1) return usageError("eval takes one position, and --net FILE for a net's evaluation");
  std::uint8_t side = White;
  if (!loadPositionArgument(argv[0], side)) return 2;
  if (net != nullptr) return printNetworkEvaluation(net, side);
  std::printf("eval %d\n", static_cast<int>(evaluate(thePosition)));
  return 0;
}

int seeCommand(int argc, char** argv) {
  if (argc != 2) return usageError("see takes one position and one move");
  const char* moveText = argv[1];
  // Exactly four characters are required, so both squares are read inside the text; "e7e8q", with
  // five, is refused before any position is loaded.
  const int from = std::strlen(moveText) == 4 ? squareFromText(moveText) : NO_SQUARE;
  const int to = from == NO_SQUARE ? NO_SQUARE : squareFromText(moveText + 2);
  if (from == NO_SQUARE || to == NO_SQUARE || from == to) return usageError("move must look like e4d5");
  std::uint8_t side = White;
  if (!loadPositionArgument(argv[0], side)) return 2;
  const int code = thePosition.board[from];
  // Codes carry their side in the sign: positive where side is nonzero, negative where it is zero.
  // A code of 0 belongs to neither and is refused for both.
  if (side ? code <= 0 : code >= 0) return usageError("no man of the side to move on the move's first square");
  std::printf("see %d\n", static_cast<int>(staticExchange(thePosition, from, to, side)));
  return 0;
}
