// The position-file loader: the board field and the side letter of a file's first line, refused files.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "notation/positionfile.h"

namespace {

// Drives loadPosition with small files written to disk and checks the one global thePosition that
// it fills. Most tests first put a different position there with setFen, so that fields the loader
// forgot to set, or changed before refusing, show up. loadText then writes the file and returns
// the loader's answer: the side to move, or PositionNotLoaded. As the global outlives each test,
// TearDown deletes the file and sets up the initial position again.
const std::string InitialField = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
const char* const AfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// The men, the key and the history length of the global position: what a refused file leaves as it was.
std::string positionState() {
  // The explicit length of 64 matters: empty squares are zero bytes, and a string built without it
  // would stop at the first one.
  return std::string(reinterpret_cast<const char*>(thePosition.board), 64) + " key " +
         std::to_string(thePosition.hashKey) + " moves " + std::to_string(thePosition.moveCount);
}

void expectConsistent() {
  const char* why = nullptr;
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;
}

void setFen(const char* fen) {
  std::uint8_t side = White;
  const char* error = nullptr;
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_TRUE(loadFen(thePosition, fen, side, &error)) << fen << ": " << (error ? error : "");
}

class PositionFile : public ::testing::Test {
 protected:
  void TearDown() override {
    std::remove(fileName().c_str());
    resetPosition(thePosition);
    setupPosition(thePosition);
  }

  // Named after the test: tests of this program may run at the same time in one directory.
  static std::string fileName() {
    // current_test_info() is null outside a running test, so call this only from a test body,
    // SetUp or TearDown.
    return std::string("position_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  }

  // Writes text as the file and loads it: the side to move, or PositionNotLoaded.
  static int loadText(const std::string& text) {
    // Binary mode keeps "\r" and "\n" as the case wrote them.
    std::FILE* file = std::fopen(fileName().c_str(), "wb");
    EXPECT_NE(file, nullptr);
    // ASSERT_NE needs a void function, so the null file is checked by EXPECT_NE and then left by
    // hand.
    if (file == nullptr) return PositionNotLoaded;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return loadPosition(thePosition, fileName().c_str());
  }
};

TEST_F(PositionFile, LoaderReadsTheBoardFieldAndTheSideToMove) {
  struct Case {
    const char* name;
    std::string text;
    std::uint8_t side;
  };
  const Case cases[] = {
      {"white to move", InitialField + " w", White},
      {"black to move", InitialField + " b", Black},
      {"rest of the file not read", InitialField + " w KQkq - 0 1\nanything", White},
      {"no slashes", "rnbqkbnrpppppppp8888PPPPPPPPRNBQKBNR w", White},
      {"carriage returns and tabs skipped", "rnbqkbnr/pppppppp/8/8/\r8/8/\tPPPPPPPP/RNBQKBNR w\r\n", White},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setFen(AfterE4Fen);
    // Rights already lost must not survive the load.
    thePosition.castleLost[RootPly] = WhiteShortLost | BlackLongLost;
    EXPECT_EQ(loadText(c.text), c.side);
    // Key and board are copied now because the reference position is built in the same global. The
    // Black-to-move case expects the same key too, so the side to move is no part of hashKey.
    const std::uint64_t loadedKey = thePosition.hashKey;
    const std::vector<std::int8_t> loadedBoard(thePosition.board, thePosition.board + 64);
    resetPosition(thePosition);
    setupPosition(thePosition);
    EXPECT_EQ(loadedKey, thePosition.hashKey);
    EXPECT_EQ(loadedBoard, std::vector<std::int8_t>(thePosition.board, thePosition.board + 64));
  }
}

TEST_F(PositionFile, LoadedPositionStartsWithAllRightsNoEnPassantAndNoHistory) {
  setFen(AfterE4Fen);
  thePosition.castleLost[RootPly] = WhiteShortLost | BlackLongLost;
  thePosition.fiftyCount = 7;
  ASSERT_EQ(loadText(InitialField + " b"), Black);
  EXPECT_EQ(thePosition.castleLost[RootPly], 0);
  EXPECT_EQ(thePosition.epSquareWhite[RootPly], NO_SQUARE);
  EXPECT_EQ(thePosition.epSquareBlack[RootPly], NO_SQUARE);
  EXPECT_EQ(thePosition.moveCount, 0);
  EXPECT_EQ(thePosition.fiftyCount, 0);
  expectConsistent();
}

TEST_F(PositionFile, SevenSquareRankLeavesItsEighthSquareEmpty) {
  // The first rank names seven men, a8 to g8, and the slash moves on to a7. Were the slash merely
  // skipped, the first pawn would land on h8.
  ASSERT_EQ(loadText("rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"), White);
  EXPECT_EQ(thePosition.board[squareFromText("h8")], 0);
  EXPECT_EQ(thePosition.board[squareFromText("g8")], -Knight);
  EXPECT_EQ(thePosition.board[squareFromText("a7")], -Pawn);
  EXPECT_EQ(thePosition.blackCount[Rook], 1);
  expectConsistent();
}

TEST_F(PositionFile, RefusedFilesLeaveThePreviousPosition) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Tabs are skipped elsewhere, so the 300 tabs refuse their file by length alone: they push the
  // side letter beyond what is read.
  const Case cases[] = {
      {"letter naming no piece", "rnbqkbnr/ppppXppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"},
      {"no side letter", InitialField},
      {"blank and no side letter", InitialField + " "},
      {"two blanks", InitialField + "  w"},
      {"side letter on the next line", InitialField + "\nw"},
      {"other side letter", InitialField + " W"},
      {"man past h1", InitialField + "/P w"},
      {"empty squares past h1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR9 w"},
      {"no kings", "8/8/8/8/8/8/8/8 w"},
      {"no White king", "4k3/8/8/8/8/8/8/8 w"},
      {"two White kings", "4k3/8/8/8/8/8/8/3KK3 w"},
      {"side to move can take the king", "4k3/8/8/8/8/8/8/4R1K1 w"},
      {"White pawn on the last rank", "P3k3/8/8/8/8/8/8/4K3 w"},
      {"Black pawn on the first rank", "4k3/8/8/8/8/8/8/p3K3 b"},
      {"empty file", ""},
      {"board field over two lines", "rnbqkbnr/pppppppp/8/8/\n8/8/PPPPPPPP/RNBQKBNR w"},
      {"side letter past the part of the line read", "rnbqkbnr/pppppppp/8/8/" + std::string(300, '\t') +
                                                          "8/8/PPPPPPPP/RNBQKBNR w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew each round, so a case that wrongly loads cannot spoil the next one's starting
    // point.
    setFen(AfterE4Fen);
    const std::string before = positionState();
    EXPECT_EQ(loadText(c.text), PositionNotLoaded);
    EXPECT_EQ(positionState(), before);
    expectConsistent();
  }
  // Files that cannot be read, or never end: refused at once.
  for (const char* name : {"no-such-position-file.txt", ".", "/dev/zero"}) {
    SCOPED_TRACE(name);
    const std::string before = positionState();
    // Called directly, since loadText would write a file of that name. The first name fails to
    // open, "." is a directory, and /dev/zero gives zero bytes without a line end, so reading must
    // be bounded.
    EXPECT_EQ(loadPosition(thePosition, name), PositionNotLoaded);
    EXPECT_EQ(positionState(), before);
  }
}

TEST_F(PositionFile, KingInCheckOnTheOtherSideIsAccepted) {
  // The same board with "w" is refused above: the rook on e1 attacks e8 along the open file, which
  // is an ordinary check only when Black is to move.
  EXPECT_EQ(loadText("4k3/8/8/8/8/8/8/4R1K1 b"), Black);
  EXPECT_EQ(thePosition.whiteKingSquare, squareFromText("g1"));
}

}  // namespace
