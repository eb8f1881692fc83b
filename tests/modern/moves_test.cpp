// Modern move generation and the threshold exchange test: published perft counts with every promotion, and exchanges won and lost.
#include <gtest/gtest.h>

#include "board/board.h"
#include "modern/moves.h"
#include "modern/table.h"

namespace {

constexpr int RootPly = 1;

std::uint8_t load(const char* fen) {
  std::uint8_t side = White;
  const char* error = "";
  EXPECT_TRUE(loadFen(thePosition, fen, side, &error)) << fen << ": " << error;
  return side;
}

struct PerftCase {
  const char* fen;
  int depth;
  std::uint64_t leaves;
};

// Public counts, underpromotions included: the start, "kiwipete", the rook endgame, the mirrored
// promotion position, the promotion-check position and the position where both sides promote at once.
const PerftCase PerftCases[] = {
    {StartFen, 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4, 182838},
};

TEST(ModernMoves, PerftWithEveryPromotionMatchesThePublishedCounts) {
  for (const PerftCase& c : PerftCases) {
    const std::uint8_t side = load(c.fen);
    EXPECT_EQ(countLeavesAllPromotions(thePosition, RootPly, c.depth, side), c.leaves) << c.fen;
  }
}

TEST(ModernMoves, EveryPushOrCapturePromotionComesInFourKindsAmongTheNoisyMoves) {
  const std::uint8_t side = load("1n5k/P7/8/8/8/8/8/7K w - - 0 1");
  MoveList list;
  list.count = 0;
  generateNoisyMoves(thePosition, RootPly, side, list);
  int pushes[King + 1] = {};
  int captures[King + 1] = {};
  for (int i = 0; i < list.count; ++i) {
    const Move move = list.entries[i].move;
    ASSERT_NE(movePromotion(move), NoKind);
    (moveCaptured(move) == Knight ? captures : pushes)[movePromotion(move)]++;
  }
  for (int kind = Knight; kind <= Queen; ++kind) {
    EXPECT_EQ(pushes[kind], 1) << kind;
    EXPECT_EQ(captures[kind], 1) << kind;
  }
  MoveList quiet;
  quiet.count = 0;
  generateQuietOnly(thePosition, RootPly, side, quiet);
  for (int i = 0; i < quiet.count; ++i) EXPECT_EQ(movePromotion(quiet.entries[i].move), NoKind);
}

TEST(ModernMoves, PackedTableMovesComeBackAsTheGeneratedWords) {
  const std::uint8_t side = load("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
  MoveList list;
  list.count = 0;
  generateAllMovesEveryPromotion(thePosition, RootPly, side, list);
  ASSERT_GT(list.count, 0);
  for (int i = 0; i < list.count; ++i) {
    const Move move = list.entries[i].move;
    EXPECT_EQ(unpackMove(thePosition, packMove(move)), move) << i;
  }
}

struct ExchangeCase {
  const char* fen;
  Move move;
  std::int32_t threshold;
  bool holds;
};

// Squares: a8 = 0 ... h1 = 63.
constexpr int sq(const char* name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

const ExchangeCase ExchangeCases[] = {
    // A pawn takes an undefended knight: wins the knight.
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", encodeMove(sq("e4"), sq("d5"), Pawn, Knight), PieceValue[Knight], true},
    // A queen takes a pawn defended by a pawn: loses the queen for a pawn.
    {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", encodeMove(sq("d1"), sq("d5"), Queen, Pawn), 0, false},
    {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", encodeMove(sq("d1"), sq("d5"), Queen, Pawn),
     PieceValue[Pawn] - PieceValue[Queen], true},
    // Rook takes a defended rook with a second rook behind it (x-ray): an even trade, no more.
    {"3rk3/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", encodeMove(sq("d2"), sq("d7"), Rook, Rook), 0, true},
    {"3rk3/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", encodeMove(sq("d2"), sq("d7"), Rook, Rook), 1, false},
    // A quiet knight move onto a square a pawn guards loses the knight.
    {"4k3/8/4p3/8/1N6/8/8/4K3 w - - 0 1", encodeMove(sq("b4"), sq("d5"), Knight), -PieceValue[Knight] + 1, false},
    // The king may not take a guarded man.
    {"4k3/8/8/8/8/2p5/3n4/4K3 w - - 0 1", encodeMove(sq("e1"), sq("d2"), King, Knight), 1, false},
};

TEST(ModernMoves, ExchangeThresholdsHoldOnlyWhereTheSwapOffReachesThem) {
  for (const ExchangeCase& c : ExchangeCases) {
    load(c.fen);
    EXPECT_EQ(exchangeAtLeast(thePosition, c.move, c.threshold), c.holds) << c.fen << " threshold " << c.threshold;
  }
}

}  // namespace
