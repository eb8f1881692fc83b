// Tests of the legal filter (pins, evasions, king captures of defended men, order and scores kept) and of the move look-up.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "makeunmake/makeunmake.h"
#include "moves/moves_fixture.h"

namespace {

using moves_test::listText;
using moves_test::setFen;
using Texts = std::vector<std::string>;

// The tests share the global thePosition, so each one leaves it at the initial position; otherwise
// a later test could start from the last diagram loaded here.
class LegalFilterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

TEST_F(LegalFilterTest, StartPositionKeepsAllTwentyInOrder) {
  resetPosition(thePosition);
  setupPosition(thePosition);
  MoveList& list = thePosition.moveLists[RootPly];
  generateAllMoves(thePosition, RootPly, White, list);
  const Texts before = listText(list);
  filterLegalMoves(list, thePosition, RootPly, White);
  EXPECT_EQ(listText(list), before);
  // After filtering, the cursor equals the number of moves kept, 20 here: sixteen pawn moves and
  // four knight moves.
  EXPECT_EQ(list.cursor, 20);
}

TEST_F(LegalFilterTest, PinnedKnightLosesItsMovesOthersKeepTheirOrder) {
  const std::uint8_t side = setFen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  MoveList& list = thePosition.moveLists[RootPly];
  generateAllMoves(thePosition, RootPly, side, list);
  Texts expected;
  // The knight on e2 shields the king from the rook on e7 and cannot move along the file, so each
  // of its moves is illegal. The expected list is thus the generated one without knight moves, in
  // the same order.
  for (int i = 0; i < list.count; i++) {
    list.entries[i].score = 10 * i;  // scores must travel with their moves
    if (movePiece(list.entries[i].move) != Knight) expected.push_back(moves_test::moveText(list.entries[i].move));
  }
  ASSERT_GT(list.count, static_cast<int>(expected.size()));
  filterLegalMoves(list, thePosition, RootPly, side);
  EXPECT_EQ(listText(list), expected);
  EXPECT_EQ(expected, (Texts{"e1f1", "e1d1", "e1f2", "e1d2"}));
  for (int i = 0; i < list.count; i++) EXPECT_EQ(list.entries[i].score % 10, 0);
  // The scores run from 0 to 90 over ten generated moves. Index 7 moves up to index 1 and has to
  // bring its 70 along; a filter that compacted the moves but not the scores would leave 10 there.
  EXPECT_EQ(list.entries[1].score, 10 * 7);  // e1d1 follows the six knight moves and e1f1
}

struct FilterCase {
  const char* what;
  const char* fen;
  Texts legal;
};

TEST_F(LegalFilterTest, OnlyMovesThatLeaveTheKingSafeRemain) {
  // In the en passant case White's king on a5 and Black's rook on h5 share a rank with both pawns.
  // e5xd6 lifts two men off that rank at once and opens it, so a pin test that looks for a single
  // blocker would miss it; e5e6 stays legal because the pawn on d5 still blocks.
  const FilterCase cases[] = {
      {"check along the first rank: only the step off it", "4k3/8/8/8/8/8/3PP3/r3K3 w - - 0 1", {"e1f2"}},
      {"defended queen may not be taken by the king", "3rk3/8/8/8/8/8/3q4/4K3 w - - 0 1", {"e1f1"}},
      {"undefended queen may", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", {"e1d2", "e1f1"}},
      {"back-rank mate", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", {}},
      {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}},
      {"en passant that exposes the king", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 2", {"e5e6", "a5b4", "a5a4", "a5b5", "a5b6", "a5a6"}},
  };
  for (const FilterCase& c : cases) {
    const std::uint8_t side = setFen(c.fen);
    MoveList& list = thePosition.moveLists[RootPly];
    generateAllMoves(thePosition, RootPly, side, list);
    filterLegalMoves(list, thePosition, RootPly, side);
    std::vector<std::string> got = listText(list);
    EXPECT_EQ(got, c.legal) << c.what;
  }
}

TEST_F(LegalFilterTest, PositionIsUnchangedAndAnEmptyListUntouched) {
  const std::uint8_t side = setFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const std::uint64_t key = thePosition.hashKey;
  const int moveCount = thePosition.moveCount;
  MoveList& list = thePosition.moveLists[RootPly];
  generateAllMoves(thePosition, RootPly, side, list);
  filterLegalMoves(list, thePosition, RootPly, side);
  EXPECT_EQ(list.count, 48);
  EXPECT_EQ(thePosition.hashKey, key);
  EXPECT_EQ(thePosition.moveCount, moveCount);
  const char* why = nullptr;
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;

  list.count = 0;
  // -1 is a mark the filter would replace if it set the cursor to the count, as it does for a list
  // with moves; its survival shows that an empty list comes back without a write.
  list.cursor = -1;
  filterLegalMoves(list, thePosition, RootPly, side);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.cursor, -1);
}

// Reads just two characters and numbers squares from a8 = 0 along the ranks to h1 = 63: e2 gives 4
// + 8 * 6 = 52. A caller can therefore pass squares + 2 to read the destination in "e2e4". The
// text is not validated.
int squareOf(const char* name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

// A move given by its squares and the promotion kind asked for, and what the look-up answers for it.
struct LookupCase {
  const char* what;
  const char* fen;
  const char* squares;
  int promotionAsked;
  MoveLookup answer;
  int promotionFound;  // of the move found
  int captured;
};

TEST_F(LegalFilterTest, LookUpFindsTheLegalMoveWithTheSquaresAndTheKindAsked) {
  constexpr const char* Promotion = "3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1";
  const LookupCase cases[] = {
      {"quiet move", StartFen, "g1f3", NoKind, MoveLookup::Legal, NoKind, NoKind},
      {"a square no man reaches", StartFen, "e2e5", NoKind, MoveLookup::NoSuchMove, NoKind, NoKind},
      {"promotion without a kind", Promotion, "e7e8", NoKind, MoveLookup::Legal, Queen, NoKind},
      {"promotion to a queen", Promotion, "e7e8", Queen, MoveLookup::Legal, Queen, NoKind},
      {"promotion to a rook", Promotion, "e7e8", Rook, MoveLookup::Legal, Rook, NoKind},
      {"promotion to a bishop", Promotion, "e7e8", Bishop, MoveLookup::Legal, Bishop, NoKind},
      {"promotion to a knight with a capture", Promotion, "e7d8", Knight, MoveLookup::Legal, Knight, Rook},
      {"promotion to a king", Promotion, "e7e8", King, MoveLookup::NoSuchMove, NoKind, NoKind},
      {"promotion to a pawn", Promotion, "e7e8", Pawn, MoveLookup::NoSuchMove, NoKind, NoKind},
      {"a kind for a move that does not promote", Promotion, "e1d1", Knight, MoveLookup::NoSuchMove, NoKind, NoKind},
      {"Black promotes to a knight", "4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1", Knight, MoveLookup::Legal, Knight,
       NoKind},
      {"pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", NoKind, MoveLookup::LeavesKingAttacked, NoKind,
       NoKind},
  };
  for (const LookupCase& c : cases) {
    const std::uint8_t side = setFen(c.fen);
    const std::uint64_t key = thePosition.hashKey;
    // Just the squares and the kind asked are filled in. The man moved and the capture stay zero,
    // so the look-up has to match without them and hand back the full generated move, as the rook
    // captured on d8 shows.
    const Move wanted = encodeMove(squareOf(c.squares), squareOf(c.squares + 2), 0, 0, false, false, c.promotionAsked);
    // Recognisable values: the move must survive a failed look-up, while a successful one must
    // replace both, the score with 0.
    ScoredMove found{0xDEADBEEF, 77};
    EXPECT_EQ(findLegalMove(thePosition, RootPly, side, wanted, found), c.answer) << c.what;
    EXPECT_EQ(thePosition.hashKey, key) << c.what;
    if (c.answer != MoveLookup::Legal) {
      EXPECT_EQ(found.move, 0xDEADBEEFu) << c.what;
      continue;
    }
    EXPECT_EQ(moves_test::moveText(found.move), c.squares) << c.what;
    EXPECT_EQ(movePromotion(found.move), c.promotionFound) << c.what;
    EXPECT_EQ(moveCaptured(found.move), c.captured) << c.what;
    EXPECT_EQ(found.score, 0) << c.what;
  }

  // Taking a king is never made: White is in check, and the move is asked for Black, as after "black".
  setFen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  ScoredMove found{};
  // The rook does reach e1, so the refusal rests on the man standing there. The side argument
  // decides whose move is looked up, not the side the FEN names.
  EXPECT_EQ(findLegalMove(thePosition, RootPly, Black, encodeMove(squareOf("e2"), squareOf("e1"), 0), found),
            MoveLookup::NoSuchMove);
}

}  // namespace
