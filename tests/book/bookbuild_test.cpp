// Book creation from opening text: sections and weights, the more-than-ten rule, slots, illegal moves, word cutting, the game kept, failed builds.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book_fixture.h"

namespace book_test {
namespace {

class BookCreate : public BookTest {
 protected:
  // Writes the source text and builds the book from it; answers what went to the standard error.
  static std::string build(const std::string& source) {
    writeBytes("source.txt", source);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    createBook("source.txt");
    testing::internal::GetCapturedStdout();
    return testing::internal::GetCapturedStderr();
  }

  static std::string repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
  }

  // The count of a position in the creation table (0 when absent).
  static std::uint32_t tableCount(const std::vector<const char*>& moves, std::uint8_t mover) {
    return bookLookup(keyAfter(moves), mover);
  }
};

const std::string ItalianLine = "[Game]\n1. e4 e5 2. Nf3 Nc6\n";

std::vector<Record> italianRecords(std::uint32_t count) {
  return {{keyAfter({"e2e4"}), White, count},
          {keyAfter({"e2e4", "e7e5"}), Black, count},
          {keyAfter({"e2e4", "e7e5", "g1f3"}), White, count},
          {keyAfter({"e2e4", "e7e5", "g1f3", "b8c6"}), Black, count}};
}

// The file is written in slot order; compare as sets of records.
std::vector<Record> sorted(std::vector<Record> records) {
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
  return records;
}

TEST_F(BookCreate, ElevenOccurrencesInTheNormalSectionEnterTheFileTenDoNot) {
  EXPECT_EQ(build("[Normal book]\n" + repeat(ItalianLine, 11)), "");
  EXPECT_EQ(sorted(readBookFile()), sorted(italianRecords(11)));

  EXPECT_EQ(build("[Normal book]\n" + repeat(ItalianLine, 10)), "");
  EXPECT_EQ(readBytes("book.bin"), "");
  // The in-memory book still holds them.
  EXPECT_EQ(openingBook.entryCount, 1 << 20);
  EXPECT_EQ(tableCount({"e2e4", "e7e5"}, Black), 10u);
}

TEST_F(BookCreate, StartingSectionWeightsEnterTheFileAtOnce) {
  build("[Starting book]\n1. e4 e5 2. Nf3 Nc6\n");
  EXPECT_EQ(sorted(readBookFile()), sorted(italianRecords(STARTING_SECTION_WEIGHT)));
}

TEST_F(BookCreate, SharedFirstMoveAddsOne) {
  build("[Starting book]\n1. e4 e5\n[Sicilian]\n1. e4 c5\n");
  EXPECT_EQ(tableCount({"e2e4"}, White), STARTING_SECTION_WEIGHT + 1);
  EXPECT_EQ(tableCount({"e2e4", "e7e5"}, Black), STARTING_SECTION_WEIGHT);
  EXPECT_EQ(tableCount({"e2e4", "c7c5"}, Black), STARTING_SECTION_WEIGHT);
  EXPECT_EQ(readBookFile().size(), 3u);
}

TEST_F(BookCreate, SectionHoldsAcrossLinesAndLaterBuilds) {
  build("[Normal book]\n[a]\n1. d4\n[Starting book]\n[b]\n1. c4\n[Some tag]\n1. Nf3\n");
  EXPECT_EQ(tableCount({"d2d4"}, White), 1u);
  EXPECT_EQ(tableCount({"c2c4"}, White), STARTING_SECTION_WEIGHT);
  EXPECT_EQ(tableCount({"g1f3"}, White), STARTING_SECTION_WEIGHT);
  // A new build without a section header goes on in the starting section.
  build("[c]\n1. b3\n");
  EXPECT_EQ(tableCount({"b2b3"}, White), STARTING_SECTION_WEIGHT);
}

TEST_F(BookCreate, PositionsSharingASlotKeepOnlyTheFirst) {
  // Make the key after 1.d4 fall into the slot of the key after 1.e4, with other high bits.
  const std::uint64_t e4 = keyAfter({"e2e4"});
  const std::uint64_t d4 = keyAfter({"d2d4"});
  ZobristKeys[WhitePawns][35] ^= (d4 ^ e4) & 0xFFFFF;  // square d4
  const std::uint64_t collidingD4 = keyAfter({"d2d4"});
  ASSERT_EQ(collidingD4 & 0xFFFFF, e4 & 0xFFFFF);
  ASSERT_NE(collidingD4, e4);

  build("[Normal book]\n" + repeat("[a]\n1. e4\n[b]\n1. d4\n", 11));
  EXPECT_EQ(readBookFile(), (std::vector<Record>{{e4, White, 11}}));
  EXPECT_EQ(bookLookup(collidingD4, White), 0u);
}

TEST_F(BookCreate, SamePositionReachedByTheOtherColourIsDropped) {
  // The queen reaches f3 in one move or in two: the same placement, made by White or by Black.
  const std::vector<const char*> byWhite = {"e2e4", "e7e5", "d1f3"};
  const std::vector<const char*> byBlack = {"e2e4", "e7e5", "d1e2", "g8f6", "e2f3", "f6g8"};
  ASSERT_EQ(keyAfter(byWhite), keyAfter(byBlack));
  build("[Normal book]\n" + repeat("[a]\n1. e4 e5 2. Qf3\n[b]\n1. e4 e5 2. Qe2 Nf6 3. Qf3 Ng8\n", 11));
  EXPECT_EQ(tableCount(byWhite, White), 11u);
  EXPECT_EQ(tableCount(byBlack, Black), 0u);
  EXPECT_EQ(tableCount({"e2e4", "e7e5", "d1e2", "g8f6", "e2f3"}, White), 11u);
}

TEST_F(BookCreate, IllegalMoveIsReportedWithItsLineAndSkipsToTheNextHeader) {
  const std::string source =
      "[Normal book]\n"        // 1
      "[First]\n"              // 2
      "1. e4 e5 {a comment\n"  // 3
      "over two lines}\n"      // 4
      "[Second\n"              // 5: a header spanning a newline
      "tag]\n"                 // 6
      "1. d4 Ke5 Nf6 2. c4\n"  // 7: Ke5 is no move for Black; Nf6 would be
      "Nc3 e5\n"               // 8: still skipped
      "[Third]\n"              // 9
      "1. c4 Qxx7\n";          // 10
  EXPECT_EQ(build(source), "Line: 7, Illegal move: Ke5\nLine: 10, Illegal move: Qxx7\n");
  EXPECT_EQ(tableCount({"d2d4"}, White), 1u);  // the moves before the illegal one stay counted
  EXPECT_EQ(tableCount({"d2d4", "g8f6"}, Black), 0u);
  EXPECT_EQ(tableCount({"c2c4"}, White), 1u);
  EXPECT_EQ(tableCount({"e2e4", "e7e5"}, Black), 1u);
}

TEST_F(BookCreate, MoveWordsAreCutAfterNineCharacters) {
  // "e4XXXXXXX" is the word, and no move; the tenth character is read on as source text, here the
  // header of the next opening line.
  EXPECT_EQ(build("[Normal book]\n[a]\n1. e4XXXXXXX[b]\n1. d4 Nf6\n"), "Line: 3, Illegal move: e4XXXXXXX\n");
  EXPECT_EQ(tableCount({"d2d4", "g8f6"}, Black), 1u);
  // A cut word that names no move is reported as it was cut.
  EXPECT_EQ(build("[a]\n1. Nf3abcdefgh\n[b]\n1. e4\n"), "Line: 2, Illegal move: Nf3abcdef\n");
}

TEST_F(BookCreate, TabAfterAMoveBelongsToTheWord) {
  EXPECT_EQ(build("[a]\n1. e4\te5\n[b]\n1. d4\n"), "Line: 2, Illegal move: e4\te5\n");
}

TEST_F(BookCreate, CoordinateWordsMustBeLegalMoves) {
  EXPECT_EQ(build("[a]\n1. e2e5\n[b]\n1. e2e4 e8e7\n"),
            "Line: 2, Illegal move: e2e5\nLine: 4, Illegal move: e8e7\n");
  EXPECT_EQ(tableCount({"e2e4"}, White), 1u);
}

TEST_F(BookCreate, CastlingWordsAreRead) {
  build("[Normal book]\n[a]\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 5. d3 O-O\n");
  EXPECT_EQ(tableCount({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1"}, White), 1u);
  EXPECT_EQ(tableCount({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1", "g8f6", "d2d3", "e8g8"}, Black),
            1u);
}

TEST_F(BookCreate, LinesStartFromTheInitialPositionAndTheGameComesBack) {
  // A game in progress with a double step still open to a capture en passant; the source's first line
  // starts at the top of the file, without a header.
  static MoveList list;
  for (const char* move : {"e2e4", "d7d5", "e4e5", "f7f5"}) {
    buildRootList(list, game.sideToMove);
    makeGameMove(thePosition, rootMove(list, move), game.sideToMove);
    game.sideToMove ^= 1;
  }
  const std::uint64_t gameKey = thePosition.hashKey;
  const std::int32_t whiteSquare = thePosition.epSquareWhite[1];
  const std::int32_t blackSquare = thePosition.epSquareBlack[1];
  EXPECT_EQ(build("1. d4 d5 2. c4\n[b]\n1. e4 c5\n"), "");
  EXPECT_EQ(tableCount({"d2d4", "d7d5", "c2c4"}, White), 1u);
  EXPECT_EQ(tableCount({"e2e4", "c7c5"}, Black), 1u);
  EXPECT_EQ(thePosition.moveCount, 4);
  EXPECT_EQ(thePosition.hashKey, gameKey);
  EXPECT_EQ(thePosition.epSquareWhite[1], whiteSquare);
  EXPECT_EQ(thePosition.epSquareBlack[1], blackSquare);
  EXPECT_EQ(game.sideToMove, White);
  const char* why = nullptr;
  EXPECT_TRUE(positionIsConsistent(thePosition, &why)) << why;
}

TEST_F(BookCreate, OverlongLinesAreCutAtTheLastPlyThatFits) {
  // Knights out and back: a line of 80 plies, then a short line from the initial position.
  const std::string shuffle = repeat("Nf3 Nf6 Ng1 Ng8 ", 20);
  EXPECT_EQ(build("[Normal book]\n[long]\n" + shuffle + "\n[short]\n1. e4\n"), "");
  // 59 plies: the initial placement is reached by Black after plies 4, 8, ..., 56.
  EXPECT_EQ(tableCount({"g1f3", "g8f6", "f3g1", "f6g8"}, Black), 14u);
  EXPECT_EQ(tableCount({"g1f3"}, White), 15u);
  EXPECT_EQ(tableCount({"e2e4"}, White), 1u);
}

// A failed build says why and keeps both files and the book in use.
class FailedBookBuild : public BookCreate {
 protected:
  void SetUp() override {
    BookCreate::SetUp();
    build("[Starting book]\n1. e4 e5\n");
    bookBytes = readBytes("book.bin");
    keyBytes = readBytes("bookc.bin");
    ASSERT_EQ(keyBytes.size(), 6144u);
  }

  // Builds from the named source; expects the messages on standard error, the last of them (the
  // reason) in the journal too, and everything else as it was.
  void expectRefused(const std::string& source, const std::string& messages) {
    std::remove("Tarzo.log");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    createBook(source.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), messages + "\n") << source;
    const std::string reason = messages.substr(messages.rfind('\n') + 1) + "\n";
    const std::string journalContent = readBytes("Tarzo.log");
    const std::size_t size = journalContent.size();
    EXPECT_EQ(journalContent.substr(size < reason.size() ? 0 : size - reason.size()), reason) << source;
    EXPECT_EQ(readBytes("book.bin"), bookBytes) << source;
    EXPECT_EQ(readBytes("bookc.bin"), keyBytes) << source;
    EXPECT_FALSE(std::ifstream("book.bin.tmp").good()) << source;
    EXPECT_FALSE(std::ifstream("bookc.bin.tmp").good()) << source;
    EXPECT_EQ(tableCount({"e2e4", "e7e5"}, Black), STARTING_SECTION_WEIGHT) << source;
  }

  std::string bookBytes, keyBytes;
};

TEST_F(FailedBookBuild, SourceThatCannotBeReadOrHoldsNoMove) {
  writeBytes("comments.txt", "[Starting book]\n{nothing but a comment}\n[Another]\n");
  writeBytes("long.txt", "[a]\n1. e4\n[b]\n1. d4 " + std::string(5000, ' ') + "d5\n");
  expectRefused("no-such-source.txt", "Cannot open book source: no-such-source.txt");
  expectRefused(".", "Cannot read book source: .");
  expectRefused("comments.txt", "No move in book source: comments.txt");
  expectRefused("long.txt", "Book source line 4 is longer than 4095 characters: long.txt");
  expectRefused("/dev/zero", "Book source line 1 is longer than 4095 characters: /dev/zero");

  // Every move refused: each is reported, then the build.
  writeBytes("illegal.txt", "[a]\n1. e5\n[b]\n1. Ke2\n");
  expectRefused("illegal.txt",
                "Line: 2, Illegal move: e5\nLine: 4, Illegal move: Ke2\nNo move in book source: illegal.txt");
}

TEST_F(FailedBookBuild, BookFileThatCannotBeReplaced) {
  std::remove("book.bin");
  ASSERT_EQ(mkdir("book.bin", 0755), 0);  // a file cannot be renamed over a directory
  bookBytes = "";
  writeBytes("source.txt", "[a]\n1. d4\n");
  expectRefused("source.txt", "Could not create book file book.bin");
  rmdir("book.bin");
}

TEST_F(BookCreate, BuildLeavesNoTemporaryFile) {
  build("[Starting book]\n1. e4 e5\n");
  EXPECT_EQ(readBookFile().size(), 2u);
  EXPECT_EQ(readBytes("bookc.bin").size(), 6144u);
  EXPECT_FALSE(std::ifstream("book.bin.tmp").good());
  EXPECT_FALSE(std::ifstream("bookc.bin.tmp").good());
}

TEST_F(BookCreate, ProgressShowsOneDotPerOpeningLine) {
  writeBytes("source.txt", "[a]\n1. e4\n[b]\n1. d4\n[c]\n");
  testing::internal::CaptureStdout();
  createBook("source.txt");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Allocating memory...\n...");
}

TEST_F(BookCreate, HeaderOrCommentLeftOpenStillWritesTheBook) {
  build("[Starting book]\n1. e4 {no end\n");
  EXPECT_EQ(readBookFile().size(), 1u);
  build("[Starting book]\n1. d4 [no end");
  EXPECT_EQ(readBookFile().size(), 1u);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(BookCreate, FailedAllocationWritesNeitherFile) {
  // In a child whose address space has no room for the 16 MB table.
  auto buildWithoutMemory = [] {
    capAddressSpace(8u << 20);
    writeBytes("source.txt", "[Starting book]\n1. e4\n");
    createBook("source.txt");
    const bool written = std::ifstream("book.bin").good() || std::ifstream("bookc.bin").good();
    std::_Exit(written ? 1 : 0);
  };
  EXPECT_EXIT(buildWithoutMemory(), testing::ExitedWithCode(0), "Not enough memory");
}
#endif

}  // namespace
}  // namespace book_test
