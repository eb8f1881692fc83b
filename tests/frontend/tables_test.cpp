// Both searches' transposition tables: one size for the two, a size that cannot be had keeping both, one clear.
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

TEST_F(SearchTablesTest, HashSizesBothSearchesTables) {
  for (const std::int32_t megabytes : {8, 2, 16}) {
    ASSERT_EQ(setHash(std::to_string(megabytes).c_str()), OptionOutcome::Taken) << megabytes;
    EXPECT_EQ(classicMegabytes(), megabytes);
    EXPECT_EQ(modernTableMegabytes(), megabytes);
  }
  // A size out of range changes neither.
  for (const char* bad : {"0", "4096", "lots"}) {
    EXPECT_EQ(setHash(bad), OptionOutcome::Refused) << bad;
    EXPECT_EQ(classicMegabytes(), 16);
    EXPECT_EQ(modernTableMegabytes(), 16);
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

TEST_F(SearchTablesTest, ASizeThatCannotBeHadKeepsBothOldTables) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator maps memory of its own";
#endif
  ASSERT_EQ(setHash("4"), OptionOutcome::Taken);
  const TTableTrans* before = transTable;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  // Room for the new classic table of 256 MB but not for the modern one beside it, and for neither.
  for (const std::uint64_t room : {384ull << 20, 64ull << 20}) {
    rlimit capped = saved;
    capped.rlim_cur = mappedBytes() + room;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    const OptionOutcome outcome = setHash("256");
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_EQ(outcome, OptionOutcome::NoMemory) << room;
    EXPECT_EQ(transTable, before);
    EXPECT_EQ(classicMegabytes(), 4);
    EXPECT_EQ(modernTableMegabytes(), 4);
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
