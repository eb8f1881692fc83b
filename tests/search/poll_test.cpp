// Input poll and buffered standard input over a pipe put on descriptor 0, and the clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "search/search.h"
#include "search/search_fixture.h"

namespace {

// Puts the read end of a fresh pipe on descriptor 0 for one test and restores the old input after it.
class StdinPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    writeEnd = search_test::redirectStdinToPipe(savedStdin);
    ASSERT_GE(writeEnd, 0);
  }
  void TearDown() override { search_test::restoreStdin(savedStdin, writeEnd); }
  void send(const std::string& text) {
    ASSERT_EQ(write(writeEnd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void closeWriteEnd() {
    if (writeEnd >= 0) close(writeEnd);
    writeEnd = -1;
  }
  std::string nextWord(int size = 256) {
    char word[512];
    if (!readInputWord(word, size)) return "<end>";
    return word;
  }

  int savedStdin = -1;
  int writeEnd = -1;
};

TEST_F(StdinPipe, PendingFollowsWhatThePipeAndTheBufferHold) {
  EXPECT_FALSE(inputPending());
  send("e2e4\nquit\n");
  EXPECT_TRUE(inputPending());
  EXPECT_TRUE(inputPending());  // the poll consumes nothing
  EXPECT_EQ(nextWord(), "e2e4");
  // "quit" now sits in our own buffer, not in the pipe.
  EXPECT_TRUE(inputPending());
  EXPECT_EQ(nextWord(), "quit");
  // Only the newline after the last word is left: nothing for the search to stop for.
  EXPECT_FALSE(inputPending());
  send("  \n");
  EXPECT_TRUE(inputPending());  // the pipe has bytes, even blank ones
}

TEST_F(StdinPipe, ClosedInputCountsAsPendingAndEndsTheWords) {
  send("last");
  closeWriteEnd();
  EXPECT_TRUE(inputPending());
  EXPECT_FALSE(inputAtEnd());
  EXPECT_EQ(nextWord(), "last");
  EXPECT_EQ(nextWord(), "<end>");
  EXPECT_TRUE(inputAtEnd());
  EXPECT_TRUE(inputPending());
  std::int32_t value = 0;
  EXPECT_FALSE(readInputInteger(value));
}

TEST_F(StdinPipe, OverlongWordIsCutAndItsRestDropped) {
  const std::string longWord(5000, 'x');  // longer than the reader's own buffer
  send(" \t" + longWord + "\nnext");
  closeWriteEnd();
  EXPECT_EQ(nextWord(256), std::string(255, 'x'));
  EXPECT_EQ(nextWord(256), "next");
  EXPECT_EQ(nextWord(4), "<end>");
}

TEST_F(StdinPipe, ShortBufferKeepsSizeMinusOneCharacters) {
  send("abcdef ab");
  closeWriteEnd();
  EXPECT_EQ(nextWord(4), "abc");
  EXPECT_EQ(nextWord(4), "ab");
}

TEST_F(StdinPipe, IntegersReadLikeScanfAndLeaveOtherWordsUnread) {
  send("  42 -17 +5 99999999999 -x 3abc word\n");
  closeWriteEnd();
  struct Case {
    bool ok;
    std::int32_t value;
  };
  const Case cases[] = {{true, 42}, {true, -17}, {true, 5}, {true, 2147483647}};
  for (const Case& c : cases) {
    std::int32_t value = 0;
    EXPECT_EQ(readInputInteger(value), c.ok);
    EXPECT_EQ(value, c.value);
  }
  std::int32_t value = 7;
  EXPECT_FALSE(readInputInteger(value));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(nextWord(), "-x");  // the sign was not taken either
  EXPECT_TRUE(readInputInteger(value));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(nextWord(), "abc");
  EXPECT_FALSE(readInputInteger(value));
  EXPECT_EQ(nextWord(), "word");
}

TEST_F(StdinPipe, DiscardLineStopsAfterItsNewlineOrTheLimit) {
  send("name Some Engine 1.0\nping 3\nabcdefgh\n");
  closeWriteEnd();
  EXPECT_EQ(nextWord(), "name");
  discardInputLine(256);
  EXPECT_EQ(nextWord(), "ping");
  std::int32_t value = 0;
  EXPECT_TRUE(readInputInteger(value));
  EXPECT_EQ(value, 3);
  discardInputLine(256);  // only the newline is left of that line
  discardInputLine(3);
  EXPECT_EQ(nextWord(), "defgh");
}

TEST(Clock, CountsCentisecondsMonotonically) {
  const std::int32_t start = readClock();
  const timespec pause{0, 120 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  const std::int32_t elapsed = readClock() - start;
  EXPECT_GE(elapsed, 11);
  EXPECT_LE(elapsed, 100);  // generous for a loaded machine, but far below a millisecond clock
}

}  // namespace
