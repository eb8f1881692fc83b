// Book probing: lookup, the choice between the two heaviest book moves or by weight among all of them, the miss count and the pv row.
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "book/book_fixture.h"

namespace book_test {
namespace {

class BookProbe : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    savedRandomState = openingBook.randomState;
    buildRootList(root(), White);
  }
  void TearDown() override {
    openingBook.randomState = savedRandomState;
    setBookVariety(false, 0);
    BookTest::TearDown();
  }

  static MoveList& root() { return thePosition.moveLists[RootPly]; }

  // A book built by hand and loaded through the loader.
  static void useBook(const std::vector<Record>& records) {
    writeBookFile(records);
    loadBook();
  }

  // Consults the book for White in the initial position with the generator at a given state.
  static bool probeWith(std::uint32_t state) {
    buildRootList(root(), White);
    openingBook.randomState = state;
    return bookChooseMove(thePosition, White, root());
  }

  // A generator state whose next number is below (or at least) half the range.
  static std::uint32_t stateGiving(bool lowHalf) {
    for (std::uint32_t state = 1;; ++state) {
      openingBook.randomState = state;
      if ((bookRandom() < 16384) == lowHalf) return state;
    }
  }

  std::uint32_t savedRandomState = 1;
};

TEST_F(BookProbe, ChoiceSplitsTheRangeBetweenTheTwoHeaviest) {
  struct Case {
    int r, bookMoves, expected;
  };
  const Case cases[] = {{0, 2, 1}, {16383, 2, 1}, {16384, 2, 2}, {32767, 2, 2}, {0, 1, 1}, {32767, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(bookChoice(c.r, c.bookMoves), c.expected) << "r " << c.r << ", book moves " << c.bookMoves;
  }
}

TEST_F(BookProbe, GeneratorStaysInRangeAndRepeatsFromTheSameState) {
  openingBook.randomState = 1;
  std::vector<int> first;
  for (int i = 0; i < 2000; ++i) first.push_back(bookRandom());
  for (int r : first) ASSERT_TRUE(r >= 0 && r <= 32767) << r;
  EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 1900u);
  openingBook.randomState = 1;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(bookRandom(), first[static_cast<std::size_t>(i)]) << "draw " << i;
}

TEST_F(BookProbe, HeavierMoveBelowHalfTheRangeLighterAbove) {
  const ScoredMove e4 = rootMove(root(), "e2e4");
  const ScoredMove d4 = rootMove(root(), "d2d4");
  useBook({{keyAfter({"d2d4"}), White, 20}, {keyAfter({"e2e4"}), White, 500}});
  const std::uint64_t keyBefore = thePosition.hashKey;
  for (bool lowHalf : {true, false}) {
    const std::uint32_t state = stateGiving(lowHalf);
    ASSERT_TRUE(probeWith(state));
    const ScoredMove& chosen = thePosition.pvTable[RootPly].entries[1];
    EXPECT_EQ(chosen.move, lowHalf ? e4.move : d4.move) << "state " << state;
    EXPECT_EQ(chosen.score, lowHalf ? 500 : 20);
  }
  EXPECT_EQ(thePosition.bookMissCount, 0);
  EXPECT_EQ(thePosition.hashKey, keyBefore);
  EXPECT_EQ(thePosition.moveCount, 0);
}

TEST_F(BookProbe, SingleBookMoveIsAlwaysPlayed) {
  const ScoredMove nf3 = rootMove(root(), "g1f3");
  useBook({{keyAfter({"g1f3"}), White, 12}});
  for (bool lowHalf : {true, false}) {
    ASSERT_TRUE(probeWith(stateGiving(lowHalf)));
    EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].move, nf3.move);
    EXPECT_EQ(thePosition.pvTable[RootPly].count, 1);
  }
}

// The book holds standard chess: a Chess960 game at the standard array never asks it, and the book
// answers again once standard chess is back.
TEST_F(BookProbe, Chess960PositionsNeverAskTheBook) {
  useBook({{keyAfter({"g1f3"}), White, 12}});
  chooseChess960(true);
  applyChess960Choice(thePosition);
  const bool chess960Probe = probeWith(stateGiving(true));
  chooseChess960(false);
  applyChess960Choice(thePosition);
  EXPECT_FALSE(chess960Probe);
  EXPECT_TRUE(probeWith(stateGiving(true)));
}

TEST_F(BookProbe, PvRowHoldsTheBookMovesHeaviestFirstAndTheChoice) {
  const ScoredMove e4 = rootMove(root(), "e2e4");
  const ScoredMove d4 = rootMove(root(), "d2d4");
  const ScoredMove c4 = rootMove(root(), "c2c4");
  useBook({{keyAfter({"e2e4"}), White, 500},
           {keyAfter({"c2c4"}), White, 20},
           {keyAfter({"d2d4"}), White, STARTING_SECTION_WEIGHT},
           {keyAfter({"e2e4", "e7e5"}), Black, 900}});  // deeper: no root move reaches it
  ASSERT_TRUE(probeWith(stateGiving(false)));
  const MoveList& row = thePosition.pvTable[RootPly];
  EXPECT_EQ(row.count, 3);
  EXPECT_EQ(row.entries[0].move, d4.move);  // a starting-section move ranks first
  EXPECT_EQ(row.entries[0].score, static_cast<std::int32_t>(STARTING_SECTION_WEIGHT));
  EXPECT_EQ(row.entries[1].move, e4.move);  // r in the upper half: the second heaviest
  EXPECT_EQ(row.entries[1].score, 500);
  EXPECT_EQ(row.entries[2].move, c4.move);
  EXPECT_EQ(row.entries[2].score, 20);

  ASSERT_TRUE(probeWith(stateGiving(true)));
  EXPECT_EQ(row.entries[1].move, d4.move);  // r in the lower half: the heaviest
}

// How often each root move is chosen in a number of probes, by its coordinates.
std::map<Move, int> choicesOverProbes(int probes) {
  std::map<Move, int> chosen;
  for (int i = 0; i < probes; ++i) {
    buildRootList(thePosition.moveLists[RootPly], White);
    EXPECT_TRUE(bookChooseMove(thePosition, White, thePosition.moveLists[RootPly]));
    chosen[thePosition.pvTable[RootPly].entries[1].move] += 1;
  }
  return chosen;
}

TEST_F(BookProbe, VarietyDrawsAmongAllTheBookMovesByWeightAndRepeatsFromItsSeed) {
  const Move e4 = rootMove(root(), "e2e4").move;
  const Move d4 = rootMove(root(), "d2d4").move;
  const Move c4 = rootMove(root(), "c2c4").move;
  useBook({{keyAfter({"e2e4"}), White, 600}, {keyAfter({"d2d4"}), White, 300}, {keyAfter({"c2c4"}), White, 100}});
  constexpr int Probes = 1000;
  // Without variety only the two heaviest are ever played.
  openingBook.randomState = 1;
  std::map<Move, int> chosen = choicesOverProbes(Probes);
  EXPECT_EQ(chosen.count(c4), 0u);

  setBookVariety(true, 7);
  chosen = choicesOverProbes(Probes);
  ASSERT_EQ(chosen.size(), 3u);
  // Weighted 6:3:1; the margins are wide.
  EXPECT_GT(chosen[e4], chosen[d4]);
  EXPECT_GT(chosen[d4], chosen[c4]);
  EXPECT_GT(chosen[c4], Probes / 40);
  // The same seed draws the same moves again; another seed draws others.
  setBookVariety(true, 7);
  EXPECT_EQ(choicesOverProbes(Probes), chosen);
  setBookVariety(true, 8);
  EXPECT_NE(choicesOverProbes(Probes), chosen);
}

TEST_F(BookProbe, CountBeyondTheScoreRangeStillRanksFirst) {
  const ScoredMove nf3 = rootMove(root(), "g1f3");
  useBook({{keyAfter({"e2e4"}), White, 500}, {keyAfter({"g1f3"}), White, 0xFFFFFFF0u}});
  ASSERT_TRUE(probeWith(stateGiving(true)));
  EXPECT_EQ(thePosition.pvTable[RootPly].count, 2);
  EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].move, nf3.move);
}

TEST_F(BookProbe, HitIsJournalled) {
  useBook({{keyAfter({"e2e4"}), White, 500}});
  std::remove("Tarzo.log");
  ASSERT_TRUE(probeWith(1));
  EXPECT_EQ(readBytes("Tarzo.log"), "In book...\n");
}

TEST_F(BookProbe, OtherColourWithTheSameKeyDoesNotMatch) {
  const std::uint64_t key = keyAfter({"e2e4"});
  useBook({{key, Black, 500}});
  EXPECT_EQ(bookLookup(key, White), 0u);
  EXPECT_EQ(bookLookup(key, Black), 500u);
  EXPECT_FALSE(probeWith(1));
  EXPECT_EQ(thePosition.bookMissCount, 1);
}

TEST_F(BookProbe, LookupTakesTheFirstNonZeroMatchInArrayOrder) {
  useBook({{0x77, White, 0}, {0x77, Black, 3}, {0x77, White, 7}, {0x77, White, 9}});
  EXPECT_EQ(bookLookup(0x77, White), 7u);
  EXPECT_EQ(bookLookup(0x78, White), 0u);
}

TEST_F(BookProbe, ThreeMissesSwitchTheBookOffUntilTheNextGame) {
  useBook({{keyAfter({"e2e4"}), White, 500}});
  const std::uint64_t bookKey = keyAfter({"e2e4"});
  // Misses come from a Black consultation after 1.e4, where the book knows nothing; a hit in
  // between does not clear the count.
  auto missOnce = [] {
    static Position before;
    before = thePosition;
    makeGameMove(thePosition, rootMove(root(), "e2e4"), White);
    buildRootList(root(), Black);
    EXPECT_FALSE(bookChooseMove(thePosition, Black, root()));
    const std::int32_t misses = thePosition.bookMissCount;
    thePosition = before;
    thePosition.bookMissCount = misses;
  };
  missOnce();
  EXPECT_TRUE(probeWith(1));
  missOnce();
  EXPECT_EQ(thePosition.bookMissCount, 2);
  EXPECT_TRUE(probeWith(1));
  missOnce();
  EXPECT_EQ(thePosition.bookMissCount, 3);
  EXPECT_FALSE(probeWith(1));
  EXPECT_EQ(thePosition.bookMissCount, 3);
  EXPECT_EQ(bookLookup(bookKey, White), 500u);  // the book itself is still there

  resetPosition(thePosition);
  setupPosition(thePosition);
  EXPECT_TRUE(probeWith(1));
}

TEST_F(BookProbe, EmptyRootListCountsAsAMiss) {
  useBook({{keyAfter({"e2e4"}), White, 500}});
  MoveList empty;
  empty.count = 0;
  empty.cursor = 0;
  EXPECT_FALSE(bookChooseMove(thePosition, White, empty));
  EXPECT_EQ(thePosition.bookMissCount, 1);
}

}  // namespace
}  // namespace book_test
