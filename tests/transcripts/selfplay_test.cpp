// Self-play: two engine processes play each other under the protocol, each one's move fed to the other.
#include <gtest/gtest.h>

#include <string>

#include "transcript_util.h"

namespace {

constexpr int PlyCap = 60;
// A move at a one-centisecond budget comes at once; this much silence means the engine stalled.
constexpr int MoveTimeoutMs = 10000;
// Under thirty seconds on the clock the search budget is one centisecond.
const std::string FastClock = "time 300";

enum class Answer { Move, GameOver, Refused, Silent };

// Reads whole lines until one that matters: a move line, a game result, or a refusal.
Answer nextAnswer(EngineProcess& engine, std::string& text) {
  const long long deadline = transcript_detail::nowMs() + MoveTimeoutMs;
  for (;;) {
    const std::size_t newline = engine.pending.find('\n');
    if (newline == std::string::npos) {
      if (!transcript_detail::readMore(engine, deadline)) return Answer::Silent;
      continue;
    }
    const std::string line = engine.pending.substr(0, newline);
    engine.pending.erase(0, newline + 1);
    text = line;
    if (line.rfind("move ", 0) == 0) {
      text = line.substr(5);
      return Answer::Move;
    }
    if (line.find("Illegal move") != std::string::npos || line.rfind("Error", 0) == 0) return Answer::Refused;
    for (const char* result : {"1-0 {", "0-1 {", "1/2-1/2", "result 1/2-1/2"}) {
      if (line.rfind(result, 0) == 0) return Answer::GameOver;
    }
  }
}

TEST(SelfPlay, TwoEnginesPlayAGameWithoutRefusalOrStall) {
  const std::string dirs[2] = {makeTempDir(), makeTempDir()};
  ASSERT_FALSE(dirs[0].empty());
  ASSERT_FALSE(dirs[1].empty());
  EngineProcess engines[2];
  ASSERT_TRUE(startEngine(engines[0], {}, dirs[0]));
  ASSERT_TRUE(startEngine(engines[1], {}, dirs[1]));
  for (EngineProcess& e : engines) {
    sendLine(e, "xboard");
    sendLine(e, "new");
    sendLine(e, "nopost");
  }

  // Engine 0 plays White, engine 1 Black.
  sendLine(engines[0], FastClock);
  sendLine(engines[0], "go");
  int mover = 0;
  int plies = 0;
  std::string moves;
  std::string ending = "move cap";
  for (;;) {
    std::string text;
    const Answer answer = nextAnswer(engines[mover], text);
    ASSERT_NE(answer, Answer::Silent) << "engine " << mover << " stalled after: " << moves << "\n"
                                      << engines[mover].seen;
    ASSERT_NE(answer, Answer::Refused) << "engine " << mover << " answered \"" << text << "\" after: " << moves;
    if (answer == Answer::GameOver) {
      ending = text;
      break;
    }
    moves += text + " ";
    mover ^= 1;
    if (++plies >= PlyCap) {
      // The last move is only recorded, so that both boards end equal.
      sendLine(engines[mover], "force");
      sendLine(engines[mover], text);
      break;
    }
    sendLine(engines[mover], FastClock);
    sendLine(engines[mover], text);
  }

  std::string pictures[2];
  for (int i = 0; i < 2; ++i) {
    sendLine(engines[i], "quit");
    EXPECT_EQ(stopEngine(engines[i]), 0) << "engine " << i << " did not end cleanly";
    pictures[i] = quitPicture(transcript_detail::readFile(dirs[i] + "/Tarzo.log"));
    removeDir(dirs[i]);
  }
  EXPECT_GE(plies, 1) << ending;
  // After the last move both engines hold the same board.
  EXPECT_EQ(pictures[0], pictures[1]) << moves << ending;
  EXPECT_EQ(pictures[0].size(), 8u * 17u);
  RecordProperty("moves", moves);
  RecordProperty("ending", ending);
}

}  // namespace
