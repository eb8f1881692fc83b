// Tests of make and unmake: the effects of each kind of move, exact reversal over whole move trees, and take-back.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "makeunmake/makeunmake.h"
#include "moves/moves_fixture.h"

namespace {

using moves_test::setFen;

// The fields make and unmake must restore; histories are kept for the first entries only (test lines are short).
constexpr int KeptHistory = 8;
// The entries kept per ply (castleLost, epSquareWhite, epSquareBlack, fiftySaved) are not part of
// this, so a test that depends on them has to compare them itself, as GameState does further down.
// A field added here must also be filled in takeSnapshot, or it compares as zero against zero.
struct Snapshot {
  std::int8_t board[64];
  Bitboard occupied, occupiedR90, occupiedA1H8, occupiedA8H1, whitePieces, blackPieces, emptySquares;
  Bitboard manSets[12];
  // Indexed by kind, with two totals: entry 0 goes up when a pawn promotes, while entry 6 stays
  // the same then and drops by one at a capture. The king is not in entry 6, which reads 0 for a
  // lone king.
  std::int8_t whiteCount[7], blackCount[7];
  std::int32_t whiteKingSquare, blackKingSquare, whiteMaterial, blackMaterial;
  std::uint64_t hashKey;
  std::int32_t fiftyCount, moveCount;
  ScoredMove moveHistory[KeptHistory];
  std::int32_t castleHistory[KeptHistory];
  std::uint64_t keyHistory[KeptHistory];
};

Snapshot takeSnapshot(const Position& pos) {
  Snapshot s;
  std::memset(&s, 0, sizeof s);  // padding too, so that whole snapshots compare with memcmp
  std::memcpy(s.board, pos.board, sizeof s.board);
  s.occupied = pos.occupied;
  s.occupiedR90 = pos.occupiedR90;
  s.occupiedA1H8 = pos.occupiedA1H8;
  s.occupiedA8H1 = pos.occupiedA8H1;
  s.whitePieces = pos.whitePieces;
  s.blackPieces = pos.blackPieces;
  s.emptySquares = pos.emptySquares;
  std::memcpy(s.manSets, pos.manSets, sizeof s.manSets);
  std::memcpy(s.whiteCount, pos.whiteCount, sizeof s.whiteCount);
  std::memcpy(s.blackCount, pos.blackCount, sizeof s.blackCount);
  s.whiteKingSquare = pos.whiteKingSquare;
  s.blackKingSquare = pos.blackKingSquare;
  s.whiteMaterial = pos.whiteMaterial;
  s.blackMaterial = pos.blackMaterial;
  s.hashKey = pos.hashKey;
  s.fiftyCount = pos.fiftyCount;
  s.moveCount = pos.moveCount;
  // Entries from moveCount on stay zero, so whatever a taken-back move leaves in the histories is
  // not seen here. In longer games the entries from index 8 on are not compared either.
  for (int i = 0; i < pos.moveCount && i < KeptHistory; i++) {
    s.moveHistory[i] = pos.moveHistory[i];
    s.castleHistory[i] = pos.castleHistory[i];
    s.keyHistory[i] = pos.keyHistory[i];
  }
  return s;
}

// The comparison covers every byte but tells only equal or different, not which field changed.
bool sameSnapshot(const Snapshot& a, const Snapshot& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The tests work on the global thePosition. TearDown brings it back by reset and then setup, so a
// test may leave moves made when it ends.
class MakeUnmakeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }

  // Makes the generated move with this text at ply 1; the test fails if it is not generated.
  static ScoredMove play(const std::string& text, std::uint8_t side, int ply = RootPly) {
    // The list belongs to the position and to this ply. Moves made one after another need rising
    // plies: make at ply p carries the castling state of entry p into entry p + 1, so a reply to a
    // move at ply 1 is played at ply 2.
    MoveList& list = thePosition.moveLists[ply];
    generateAllMoves(thePosition, ply, side, list);
    const Move* m = moves_test::findMove(list, text);
    EXPECT_NE(m, nullptr) << text;
    // A missing move gives an entry of zero that is not made, and the test runs on after the
    // recorded failure. EXPECT is used because the ASSERT macros can't stand in a function that
    // returns a value.
    const ScoredMove entry{m ? *m : 0, 0};
    if (m) makeMove(thePosition, ply, entry, side);
    return entry;
  }

  static void expectConsistent(const char* context) {
    // The check names the broken rule through this pointer, and the text is read only when the
    // check fails.
    const char* why = nullptr;
    EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << context << ": " << why;
  }
};

TEST_F(MakeUnmakeTest, DoubleStepRecordsTheSquarePassedAndResetsTheClock) {
  setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7 1");
  // Set by hand after the FEN, which grants all rights, so that the test can see the value being
  // carried from entry 1 to entry 2 and into the history by a move that touches no right itself.
  thePosition.castleLost[1] = BlackLongLost;
  play("e2e4", White);
  // Squares count from a8 = 0 along the ranks to h1 = 63, so e3 is 5 * 8 + 4 = 44, the square
  // between e2 and e4. The move is made at ply 1 and its result stands in entry 2.
  EXPECT_EQ(thePosition.epSquareWhite[2], 44);
  EXPECT_EQ(thePosition.fiftyCount, 0);
  // The old clock is kept under the ply the move was made from, because a pawn move sets the clock
  // to 0 and the 7 can't be worked out again.
  EXPECT_EQ(thePosition.fiftySaved[1], 7);
  EXPECT_EQ(thePosition.moveCount, 1);
  EXPECT_EQ(thePosition.keyHistory[0], thePosition.hashKey);
  EXPECT_EQ(thePosition.castleLost[2], BlackLongLost);
  EXPECT_EQ(thePosition.castleHistory[0], BlackLongLost);
  expectConsistent("e2e4");

  // A quiet knight move only adds one to the clock; a single step records no square.
  play("g8f6", Black, 2);
  EXPECT_EQ(thePosition.fiftyCount, 1);
  EXPECT_EQ(thePosition.epSquareBlack[3], NO_SQUARE);
  play("e4e5", White, 3);
  EXPECT_EQ(thePosition.fiftyCount, 0);
  EXPECT_EQ(thePosition.epSquareWhite[4], NO_SQUARE);
}

TEST_F(MakeUnmakeTest, CastlingMovesTheRookAndLosesBothRights) {
  setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const int material = thePosition.whiteMaterial;
  play("e1g1", White);
  // 63 is h1, 61 is f1 and 62 is g1. White men are positive on the board and Black men negative,
  // as with the -Rook on d8 (3) below.
  EXPECT_EQ(thePosition.board[63], 0);
  EXPECT_EQ(thePosition.board[61], Rook);
  EXPECT_EQ(thePosition.board[62], King);
  EXPECT_EQ(thePosition.whiteKingSquare, 62);
  EXPECT_EQ(thePosition.castleLost[2], WhiteShortLost | WhiteLongLost);
  EXPECT_EQ(thePosition.whiteMaterial, material);
  expectConsistent("e1g1");
  play("e8c8", Black, 2);
  EXPECT_EQ(thePosition.board[0], 0);
  EXPECT_EQ(thePosition.board[3], -Rook);
  // 15 is all four flags: the two White ones carried over from ply 2 plus the two Black ones added
  // by this castling.
  EXPECT_EQ(thePosition.castleLost[3], 15);
  expectConsistent("e8c8");
}

// Chess960 castling, named king takes own rook: king and rook land on g and f (c and d) from wherever
// they stood, the king staying put or the two changing places included; take-back restores it all.
TEST_F(MakeUnmakeTest, Chess960CastlingMovesBothMenToTheirSquaresAndIsTakenBack) {
  struct Case {
    const char* fen;
    const char* move;
    const char* after;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},        // the king stays
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},       // the two change places
      {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},        // long, from the corner
      {"4k3/8/8/8/8/8/8/2R1K3 w C - 0 1", "e1c1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},      // the rook on the king's square
      {"1k4r1/8/8/8/8/8/8/4K3 b g - 0 1", "b8g8", "5rk1/8/8/8/8/8/8/4K3 w - - 1 2"},      // Black, across the rank
      {"rk5r/8/8/8/8/8/8/RK2R3 w EAha - 0 1", "b1e1", "rk5r/8/8/8/8/8/8/R4RK1 b ha - 1 1"},  // Black keeps both
  };
  for (const Case& c : cases) {
    const std::uint8_t side = setFen(c.fen);
    const std::uint64_t keyBefore = thePosition.hashKey;
    // A list of the test's own, not the one inside the position: found points into it and must
    // outlast the setFen calls below, since the same move is made a second time.
    MoveList list;
    generateAllMoves(thePosition, RootPly, side, list);
    const ScoredMove* found = nullptr;
    for (int i = 0; i < list.count; ++i) {
      if (moves_test::moveText(list.entries[i].move) == c.move) found = &list.entries[i];
    }
    ASSERT_NE(found, nullptr) << c.fen << ": " << c.move << " not generated";
    EXPECT_TRUE(moveIsCastle(found->move)) << c.move;
    makeGameMove(thePosition, *found, side);
    EXPECT_EQ(fenOf(thePosition, side ^ 1), c.after) << c.fen << " " << c.move;
    expectConsistent(c.move);
    // The key was updated move by move, while setFen builds the one for the expected position
    // afresh. Both must agree, or the same position reached by two ways would have two keys.
    const std::uint64_t keyAfter = thePosition.hashKey;
    setFen(c.after);
    EXPECT_EQ(keyAfter, thePosition.hashKey) << c.move << ": the key of the position reached";
    // The key comparison has replaced the position, so the start is set up and the move made again
    // before the take-back.
    setFen(c.fen);
    makeGameMove(thePosition, *found, side);
    // 7 is neither side, so the check below passes only if takeBackMove writes the mover.
    std::uint8_t mover = 7;
    ASSERT_TRUE(takeBackMove(thePosition, mover));
    EXPECT_EQ(mover, side);
    EXPECT_EQ(fenOf(thePosition, side), c.fen) << c.move << " taken back";
    EXPECT_EQ(thePosition.hashKey, keyBefore) << c.move;
    expectConsistent(c.move);
  }
}

TEST_F(MakeUnmakeTest, RookMovesAndCapturesOnCornersLoseOneRight) {
  setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  play("h1h5", White);
  EXPECT_EQ(thePosition.castleLost[2], WhiteShortLost);
  // Back to the start for the second half. The next make at ply 1 writes entry 2 anew from entry
  // 1, which is why WhiteShortLost from h1h5 is absent from the flags expected after a1a8.
  unmakeMove(thePosition, RootPly, thePosition.moveHistory[0].move, White);
  play("a1a8", White);  // takes the Black rook on its corner
  // One move costs two rights: White's rook leaves a1, and Black's rook is taken on a8.
  EXPECT_EQ(thePosition.castleLost[2], WhiteLongLost | BlackLongLost);
  EXPECT_EQ(thePosition.blackCount[Rook], 1);
  // Only the h8 rook still counts; the king adds nothing to the material.
  EXPECT_EQ(thePosition.blackMaterial, 500);
  EXPECT_EQ(thePosition.fiftyCount, 0);
  expectConsistent("a1xa8");
}

TEST_F(MakeUnmakeTest, EnPassantRemovesThePawnBehindTheTarget) {
  setFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 1");
  const Snapshot before = takeSnapshot(thePosition);
  const ScoredMove m = play("e5d6", White);
  // The pawn taken stood on d5 (27), not on the target d6 (19), so make has to clear a square that
  // is neither the from nor the to square of the move.
  EXPECT_EQ(thePosition.board[27], 0);
  EXPECT_EQ(thePosition.board[19], Pawn);
  EXPECT_EQ(thePosition.manSets[BlackPawns], Bitboard{0});
  // Bit 4 is e8: the king is the last Black man.
  EXPECT_EQ(thePosition.blackPieces, Bitboard{1} << 4);
  EXPECT_NE(thePosition.occupied & (Bitboard{1} << 19), Bitboard{0});
  EXPECT_EQ(thePosition.occupied & (Bitboard{1} << 27), Bitboard{0});
  EXPECT_EQ(thePosition.blackCount[Pawn], 0);
  EXPECT_EQ(thePosition.blackCount[6], 0);
  EXPECT_EQ(thePosition.blackMaterial, 0);
  expectConsistent("e5xd6");
  unmakeMove(thePosition, RootPly, m.move, White);
  EXPECT_EQ(thePosition.board[27], -Pawn);
  EXPECT_EQ(thePosition.board[19], 0);
  EXPECT_TRUE(sameSnapshot(before, takeSnapshot(thePosition)));
}

TEST_F(MakeUnmakeTest, PromotionToEachPieceChangesCountsAndKeyLikeASetup) {
  // The generators promote to queens; the other kinds come from an opponent's move word.
  struct PromotionCase {
    const char* fen;
    const char* move;
    std::uint8_t side;
    int captured;
  };
  const PromotionCase cases[] = {
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8", White, Rook},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", White, NoKind},
      {"4k3/8/8/8/8/8/5p2/2K3N1 b - - 0 1", "f2g1", Black, Knight},
      {"4k3/8/8/8/8/8/5p2/2K3N1 b - - 0 1", "f2f1", Black, NoKind},
  };
  for (const PromotionCase& c : cases) {
    // Walks the kinds by number, so the kinds that can be promoted to must stay consecutive from
    // Knight to Queen.
    for (int kind = Knight; kind <= Queen; ++kind) {
      const std::string context = std::string(c.move) + " to kind " + std::to_string(kind);
      setFen(c.fen);
      const Snapshot before = takeSnapshot(thePosition);
      // These point into the live position and show the new counts after make, whereas the numbers
      // below are copies from before it.
      const std::int8_t* ours = c.side ? thePosition.whiteCount : thePosition.blackCount;
      const std::int8_t* theirs = c.side ? thePosition.blackCount : thePosition.whiteCount;
      const int ourPieces = ours[0], ourMen = ours[6], theirMen = theirs[6];
      const int ourMaterial = c.side ? thePosition.whiteMaterial : thePosition.blackMaterial;
      MoveList& list = thePosition.moveLists[RootPly];
      generateAllMoves(thePosition, RootPly, c.side, list);
      const Move* generated = moves_test::findMove(list, c.move);
      ASSERT_NE(generated, nullptr) << context;
      EXPECT_EQ(movePromotion(*generated), Queen);
      // Only queen promotions are generated, so the generated move is taken as the pattern and its
      // promotion kind replaced. For a capture such as a7b8 the captured rook has to survive this,
      // which the count of the other side's men checks.
      const ScoredMove m{withPromotion(*generated, kind), 0};
      makeMove(thePosition, RootPly, m, c.side);
      const int to = moveTo(m.move);
      EXPECT_EQ(thePosition.board[to], c.side ? kind : -kind) << context;
      // In each FEN the moving side has just a king and one pawn, so afterwards it has no pawn and
      // exactly one man of the new kind.
      EXPECT_EQ(ours[Pawn], 0) << context;
      EXPECT_EQ(ours[kind], 1) << context;
      EXPECT_EQ(ours[0], ourPieces + 1) << context;
      EXPECT_EQ(ours[6], ourMen) << context;
      EXPECT_EQ(theirs[6], theirMen - (c.captured != NoKind ? 1 : 0)) << context;
      // The pawn's value goes and the new piece's value comes. A captured man changes the other
      // side's sum, not this one.
      EXPECT_EQ(c.side ? thePosition.whiteMaterial : thePosition.blackMaterial,
                ourMaterial - PieceValue[Pawn] + PieceValue[kind])
          << context;
      expectConsistent(context.c_str());  // the check recomputes the key and the sets from the board
      unmakeMove(thePosition, RootPly, m.move, c.side);
      EXPECT_TRUE(sameSnapshot(before, takeSnapshot(thePosition))) << context;
    }
  }
}

TEST_F(MakeUnmakeTest, UnmakeReturnsTheRookOfAKingStepMadeWithoutTheCastleFlag) {
  // The coordinate parser and book creation can hand over e1g1 without the flag; make castles on the
  // squares alone, so unmake must put the rook back on the same grounds.
  struct StepCase {
    int from, to;
    std::uint8_t side;
  };
  // 60 is e1 and 4 is e8; two squares to the right is the short side, two to the left the long
  // side.
  const StepCase steps[] = {{60, 62, White}, {60, 58, White}, {4, 6, Black}, {4, 2, Black}};
  for (const StepCase& c : steps) {
    setFen(c.side ? "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1" : "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    const Snapshot before = takeSnapshot(thePosition);
    const ScoredMove flagless{encodeMove(c.from, c.to, King), 0};
    makeMove(thePosition, RootPly, flagless, c.side);
    expectConsistent("flagless king step");
    // The rook must land on the square the king passed over: for 60 to 62 that is 61 (f1), for 60
    // to 58 it is 59 (d1).
    EXPECT_EQ(thePosition.board[c.to > c.from ? c.from + 1 : c.from - 1], c.side ? Rook : -Rook);
    unmakeMove(thePosition, RootPly, flagless.move, c.side);
    expectConsistent("flagless king step undone");
    EXPECT_TRUE(sameSnapshot(before, takeSnapshot(thePosition))) << c.from << "-" << c.to;
  }
}

// Every pseudo-legal move of the position is made and unmade; legal ones are followed depth more plies.
void checkRoundTrips(int ply, std::uint8_t side, int depth, const std::string& fen, int& checked) {
  // Each ply has its own list, so the recursion at ply + 1 does not overwrite the moves this loop
  // is still going through.
  MoveList& list = thePosition.moveLists[ply];
  generateAllMoves(thePosition, ply, side, list);
  for (int i = 0; i < list.count; i++) {
    const ScoredMove entry = list.entries[i];
    if (moveCaptured(entry.move) == King) continue;  // never made: it only proves the last move illegal
    const Snapshot before = takeSnapshot(thePosition);
    makeMove(thePosition, ply, entry, side);
    const char* why = nullptr;
    const bool consistent = positionIsConsistent(thePosition, &why);
    // Checked straight after make, before deeper moves write to the histories: the count is up by
    // one, and the slot at the old count holds the new key and this move.
    const bool recorded = thePosition.moveCount == before.moveCount + 1 &&
                          thePosition.keyHistory[before.moveCount] == thePosition.hashKey &&
                          thePosition.moveHistory[before.moveCount].move == entry.move;
    // Asked for the side that has just moved: its own king left attacked makes the move illegal.
    // Such a move is still unmade and compared, just not followed further.
    const bool legal = !inCheck(thePosition, side);
    if (legal && depth > 0) checkRoundTrips(ply + 1, side ? 0 : 1, depth - 1, fen, checked);
    unmakeMove(thePosition, ply, entry.move, side);
    // The comparison comes after the whole subtree, so it also covers what the deeper moves left
    // behind. The key slot just freed is tested separately because a snapshot stops at moveCount,
    // and unmake must have set it back to zero.
    const bool restored = sameSnapshot(before, takeSnapshot(thePosition)) &&
                          thePosition.keyHistory[thePosition.moveCount] == 0;
    checked++;
    if (!consistent || !recorded || !restored) {
      ADD_FAILURE() << fen << " ply " << ply << " move " << moves_test::moveText(entry.move)
                    << (consistent ? "" : " inconsistent after make: ") << (consistent ? "" : why)
                    << (recorded ? "" : " history not recorded") << (restored ? "" : " not restored by unmake");
      // Ends this level only. The move is already unmade at this point, so the callers can go on
      // unmaking theirs; the test itself stops after the current position.
      return;
    }
  }
}

TEST_F(MakeUnmakeTest, EveryMoveOfTwoPliesBelowEachDataPositionIsUndoneExactly) {
  int checked = 0;
  for (const moves_test::PerftCase& c : moves_test::readPerftCases()) {
    const std::uint8_t side = setFen(c.fen);
    // Depth 2 makes moves on three plies: all at ply 1, the replies to legal ones at ply 2, and
    // the replies to those at ply 3.
    checkRoundTrips(1, side, 2, c.fen, checked);
    if (HasFailure()) break;
  }
  // A lower bound on the work done, so that an empty or shortened data file can't let the test
  // pass without checking much.
  EXPECT_GT(checked, 500000);
}

TEST_F(MakeUnmakeTest, GameMoveCopiesItsStateDownAndTakeBackRestoresIt) {
  setFen("r3k2r/8/8/8/8/8/4P3/R3K2R w KQkq - 5 9");
  const Snapshot start = takeSnapshot(thePosition);
  MoveList& list = thePosition.moveLists[RootPly];
  generateAllMoves(thePosition, RootPly, White, list);
  const ScoredMove kingStep{*moves_test::findMove(list, "e1f1"), 0};
  makeGameMove(thePosition, kingStep, White);
  // makeMove at ply 1 leaves its result in entry 2, but a game move must end with it in entry 1,
  // where the next generation at RootPly starts from.
  EXPECT_EQ(thePosition.castleLost[1], WhiteShortLost | WhiteLongLost);
  EXPECT_EQ(thePosition.fiftyCount, 6);

  // Preset to the wrong side, so that White below can only come from the take-back.
  std::uint8_t mover = Black;
  EXPECT_TRUE(takeBackMove(thePosition, mover));
  EXPECT_EQ(mover, White);
  // Tested on its own because the snapshot holds castleHistory but not castleLost.
  EXPECT_EQ(thePosition.castleLost[1], 0);
  EXPECT_TRUE(sameSnapshot(start, takeSnapshot(thePosition)));

  generateAllMoves(thePosition, RootPly, White, list);
  const ScoredMove push{*moves_test::findMove(list, "e2e4"), 0};
  makeGameMove(thePosition, push, White);
  EXPECT_EQ(thePosition.epSquareWhite[1], 44);
  EXPECT_EQ(thePosition.fiftyCount, 0);
  EXPECT_TRUE(takeBackMove(thePosition, mover));
  EXPECT_TRUE(sameSnapshot(start, takeSnapshot(thePosition)));
}

// The game state that take-back restores, with the entries of ply 1 that only the game level owns.
struct GameState {
  Snapshot board;
  std::int32_t epSquareWhite, epSquareBlack;
  // The flags in entry 1, the castling state the game has reached; the member order here is the
  // order takeGameState fills in.
  std::uint8_t castleLost;
};

GameState takeGameState() {
  return GameState{takeSnapshot(thePosition), thePosition.epSquareWhite[1], thePosition.epSquareBlack[1],
                   thePosition.castleLost[1]};
}

// The fifty-move count is part of the snapshot already. Comparing it again, like the other single
// fields, makes a failure print both values.
void expectSameGameState(const GameState& a, const GameState& b, const std::string& context) {
  EXPECT_TRUE(sameSnapshot(a.board, b.board)) << context;
  EXPECT_EQ(a.board.fiftyCount, b.board.fiftyCount) << context;
  EXPECT_EQ(a.epSquareWhite, b.epSquareWhite) << context;
  EXPECT_EQ(a.epSquareBlack, b.epSquareBlack) << context;
  EXPECT_EQ(a.castleLost, b.castleLost) << context;
}

TEST_F(MakeUnmakeTest, EveryTakeBackRestoresItsGameMoveExactly) {
  // Double steps, a capture en passant, castling and quiet moves under a running clock. After each move
  // the legal filter runs at ply 1, as the game driver's end-of-game test does, overwriting the
  // search's per-ply copies of the clock and the en-passant squares.
  struct Step {
    const char* move;
    std::uint8_t side;
  };
  // The quiet moves g8f6, g1f3, f6g8 and f1e2 bring the clock to 4 before f7f5 sets it to 0, so
  // taking back f7f5 has to restore 4 and not just subtract one.
  const Step line[] = {{"e2e4", White}, {"a7a6", Black}, {"e4e5", White}, {"d7d5", Black}, {"e5d6", White},
                       {"g8f6", Black}, {"g1f3", White}, {"f6g8", Black}, {"f1e2", White}, {"f7f5", Black},
                       {"e1g1", White}, {"f5f4", Black}, {"g2g4", White}};
  setFen(StartFen);
  std::vector<GameState> before;
  MoveList& list = thePosition.moveLists[RootPly];
  for (const Step& step : line) {
    // Stored before the move is made, so before[i] is the state that taking back line[i] must
    // give.
    before.push_back(takeGameState());
    generateAllMoves(thePosition, RootPly, step.side, list);
    const Move* m = moves_test::findMove(list, step.move);
    ASSERT_NE(m, nullptr) << step.move;
    makeGameMove(thePosition, ScoredMove{*m, 0}, step.side);
    generateAllMoves(thePosition, RootPly, step.side ^ 1, list);
    filterLegalMoves(list, thePosition, RootPly, step.side ^ 1);
  }
  // The last double step may be taken en passant; the one before it (f7f5) no longer can.
  EXPECT_EQ(thePosition.epSquareWhite[1], 46);
  EXPECT_EQ(thePosition.epSquareBlack[1], NO_SQUARE);
  // Newest move first, as take-back works. The filter is not run again in between, so each step
  // starts from what the one before it restored.
  for (int i = static_cast<int>(before.size()) - 1; i >= 0; --i) {
    std::uint8_t mover = 2;
    ASSERT_TRUE(takeBackMove(thePosition, mover));
    EXPECT_EQ(mover, line[i].side) << line[i].move;
    expectSameGameState(before[static_cast<std::size_t>(i)], takeGameState(), std::string("before ") + line[i].move);
  }
}

TEST_F(MakeUnmakeTest, TakeBackFindsTheMoverWhateverSideWasSetSince) {
  // Two White moves in a row, as after "white" in force mode.
  setFen("4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1");
  const GameState start = takeGameState();
  MoveList& list = thePosition.moveLists[RootPly];
  // Moves are generated for White both times, so the sides do not alternate and the mover can't be
  // worked out by counting moves.
  for (const char* text : {"e2e4", "d2d4"}) {
    generateAllMoves(thePosition, RootPly, White, list);
    makeGameMove(thePosition, ScoredMove{*moves_test::findMove(list, text), 0}, White);
  }
  std::uint8_t mover = Black;
  ASSERT_TRUE(takeBackMove(thePosition, mover));
  EXPECT_EQ(mover, White);
  // Set to Black again, or the White from the first take-back would hide a second one that wrote
  // nothing.
  mover = Black;
  ASSERT_TRUE(takeBackMove(thePosition, mover));
  EXPECT_EQ(mover, White);
  expectSameGameState(start, takeGameState(), "both taken back");
  expectConsistent("both taken back");
}

TEST_F(MakeUnmakeTest, TakeBackWithNoHistoryChangesNothing) {
  resetPosition(thePosition);
  setupPosition(thePosition);
  const Snapshot start = takeSnapshot(thePosition);
  std::uint8_t mover = Black;
  EXPECT_FALSE(takeBackMove(thePosition, mover));
  // With nothing to take back the caller's variable must be left as it was, along with the
  // position.
  EXPECT_EQ(mover, Black);
  EXPECT_TRUE(sameSnapshot(start, takeSnapshot(thePosition)));
}

}  // namespace
