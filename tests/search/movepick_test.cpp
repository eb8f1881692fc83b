// Staged move picker: stage values, capture order, stored moves offered again, and the killer slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/search.h"

namespace {

constexpr int Ply = 1;  // the position loader sets the castling and en-passant state of ply 1

std::string squareName(int sq) { return {static_cast<char>('a' + sq % 8), static_cast<char>('8' - sq / 8)}; }
std::string moveText(Move move) { return squareName(moveFrom(move)) + squareName(moveTo(move)); }

// One call of the picker: the move it handed out ("-" when it answered false) and the stage value after it.
std::string stepText(bool offered, Move move, std::int32_t phase) {
  return (offered ? moveText(move) : std::string("-")) + "@" + std::to_string(phase);
}

class PickerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetPosition(thePosition);
    setupPosition(thePosition);
    std::fill(std::begin(searchProgress.pickPhase), std::end(searchProgress.pickPhase), 0);
  }

  // Loads a position with empty killers, hash and PV moves (the loader wipes the record).
  void load(const char* fen) {
    const char* error = "";
    std::uint8_t loadedSide = White;
    ASSERT_TRUE(loadFen(thePosition, fen, loadedSide, &error)) << fen << ": " << error;
    side = loadedSide;
  }

  // Runs the picker of a fresh node for at most maxCalls calls (or until it is finished).
  std::vector<std::string> trace(int maxCalls = 400) {
    searchProgress.pickPhase[Ply] = PhaseHashMove;
    std::vector<std::string> steps;
    for (int call = 0; call < maxCalls && searchProgress.pickPhase[Ply] != PhaseDone; ++call) {
      const bool offered = nextMove(thePosition, Ply, side);
      const MoveList& list = thePosition.moveLists[Ply];
      steps.push_back(stepText(offered, offered ? list.entries[list.cursor].move : 0, searchProgress.pickPhase[Ply]));
    }
    return steps;
  }

  std::uint8_t side = White;
};

std::vector<std::string> head(const std::vector<std::string>& steps, std::size_t n) {
  return {steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(std::min(n, steps.size()))};
}

std::size_t countOf(const std::vector<std::string>& steps, const std::string& step) {
  return static_cast<std::size_t>(std::count(steps.begin(), steps.end(), step));
}

Move storedMove(int from, int to, int piece, int captured = 0) { return encodeMove(from, to, piece, captured); }

constexpr int E2 = 52, E4 = 36, D2 = 51, D4 = 35, B1 = 57, G1 = 62, F3 = 45, E5 = 28, D5 = 27;

TEST_F(PickerTest, QuietNodeWithoutStoredMovesRunsEveryStageOnceThenEveryMove) {
  load(StartFen);
  const std::vector<std::string> steps = trace();
  // No hash or PV move, no captures, no killers: straight from stage 3 through 5 and 6 to 8.
  EXPECT_EQ(head(steps, 5), (std::vector<std::string>{"-@2", "-@3", "-@5", "-@6", "-@8"}));
  ASSERT_EQ(steps.size(), 5u + 20u + 1u);
  for (std::size_t i = 5; i < 25; ++i) EXPECT_EQ(steps[i].substr(4), "@7") << steps[i];
  EXPECT_EQ(steps.back(), "-@10");
  // Finished (and any unknown stage value) stays silent.
  EXPECT_FALSE(nextMove(thePosition, Ply, side));
  EXPECT_EQ(searchProgress.pickPhase[Ply], PhaseDone);
  searchProgress.pickPhase[Ply] = 11;
  EXPECT_FALSE(nextMove(thePosition, Ply, side));
  EXPECT_EQ(searchProgress.pickPhase[Ply], 11);
}

// Knight c3 takes bishop b5 (+10) or knight d5 (0), bishop b3 takes knight d5 (-10 by bare values, exchange
// 0: black bishop f7 and rook d8 recapture, white knight c3 joins), pawn h4 takes knight g5 (+220).
struct CaptureOrderCase {
  const char* name;
  const char* fen;
  std::vector<std::string> expected;
};
void PrintTo(const CaptureOrderCase& c, std::ostream* os) { *os << c.name; }

class PickerCaptureOrderTest : public PickerTest, public ::testing::WithParamInterface<CaptureOrderCase> {};

TEST_P(PickerCaptureOrderTest, WinningCapturesBestFirstThenEvenOnesThenTheRestInListOrder) {
  load(GetParam().fen);
  const std::vector<std::string> steps = trace();
  EXPECT_EQ(head(steps, GetParam().expected.size()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PickerCaptureOrderTest,
    ::testing::Values(
        // Equal scores keep the earlier entry, but the swap that brought h4g5 forward moved c3d5 to the end.
        CaptureOrderCase{"White", "3r3k/5b2/8/1b1n2n1/7P/1BN5/8/6K1 w - - 0 1",
                         {"-@2", "-@3", "h4g5@4", "c3b5@4", "b3d5@4", "c3d5@4", "-@5", "-@6", "-@8",
                          "c3d5@7", "b3d5@7"}},
        // The mirror with Black to move: the knight's targets come out in the other order.
        CaptureOrderCase{"Black", "6k1/8/1bn5/7p/1B1N2N1/8/5B2/3R3K b - - 0 1",
                         {"-@2", "-@3", "h5g4@4", "c6b4@4", "b6d4@4", "c6d4@4", "-@5", "-@6", "-@8",
                          "c6d4@7", "b6d4@7"}}),
    [](const ::testing::TestParamInfo<CaptureOrderCase>& param) { return std::string(param.param.name); });

TEST_F(PickerTest, LosingCapturesAndQuietPromotionsWaitForTheLastStage) {
  // Bishop b3 takes knight d5, which the pawn e6 defends: exchange -10. Pawn a7 can only push to a8.
  load("7k/P7/4p3/3n4/8/1B5n/6P1/K7 w - - 0 1");
  const std::vector<std::string> steps = trace();
  EXPECT_EQ(head(steps, 6), (std::vector<std::string>{"-@2", "-@3", "g2h3@4", "-@5", "-@6", "-@8"}));
  EXPECT_EQ(steps[6], "b3d5@7");  // the captures lead the full list
  EXPECT_EQ(countOf(steps, "a7a8@7"), 1u);
  EXPECT_EQ(countOf(steps, "b3d5@7"), 1u);
  EXPECT_EQ(countOf(steps, "g2h3@7"), 0u);  // gains by bare values: stage 4 had it
  EXPECT_EQ(steps.back(), "-@10");
}

TEST_F(PickerTest, StoredMovesAreOfferedBeforeGenerationAndAgainInTheFullList) {
  load(StartFen);
  Position& pos = thePosition;
  pos.hashMoves[Ply] = ScoredMove{storedMove(E2, E4, Pawn), 0};
  pos.pvTable[RootPly].entries[Ply] = ScoredMove{storedMove(D2, D4, Pawn), 0};
  pos.killers[Ply] = KillerPair{storedMove(E2, E4, Pawn), 3, storedMove(G1, F3, Knight), 1};

  searchProgress.pickPhase[Ply] = PhaseHashMove;
  std::vector<std::string> steps;
  for (int call = 0; call < 5; ++call) {
    const bool offered = nextMove(pos, Ply, side);
    const MoveList& list = pos.moveLists[Ply];
    steps.push_back(stepText(offered, offered ? list.entries[list.cursor].move : 0, searchProgress.pickPhase[Ply]));
    if (searchProgress.pickPhase[Ply] == PickedKiller2) {
      // A killer is handed out at entry 0 with its hit counter as score, in a list of no counted entries.
      EXPECT_EQ(list.cursor, 0);
      EXPECT_EQ(list.count, 0);
      EXPECT_EQ(list.entries[0].score, 1);
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"e2e4@2", "d2d4@3", "-@5", "e2e4@6", "g1f3@8"}));

  std::vector<std::string> rest;
  while (nextMove(pos, Ply, side)) rest.push_back(moveText(pos.moveLists[Ply].entries[pos.moveLists[Ply].cursor].move));
  EXPECT_EQ(rest.size(), 20u);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), "e2e4"), 1);  // third time for the hash move and killer
  EXPECT_EQ(std::count(rest.begin(), rest.end(), "d2d4"), 1);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), "g1f3"), 1);
}

TEST_F(PickerTest, KillerHitCounterBecomesItsScore) {
  load(StartFen);
  thePosition.killers[Ply] = KillerPair{storedMove(B1, 42, Knight), 7, 0, 0};
  searchProgress.pickPhase[Ply] = PhaseKiller1;
  ASSERT_TRUE(nextMove(thePosition, Ply, side));
  const MoveList& list = thePosition.moveLists[Ply];
  EXPECT_EQ(searchProgress.pickPhase[Ply], PickedKiller1);
  EXPECT_EQ(list.cursor, 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(moveText(list.entries[0].move), "b1c3");
  EXPECT_EQ(list.entries[0].score, 7);
}

TEST_F(PickerTest, StaleStoredMovesAreSkipped) {
  // After 1. e4 e5: the hash move e2-e4 finds no pawn on e2, the PV move e4xd5 is a stored pawn capture,
  // killer 1 (Nb1-d2) lands on its own pawn and killer 2 (Nf3xe5) starts from an empty square.
  load("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  Position& pos = thePosition;
  pos.hashMoves[Ply] = ScoredMove{storedMove(E2, E4, Pawn), 0};
  pos.pvTable[RootPly].entries[Ply] = ScoredMove{storedMove(E4, D5, Pawn, Pawn), 0};
  pos.killers[Ply] = KillerPair{storedMove(B1, D2, Knight), 2, storedMove(F3, E5, Knight, Pawn), 2};
  EXPECT_EQ(head(trace(), 5), (std::vector<std::string>{"-@2", "-@3", "-@5", "-@6", "-@8"}));
}

struct KillerCase {
  std::int32_t hits1;
  std::int32_t hits2;
  bool intoSlot2;
};
void PrintTo(const KillerCase& c, std::ostream* os) { *os << "hits " << c.hits1 << "/" << c.hits2; }

class RecordKillerTest : public PickerTest, public ::testing::WithParamInterface<KillerCase> {};

TEST_P(RecordKillerTest, NewKillerReplacesSlotOneUnlessSlotOneHasMoreHits) {
  const KillerCase& c = GetParam();
  const Move old1 = storedMove(B1, 42, Knight);
  const Move old2 = storedMove(G1, F3, Knight);
  const Move fresh = storedMove(E2, E4, Pawn);
  thePosition.killers[5] = KillerPair{old1, c.hits1, old2, c.hits2};
  recordKiller(thePosition, fresh, 5);
  const KillerPair& pair = thePosition.killers[5];
  if (c.intoSlot2) {
    EXPECT_EQ(pair.move1, old1);
    EXPECT_EQ(pair.hits1, c.hits1);
    EXPECT_EQ(pair.move2, fresh);
    EXPECT_EQ(pair.hits2, 0);
  } else {
    EXPECT_EQ(pair.move1, fresh);
    EXPECT_EQ(pair.hits1, 0);
    EXPECT_EQ(pair.move2, old2);
    EXPECT_EQ(pair.hits2, c.hits2);
  }
  // Other plies are not touched.
  EXPECT_EQ(thePosition.killers[4].move1, 0u);
  EXPECT_EQ(thePosition.killers[6].move1, 0u);
}

INSTANTIATE_TEST_SUITE_P(HitCounters, RecordKillerTest,
                         ::testing::Values(KillerCase{0, 0, false}, KillerCase{3, 3, false},
                                           KillerCase{1, 4, false}, KillerCase{5, 2, true},
                                           KillerCase{1, 0, true}),
                         [](const ::testing::TestParamInfo<KillerCase>& param) {
                           return "hits" + std::to_string(param.param.hits1) + "vs" + std::to_string(param.param.hits2);
                         });

TEST_F(PickerTest, RecordingTheSameMoveTwiceFillsBothSlots) {
  const Move killer = storedMove(G1, F3, Knight);
  thePosition.killers[3] = KillerPair{0, 0, 0, 0};
  recordKiller(thePosition, killer, 3);
  thePosition.killers[3].hits1 = 1;  // it then caused a cut-off as killer 1
  recordKiller(thePosition, killer, 3);
  EXPECT_EQ(thePosition.killers[3].move1, killer);
  EXPECT_EQ(thePosition.killers[3].move2, killer);
  EXPECT_EQ(thePosition.killers[3].hits1, 1);
}

}  // namespace
