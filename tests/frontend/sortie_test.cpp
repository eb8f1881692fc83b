// The move line in protocol and console modes.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend.h"

namespace {

TEST(SendMove, ProtocolAndConsoleLines) {
  // xboardMode is shared by the whole process, so its value is put back at the end. The EXPECT
  // checks do not leave the test early, so that last line is reached.
  const std::uint8_t savedMode = xboardMode;
  xboardMode = 1;
  testing::internal::CaptureStdout();
  sendMove("e7e5");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "move e7e5\n");

  xboardMode = 0;
  testing::internal::CaptureStdout();
  sendMove("e7e5");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nMy move: e7e5\n\n");
  xboardMode = savedMode;
}

// Counts the flushes that reach the buffer.
class FlushCounter : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  // The stream's flush arrives here, which lets the test tell endLine from a plain newline.
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

TEST(EndLine, WritesANewlineAndFlushes) {
  FlushCounter target;
  std::ostream out(&target);
  out << "abc";
  // Plain text causes no flush, so the one counted below belongs to endLine.
  EXPECT_EQ(target.flushes, 0);
  out << endLine;
  EXPECT_EQ(target.str(), "abc\n");
  EXPECT_EQ(target.flushes, 1);
}

}  // namespace
