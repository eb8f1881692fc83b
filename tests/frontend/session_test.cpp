// Sessions: the move line of each protocol, the end of a line, and the choice of a session with its rules.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"

namespace {

using frontend_test::FrontEndTest;

TEST(SendMove, ProtocolAndConsoleLines) {
  testing::internal::CaptureStdout();
  XboardProtocol.sendMove("e7e5");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "move e7e5\n");

  testing::internal::CaptureStdout();
  ConsoleProtocol.sendMove("e7e5");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nMy move: e7e5\n\n");
}

// Counts the flushes that reach the buffer.
class FlushCounter : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

TEST(EndLine, WritesANewlineAndFlushes) {
  FlushCounter target;
  std::ostream out(&target);
  out << "abc";
  EXPECT_EQ(target.flushes, 0);
  out << endLine;
  EXPECT_EQ(target.str(), "abc\n");
  EXPECT_EQ(target.flushes, 1);
}

class SessionTest : public FrontEndTest {};

TEST_F(SessionTest, ConsoleAtStartXboardWhenDeclaredAndTheVersionBringsItsRules) {
  EXPECT_EQ(session.protocol, &ConsoleProtocol);
  EXPECT_EQ(session.rules, &ConsoleRules);
  chooseSession(XboardProtocol);
  EXPECT_EQ(session.rules, &FirstProtocolRules);
  announceProtocolVersion(2);
  EXPECT_EQ(session.protocolVersion, 2);
  EXPECT_EQ(session.rules, &SecondProtocolRules);
  // "protover" below 2 is the first protocol again.
  announceProtocolVersion(0);
  EXPECT_EQ(session.protocolVersion, 1);
  EXPECT_EQ(session.rules, &FirstProtocolRules);
  // The console that was told "protover 2" keeps its own ways otherwise.
  chooseSession(ConsoleProtocol);
  announceProtocolVersion(2);
  EXPECT_EQ(session.rules, &SecondProtocolRules);
  resetFrontEnd();
  EXPECT_EQ(session.protocol, &ConsoleProtocol);
  EXPECT_EQ(session.protocolVersion, 1);
}

}  // namespace
