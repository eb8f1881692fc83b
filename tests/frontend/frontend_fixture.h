// Shared set-up for the front-end tests: positions from FEN, the journal file, scripted standard input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"
#include "frontend/frontend.h"
#include "frontend/inputreader.h"
#include "search/search.h"

namespace frontend_test {

// Test programs of one folder share a working directory and may run side by side: each process
// moves into a fresh directory of its own, removed when the process ends.
inline void enterPrivateWorkDir() {
  struct PrivateDir {
    std::string path;
    PrivateDir() {
      std::string pattern = (std::filesystem::temp_directory_path() / "tarzo-frontend-XXXXXX").string();
      if (mkdtemp(pattern.data()) != nullptr && chdir(pattern.c_str()) == 0) path = pattern;
    }
    ~PrivateDir() {
      if (path.empty()) return;
      std::error_code ignored;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
      std::filesystem::remove_all(path, ignored);
    }
  };
  static PrivateDir dir;
  ASSERT_FALSE(dir.path.empty()) << "no private working directory";
}

inline std::string readJournal() {
  std::ifstream in("Tarzo.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void clearJournal() { std::remove("Tarzo.log"); }

// Puts a fixed text on descriptor 0, so the command arguments are read from it.
inline void feedInput(const std::string& text) {
  const std::string path = "scripted_input.txt";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_GE(dup2(fd, 0), 0);
  close(fd);
  resetInputBuffer();
}

// Every test starts from the initial position, the initial flags and an empty journal, and leaves them so.
class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enterPrivateWorkDir();
    restoreGameState();
  }
  void TearDown() override {
    restoreGameState();
    feedInput("");
  }

  static void restoreGameState() {
    resetPosition(thePosition);
    setupPosition(thePosition);
    resetFrontEnd();
    clearJournal();
  }

  static void setPosition(const char* fen) {
    const char* error = nullptr;
    ASSERT_TRUE(loadFen(thePosition, fen, game.sideToMove, &error)) << fen << ": " << (error ? error : "");
  }
};

// A front-end test with a small transposition table of its own, in place of the process's while it runs.
class OwnTableTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    session.postThinking = 0;
    savedTable = transTable;
    transTable = new TTableTrans(1);
  }
  void TearDown() override {
    resetSearchChoice();
    // The table and whatever tables a test made for the session go, and the next test starts without them.
    releaseSearchTables();
    transTable = savedTable;
    FrontEndTest::TearDown();
  }

 private:
  TTableTrans* savedTable = nullptr;
};

}  // namespace frontend_test
