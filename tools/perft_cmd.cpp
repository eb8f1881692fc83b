// tarzo-tool perft: leaf counts of the legal move tree.
#include "tool.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

// Counts the leaves of the legal move tree below one position, as a single total or split by root
// move, then prints the count with time and speed. Options are handled before the position is
// loaded, so the castling mode is already set when the FEN is read. Both ways of counting work on
// the one shared position and end in countLeafNodes; the split only plays the first ply itself.
constexpr int MaxPerftDepth = MAX_PLY - 1;  // every ply of the walk needs its own move list

// Root moves one by one, each with the leaves below it, in generation order.
std::uint64_t divide(Position& pos, int depth, std::uint8_t side, LeafCount how) {
  MoveList& root = pos.moveLists[RootPly];
  generateAllMoves(pos, RootPly, side, root);
  std::uint64_t total = 0;
  for (int i = 0; i < root.count; i++) {
    const ScoredMove entry = root.entries[i];
    makeMove(pos, RootPly, entry, side);
    // The generator also yields moves that leave the mover's own king in check, so legality is
    // tested after making the move. The unmake below must run for skipped moves too, or the next
    // root move would start from the wrong position.
    if (!inCheck(pos, side)) {
      const std::uint64_t nodes = countLeafNodes(pos, RootPly + 1, depth - 1, side ? 0 : 1, how);
      // Two squares of two characters each and the closing zero. The promotion piece isn't
      // written, so promotions between the same squares print the same text.
      char text[5] = {};
      writeSquareText(moveFrom(entry.move), text);
      writeSquareText(moveTo(entry.move), text + 2);
      std::printf("%s: %" PRIu64 "\n", text, nodes);
      total += nodes;
    }
    unmakeMove(pos, RootPly, entry.move, side);
  }
  return total;
}

}  // namespace

int perftCommand(int argc, char** argv) {
  // Position and depth, plus at most three options, each accepted once.
  if (argc < 2 || argc > 5) return usageError("perft needs a FEN (or startpos) and a depth");
  bool divideRoot = false;
  LeafCount how = LeafCount::Bulk;
  for (int i = 2; i < argc; i++) {
    if (std::strcmp(argv[i], "--divide") == 0 && !divideRoot) {
      divideRoot = true;
    } else if (std::strcmp(argv[i], "--chess960") == 0 && !chess960Chosen()) {
      chooseChess960(true);  // KQkq name the outermost rooks (X-FEN)
    } else if (std::strcmp(argv[i], "--make-leaves") == 0 && how == LeafCount::Bulk) {
      how = LeafCount::MakeEach;
    } else {
      return usageError("unknown or repeated perft option");
    }
  }
  int depth = 0;
  if (!parseWholeNumber(argv[1], 1, MaxPerftDepth, depth)) {
    static char message[64];
    std::snprintf(message, sizeof message, "perft depth must be a whole number from 1 to %d", MaxPerftDepth);
    return usageError(message);
  }
  std::uint8_t side = White;
  if (!loadPositionArgument(argv[0], side)) return 2;

  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t nodes =
      divideRoot ? divide(thePosition, depth, side, how) : countLeafNodes(thePosition, RootPly, depth, side, how);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  // Microseconds keep short runs measurable: 400 nodes in 2000 us give 200000 per second. A zero
  // reading falls back to the node count instead of dividing by zero.
  const std::uint64_t nps = micros > 0 ? nodes * 1000000 / static_cast<std::uint64_t>(micros) : nodes;
  std::printf("nodes %" PRIu64 " time %lld ms nps %" PRIu64 "\n", nodes, ms, nps);
  return 0;
}
