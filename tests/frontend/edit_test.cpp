// Board editor and position loader: edit words, position files, and the refusal of positions the engine cannot play.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book.h"
#include "frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

const std::string InitialField = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
const char* const AfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

int squareOf(const char* name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

struct Snapshot {
  std::int8_t board[64];
  std::uint64_t hashKey;
  std::int32_t moveCount;
  std::uint8_t side;
};

Snapshot snapshot() {
  Snapshot s{};
  std::memcpy(s.board, thePosition.board, sizeof s.board);
  s.hashKey = thePosition.hashKey;
  s.moveCount = thePosition.moveCount;
  s.side = game.sideToMove;
  return s;
}

void expectUnchanged(const Snapshot& before) {
  EXPECT_EQ(std::memcmp(before.board, thePosition.board, sizeof before.board), 0);
  EXPECT_EQ(before.hashKey, thePosition.hashKey);
  EXPECT_EQ(before.moveCount, thePosition.moveCount);
  EXPECT_EQ(before.side, game.sideToMove);
}

void expectConsistent() {
  const char* why = nullptr;
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;
}

class PositionEditing : public FrontEndTest {
 protected:
  void TearDown() override {
    std::remove(positionFile().c_str());
    FrontEndTest::TearDown();
  }

  // Named after the test: tests of this program may run at the same time in one directory.
  static std::string positionFile() {
    return std::string("edit_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  }

  static void writePositionFile(const std::string& text) {
    std::FILE* file = std::fopen(positionFile().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }


  // Feeds words through the game driver, as the main loop does; answers the last reply.
  static std::string play(const std::vector<const char*>& words) {
    char reply[REPLY_SIZE] = {};
    for (const char* word : words) processInput(word, reply);
    return reply;
  }
};

TEST_F(PositionEditing, LoadCommandAnswersWhetherItLoaded) {
  struct Case {
    std::string text;
    const char* answer;
  };
  const Case cases[] = {{InitialField + " w", "Chargement ok."},
                        {"rnbqkbnr/ppppXppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "Chargement pas reussi."}};
  for (const Case& c : cases) {
    writePositionFile(c.text);
    // The file name is read from standard input; a script of this test's own.
    const std::string script = positionFile() + ".in";
    {
      std::ofstream(script, std::ios::binary) << positionFile() << "\n";
    }
    const int fd = open(script.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_GE(dup2(fd, 0), 0);
    close(fd);
    resetInputBuffer();
    std::remove(script.c_str());
    char reply[REPLY_SIZE] = {};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(interpretCommand("loadpos", reply));
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(reply, c.answer);
  }
}

TEST_F(PositionEditing, EditSequencePlacesMenOfBothColours) {
  game.sideToMove = Black;
  EXPECT_EQ(play({"edit", "#", "Ke1", "Qd1", "c", "Ke8", "."}), "");
  EXPECT_EQ(editor.active, 0);
  EXPECT_EQ(game.sideToMove, Black);
  std::int8_t expected[64] = {};
  expected[squareOf("e1")] = King;
  expected[squareOf("d1")] = Queen;
  expected[squareOf("e8")] = -King;
  EXPECT_EQ(std::memcmp(expected, thePosition.board, sizeof expected), 0);
  EXPECT_EQ(thePosition.whiteKingSquare, squareOf("e1"));
  EXPECT_EQ(thePosition.blackKingSquare, squareOf("e8"));
  EXPECT_EQ(thePosition.whiteMaterial, 900);
  expectConsistent();
}

TEST_F(PositionEditing, MalformedEditWordsAreIgnoredAndXEmptiesASquare) {
  const Snapshot initial = snapshot();
  play({"edit"});
  for (const char* word : {"Pa9", "Za4", "pa4", "P", "Pa", "x", "xz1", "Ki1", "cc", "##"}) {
    char reply[REPLY_SIZE] = "not cleared";
    editBoard(thePosition, word, reply);
    EXPECT_STREQ(reply, "") << word;
    EXPECT_EQ(std::memcmp(initial.board, thePosition.board, sizeof initial.board), 0) << word;
  }
  EXPECT_EQ(editor.colorWhite, 1);
  play({"xe1", "Kd3xyz"});  // only the first three characters of a word count
  EXPECT_EQ(thePosition.board[squareOf("e1")], 0);
  EXPECT_EQ(thePosition.board[squareOf("d3")], King);
  EXPECT_EQ(play({"."}), "");
  EXPECT_EQ(thePosition.whiteKingSquare, squareOf("d3"));
  expectConsistent();
}

TEST_F(PositionEditing, EditWithoutClearingRebuildsFromTheBoardAlone) {
  setPosition(AfterE4Fen);
  play({"force", "e7e5"});
  ASSERT_EQ(thePosition.moveCount, 1);
  EXPECT_EQ(play({"edit", "xa2", "Qh4", "."}), "");
  EXPECT_EQ(thePosition.board[squareOf("a2")], 0);
  EXPECT_EQ(thePosition.board[squareOf("h4")], Queen);
  EXPECT_EQ(thePosition.board[squareOf("e5")], -Pawn);
  EXPECT_EQ(thePosition.moveCount, 0);  // the history no longer matches the board
  EXPECT_EQ(thePosition.whiteMaterial, 4000 - 100 + 900);
  expectConsistent();
}

TEST_F(PositionEditing, EditThatCannotBePlayedIsRefusedAndThePositionStays) {
  struct Case {
    const char* name;
    std::vector<const char*> words;
    std::uint8_t side;
  };
  const Case cases[] = {
      {"no Black king", {"edit", "#", "Ke1", "."}, White},
      {"no kings", {"edit", "#", "."}, White},
      {"two White kings", {"edit", "Kd3", "."}, White},
      {"White to move can take the king", {"edit", "#", "Ke1", "Re4", "c", "Ke8", "."}, White},
      {"White pawn on the last rank", {"edit", "#", "Ke1", "Pa8", "c", "Ke8", "."}, White},
      {"Black pawn on the first rank", {"edit", "#", "Ke1", "c", "Ke8", "Ph1", "."}, Black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setPosition(AfterE4Fen);
    game.sideToMove = c.side;
    const Snapshot before = snapshot();
    clearJournal();
    EXPECT_EQ(play(c.words), "tellusererror Illegal position");
    EXPECT_EQ(editor.active, 0);
    expectUnchanged(before);
    expectConsistent();
    EXPECT_NE(readJournal().find("Position refusee: "), std::string::npos) << readJournal();
  }
  // The same set-up with Black to move is legal.
  game.sideToMove = Black;
  EXPECT_EQ(play({"edit", "#", "Ke1", "Re4", "c", "Ke8", "."}), "");
  EXPECT_EQ(thePosition.board[squareOf("e4")], Rook);
}

// A harness running many sessions in one process (the fuzzer) resets the flags between them: an edit a
// session left unfinished must not hand its starting position to the next session's refused edit.
TEST_F(PositionEditing, ResetForgetsAnUnfinishedEdit) {
  play({"edit", "#", "Ke4"});
  resetFrontEnd();
  setPosition(AfterE4Fen);
  const Snapshot before = snapshot();
  EXPECT_EQ(play({"edit", "#", "."}), "tellusererror Illegal position");
  expectUnchanged(before);
}

}  // namespace
}  // namespace frontend_test
