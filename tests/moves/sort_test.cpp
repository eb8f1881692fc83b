// The list sort shared by the classic search's root and quiescence search and by the book.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moves/moves.h"

namespace {

// Scores in, then the moves (named by their index in the input) and scores out.
struct SortCase {
  const char* name;
  std::vector<std::int32_t> scores;
  std::vector<int> order;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortMoveListTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortMoveListTest, ExchangeSortHighestFirst) {
  const SortCase& c = GetParam();
  static MoveList list;
  list.count = static_cast<std::int32_t>(c.scores.size());
  list.cursor = 7;
  for (std::size_t i = 0; i < c.scores.size(); ++i) {
    list.entries[i] = ScoredMove{static_cast<Move>(i + 1), c.scores[i]};
  }
  sortMoveList(list);
  ASSERT_EQ(list.count, static_cast<std::int32_t>(c.order.size()));
  EXPECT_EQ(list.cursor, 7);
  for (std::size_t i = 0; i < c.order.size(); ++i) {
    EXPECT_EQ(list.entries[i].move, static_cast<Move>(c.order[i] + 1)) << "position " << i;
    EXPECT_EQ(list.entries[i].score, c.scores[static_cast<std::size_t>(c.order[i])]) << "position " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SortMoveListTest,
    ::testing::Values(SortCase{"Empty", {}, {}}, SortCase{"One", {-3}, {0}},
                      // 5, 9, 5, 7 gives 9, 7, 5, 5, and the two 5s come out in reverse order.
                      SortCase{"EqualScoresSwapped", {5, 9, 5, 7}, {1, 3, 2, 0}},
                      SortCase{"TiesBehindALaterBest", {3, 3, 3, 4}, {3, 1, 2, 0}},
                      SortCase{"AlreadyOrdered", {9, 5, 5, -1}, {0, 1, 2, 3}},
                      SortCase{"Negatives", {-32767, 0, -5, 320}, {3, 1, 2, 0}}),
    [](const ::testing::TestParamInfo<SortCase>& param) { return std::string(param.param.name); });

TEST(SortMoveListGuard, CountBeyondCapacitySortsOnlyTheEntries) {
  static MoveList list;
  for (int i = 0; i < MAX_MOVES; ++i) list.entries[i] = ScoredMove{static_cast<Move>(i), i};
  list.count = MAX_MOVES + 50;
  sortMoveList(list);
  EXPECT_EQ(list.entries[0].score, MAX_MOVES - 1);
  EXPECT_EQ(list.entries[MAX_MOVES - 1].score, 0);
  list.count = -4;
  sortMoveList(list);
  EXPECT_EQ(list.entries[0].score, MAX_MOVES - 1);
}

}  // namespace
