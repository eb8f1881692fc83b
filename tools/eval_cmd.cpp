// tarzo-tool eval and see: static evaluation and exchange value of a position.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "moves/moves.h"
#include "tool.h"

int evalCommand(int argc, char** argv) {
  if (argc != 1) return usageError("eval takes one position");
  std::uint8_t side = White;
  // The position goes into the global thePosition, which evaluate then reads, so a failed load has
  // to end the command here.
  if (!loadPositionArgument(argv[0], side)) return 2;
  std::printf("eval %d\n", static_cast<int>(evaluate(thePosition)));
  return 0;
}

int seeCommand(int argc, char** argv) {
  if (argc != 2) return usageError("see takes one position and one move");
  const char* moveText = argv[1];
  // Only four characters pass, so "e7e8q" is refused and the read at moveText + 2 stays inside the
  // text; "e4d5" splits into "e4" and "d5".
  const int from = std::strlen(moveText) == 4 ? squareFromText(moveText) : NO_SQUARE;
  const int to = from == NO_SQUARE ? NO_SQUARE : squareFromText(moveText + 2);
  if (from == NO_SQUARE || to == NO_SQUARE || from == to) return usageError("move must look like e4d5");
  std::uint8_t side = White;
  if (!loadPositionArgument(argv[0], side)) return 2;
  const int code = thePosition.board[from];
  // A nonzero side needs a positive code and side 0 a negative one; code 0 is refused for both.
  if (side ? code <= 0 : code >= 0) return usageError("no man of the side to move on the move's first square");
  std::printf("see %d\n", static_cast<int>(staticExchange(thePosition, from, to, side)));
  return 0;
}
