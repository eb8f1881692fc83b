// The searches' transposition tables: the size asked for goes to the table of the search in use, a size that cannot be had keeps both old tables, one clear empties both.
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"
#include "frontend/options.h"
#include "modern/modern.h"

namespace {

using frontend_test::OwnTableTest;

constexpr const char* MiddleGameFen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
constexpr std::int64_t BytesPerMegabyte = 1 << 20;
// Bytes of the classic table per entry it counts: two tables of 16-byte entries.
constexpr std::int64_t ClassicBytesPerEntry = 2 * 16;

class SearchTablesTest : public OwnTableTest {
 protected:

  // The nodes of one search of the chosen search to a fixed depth, whatever the tables hold.
  static std::uint64_t searchNodes() {
    setPosition(MiddleGameFen);
    game.thinkingIgnoresInput = true;
    SearchLimits limits = gameSearchLimits();
    limits.depth = 6;
    limits.ignoreBudget = true;
    QuietOutput quiet;
    return runChosenSearch(thePosition, game.sideToMove, limits, sessionListener()).nodes;
  }

  // Hash and Clear Hash as every protocol sets them: through their rows.
  static OptionOutcome setHash(const char* text) { return applyOption(*findOption("Hash", ReachUci), text); }
  static void clearHash() { ASSERT_EQ(applyOption(*findOption("Clear Hash", ReachUci), ""), OptionOutcome::Taken); }

  static std::int64_t classicMegabytes() { return transTable->entryCount() * ClassicBytesPerEntry / BytesPerMegabyte; }

};

// The search in use has the size asked for, the other search the least table, so that the memory held is
// about the size asked for; a change of search, or a limited strength (which the modern search plays), moves
// the size to the other table.
TEST_F(SearchTablesTest, HashSizesTheTableOfTheSearchInUse) {
  struct Step {
    const char* what;
    void (*change)();
    std::int64_t classic;
    std::int32_t modern;
    std::int32_t size;  // the size asked for, which stays through a change of search
  };
  const Step steps[] = {
      {"Hash 8, classic", [] { ASSERT_EQ(setHash("8"), OptionOutcome::Taken); }, 8, 1, 8},
      {"modern chosen", [] { ASSERT_TRUE(chooseSearch("modern")); }, 1, 8, 8},
      {"Hash 2, modern", [] { ASSERT_EQ(setHash("2"), OptionOutcome::Taken); }, 1, 2, 2},
      {"classic again", [] { ASSERT_TRUE(chooseSearch("classic")); }, 2, 1, 2},
      {"a limited strength", [] { ASSERT_TRUE(limitStrength(true)); }, 1, 2, 2},
      {"full strength", [] { ASSERT_TRUE(limitStrength(false)); }, 2, 1, 2},
      {"Hash 16", [] { ASSERT_EQ(setHash("16"), OptionOutcome::Taken); }, 16, 1, 16},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(classicMegabytes(), step.classic) << step.what;
    EXPECT_EQ(modernTableMegabytes(), step.modern) << step.what;
    EXPECT_EQ(chosenTableSize(), step.size) << step.what;
  }
  // A size out of range changes nothing.
  for (const char* bad : {"0", "4096", "lots"}) {
    EXPECT_EQ(setHash(bad), OptionOutcome::Refused) << bad;
    EXPECT_EQ(classicMegabytes(), 16);
    EXPECT_EQ(modernTableMegabytes(), 1);
  }
}

// The virtual memory this process holds now, from the kernel's account.
std::uint64_t mappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word != "VmSize:") continue;
    std::uint64_t kilobytes = 0;
    status >> kilobytes;
    return kilobytes * 1024;
  }
  return 0;
}

// A size, a search or a strength whose table cannot be had changes nothing: the old tables and the choice stay.
TEST_F(SearchTablesTest, ATableThatCannotBeHadKeepsTheOldTablesAndTheChoice) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator maps memory of its own";
#endif
  ASSERT_EQ(setHash("256"), OptionOutcome::Taken);
  const TTableTrans* before = transTable;
  struct Case {
    const char* what;
    OptionOutcome (*change)();
  };
  const Case cases[] = {
      {"Hash 512", [] { return setHash("512"); }},
      {"the modern search", [] { return chooseSearch("modern") ? OptionOutcome::Taken : OptionOutcome::NoMemory; }},
      {"a limited strength", [] { return limitStrength(true) ? OptionOutcome::Taken : OptionOutcome::NoMemory; }},
  };
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  for (const Case& c : cases) {
    // Room for a small table, not for one of 256 MB.
    rlimit capped = saved;
    capped.rlim_cur = mappedBytes() + (64ull << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    const OptionOutcome outcome = c.change();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_EQ(outcome, OptionOutcome::NoMemory) << c.what;
    EXPECT_EQ(transTable, before) << c.what;
    EXPECT_EQ(classicMegabytes(), 256) << c.what;
    EXPECT_EQ(modernTableMegabytes(), 1) << c.what;
    EXPECT_EQ(chosenTableSize(), 256) << c.what;
    EXPECT_STREQ(chosenSearchName(), "Classic") << c.what;
    EXPECT_FALSE(strengthLimited()) << c.what;
  }
}

TEST_F(SearchTablesTest, ClearHashEmptiesBothSearchesTables) {
  for (const char* search : {"classic", "modern"}) {
    ASSERT_TRUE(chooseSearch(search));
    clearHash();
    const std::uint64_t fresh = searchNodes();
    // What the first search stored shortens the second: the tables do hold something.
    ASSERT_NE(searchNodes(), fresh) << search;
    clearHash();
    EXPECT_EQ(searchNodes(), fresh) << search;
  }
}

}  // namespace
