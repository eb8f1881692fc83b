// A UCI engine started for one test in a scratch directory of its own, past its uciok, and quit at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "transcript_util.h"

class UciEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(startEngine(engine, {}, dir));
    sendLine(engine, "uci");
    ASSERT_TRUE(waitForOutput(engine, "uciok", 5000)) << engine.seen;
  }
  void TearDown() override {
    sendLine(engine, "quit");
    EXPECT_EQ(stopEngine(engine), 0);
    removeDir(dir);
  }
  std::string dir;
  EngineProcess engine;
};
