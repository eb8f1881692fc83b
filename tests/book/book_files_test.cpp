// Book and key files: record layout, loading, writing, and the key file's order and the faults that refuse it.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book_fixture.h"

namespace book_test {
namespace {

using BookFiles = BookTest;

// Fields chosen so that every byte differs: a swapped or misplaced byte shows.
const std::vector<Record> SampleRecords = {
    {0x0123456789ABCDEFull, 1, 11},
    {0xF0E1D2C3B4A59687ull, 0, 5},
    {0x1122334455667788ull, 0, STARTING_SECTION_WEIGHT + 3},
    {0, 1, 50},  // empty slot: key 0
};

// The loader filters nothing: the low count and the empty slot with key 0 arrive as well, in file
// order. The size is checked with ASSERT because the loop indexes the entries by it.
TEST_F(BookFiles, LoadReadsEveryRecordInFileOrder) {
  writeBookFile(SampleRecords);
  loadBook();
  ASSERT_EQ(openingBook.entryCount, static_cast<std::int32_t>(SampleRecords.size()));
  for (std::size_t i = 0; i < SampleRecords.size(); ++i) {
    const BookEntry& e = openingBook.entries[i];
    const Record loaded{(static_cast<std::uint64_t>(e.keyHigh) << 32) | e.keyLow, e.side, e.count};
    EXPECT_EQ(loaded, SampleRecords[i]) << "entry " << i;
  }
}

// Of the four samples the second is dropped for its count of 5 and the fourth for its key of 0,
// although its count is 50. The first, with 11, lies just above the limit of ten.
TEST_F(BookFiles, WriteKeepsNonEmptyRecordsAboveTenInSlotOrder) {
  writeBookFile(SampleRecords);
  loadBook();
  // With the loaded file gone, whatever is read back below must come from writeBook.
  std::remove("book.bin");
  ASSERT_TRUE(writeBook(openingBook.entries, openingBook.entryCount, "book.bin"));
  const std::vector<Record> expected = {SampleRecords[0], SampleRecords[2]};
  EXPECT_EQ(readBookFile(), expected);
  // Byte for byte the records the loader read.
  EXPECT_EQ(readBytes("book.bin"), encodeRecord(SampleRecords[0].key, 1, 11) +
                                       encodeRecord(SampleRecords[2].key, 0, STARTING_SECTION_WEIGHT + 3));
}

// A record takes 16 bytes, so the 35 bytes are two records and three left over. The lookup of the
// second key shows that the last whole record is still usable.
TEST_F(BookFiles, TrailingPartialRecordIsIgnored) {
  std::string bytes = encodeRecord(0xAAAA, 1, 20) + encodeRecord(0xBBBB, 0, 30) + "xyz";
  ASSERT_EQ(bytes.size(), 35u);
  writeBytes("book.bin", bytes);
  loadBook();
  ASSERT_EQ(openingBook.entryCount, 2);
  EXPECT_EQ(bookLookup(0xBBBB, 0), 30u);
}

TEST_F(BookFiles, EmptyFileGivesEmptyBookSilently) {
  // A book is loaded first, so that the checks at the end show the empty file replacing it rather
  // than a book that was empty all along.
  writeBookFile({{0xAAAA, 1, 20}});
  loadBook();
  writeBytes("book.bin", "");
  testing::internal::CaptureStderr();
  loadBook();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(openingBook.entryCount, 0);
  EXPECT_EQ(bookLookup(0xAAAA, 1), 0u);
}

// Unlike an empty file, a missing one leaves the book loaded before in place and is reported on
// stderr.
TEST_F(BookFiles, MissingFileIsReportedAndBookStays) {
  writeBookFile({{0xAAAA, 1, 20}});
  loadBook();
  std::remove("book.bin");
  testing::internal::CaptureStderr();
  loadBook();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open book file.\n");
  EXPECT_EQ(bookLookup(0xAAAA, 1), 20u);
}

// A book above the limit is refused whole, however its size would read cut to 32 bits (40 GB as no
// record, 64 GB and 16,000 bytes as 1,000); sparse files cost no disk.
TEST_F(BookFiles, BookLargerThanTheLimitIsRefusedWithItsSizeAndBookStays) {
  writeBookFile({{0xAAAA, 1, 20}});
  loadBook();
  constexpr std::int64_t Gigabyte = std::int64_t{1} << 30;
  for (const std::int64_t size : {MaxBookBytes + 16, 40 * Gigabyte, 64 * Gigabyte + 16000}) {
    SCOPED_TRACE(size);
    writeBytes("big.bin", "");
    ASSERT_EQ(truncate("big.bin", size), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadBook("big.bin"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not open book file: big.bin is larger than 1 GB (1073741824 bytes).\n");
    EXPECT_EQ(openingBook.entryCount, 1);
    EXPECT_EQ(bookLookup(0xAAAA, 1), 20u);
  }
  std::remove("big.bin");
}

#if !defined(__SANITIZE_ADDRESS__)
// A book within the limit whose records find no memory: the keys read for it may be in use already, so no
// older book stays to be read with them, and the engine says so.
TEST_F(BookFiles, BookWithoutMemoryLeavesNoBookAndSaysSo) {
  auto loadWithoutMemory = [] {
    writeBookFile({{0xAAAA, 1, 20}});
    loadBook();
    writeBytes("big.bin", "");
    if (truncate("big.bin", MaxBookBytes / 2) != 0) std::_Exit(3);
    capAddressSpace(64u << 20);
    const bool loaded = loadBook("big.bin");
    std::_Exit(!loaded && openingBook.entryCount == 0 && bookLookup(0xAAAA, 1) == 0 ? 0 : 1);
  };
  EXPECT_EXIT(loadWithoutMemory(), testing::ExitedWithCode(0),
              "Could not open book file: not enough memory for big.bin; playing without a book.");
  std::remove("big.bin");
}
#endif

TEST_F(BookFiles, UncreatableBookFileAnswersFalse) {
  // This succeeds only if nothing named book.bin exists yet. The directory is removed again at the
  // end, or it would block later use of the name.
  ASSERT_EQ(mkdir("book.bin", 0755), 0);  // a directory cannot be opened for writing
  testing::internal::CaptureStderr();
  EXPECT_FALSE(writeBook(openingBook.entries, openingBook.entryCount, "book.bin"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the build that called it says why
  rmdir("book.bin");
}

// The file holds 64 squares x 12 tables x 8 bytes = 6144 bytes. The square is the outer index, the
// reverse of ZobristKeys[table][square], so table 11 on square 63 starts at (63 * 12 + 11) * 8 =
// 6136 and ends the file.
TEST_F(BookFiles, KeyFileHoldsKeysSquareBySquareAndReadsBack) {
  ASSERT_TRUE(writeBookKeys("bookc.bin"));
  const std::string bytes = readBytes("bookc.bin");
  ASSERT_EQ(bytes.size(), 6144u);
  for (int sq = 0; sq < 64; ++sq) {
    for (int t = 0; t < 12; ++t) {
      ASSERT_EQ(littleEndian(bytes, static_cast<std::size_t>(sq * 12 + t) * 8, 8), ZobristKeys[t][sq])
          << "table " << t << " square " << sq;
    }
  }
  const std::uint64_t written = ZobristKeys[11][63];
  // The first and last keys are damaged in memory, so reading back has to restore both ends of the
  // table. This also leaves the global keys as they were.
  ZobristKeys[11][63] ^= 0xFFFF;
  ZobristKeys[0][0] = 0;
  ASSERT_EQ(readBookKeys(), KeyFile::Read);
  EXPECT_EQ(ZobristKeys[11][63], written);
  EXPECT_EQ(ZobristKeys[0][0], littleEndian(bytes, 0, 8));
}

// A missing file has its own answer, distinct from Refused: no message is printed, and the key
// looked at stays as it was.
TEST_F(BookFiles, MissingKeyFileIsNoError) {
  const std::uint64_t before = ZobristKeys[3][17];
  testing::internal::CaptureStderr();
  EXPECT_EQ(readBookKeys(), KeyFile::Missing);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ZobristKeys[3][17], before);
}

// Each faulty file must be refused as a whole, with its reason on stderr and in the log, and
// without one key changed. An empty file counts as faulty here, not as missing.
TEST_F(BookFiles, DoubtfulKeyFileIsRefusedWithItsReasonAndTheKeysStay) {
  ASSERT_TRUE(writeBookKeys("bookc.bin"));
  const std::string good = readBytes("bookc.bin");
  std::string repeated = good;
  repeated.replace(8 * 700, 8, good, 8 * 5, 8);  // table 5 on square 0 again as table 4 on square 58
  std::string zero = good;
  // Key 300 is table 0 on square 25. The replacement is also eight bytes long, so the size stays
  // right and only the check of the keys themselves can refuse the file.
  zero.replace(8 * 300, 8, std::string(8, '\0'));
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, 6143), "Key file bookc.bin holds 6143 bytes, not 6144"},
      {"empty", "", "Key file bookc.bin holds 0 bytes, not 6144"},
      {"too long", good + "x", "Key file bookc.bin holds more than 6144 bytes, not 6144"},
      {"all zeros", std::string(6144, '\0'), "Key file bookc.bin holds a zero or repeated key"},
      {"one zero key", zero, "Key file bookc.bin holds a zero or repeated key"},
      {"one key twice", repeated, "Key file bookc.bin holds a zero or repeated key"},
  };
  for (const Case& c : cases) {
    writeBytes("bookc.bin", c.bytes);
    // The whole table is saved, since a reader that copied keys before finding the fault would
    // change only some of them.
    std::uint64_t before[12][64];
    std::memcpy(before, ZobristKeys, sizeof before);
    // The log is removed before each case, so that it can be compared with this one message alone.
    std::remove("Tarzo.log");
    testing::internal::CaptureStderr();
    EXPECT_EQ(readBookKeys(), KeyFile::Refused) << c.what;
    const std::string message = std::string(c.reason) + ": starting without the book\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message) << c.what;
    EXPECT_EQ(readBytes("Tarzo.log"), message) << c.what;
    EXPECT_EQ(std::memcmp(before, ZobristKeys, sizeof before), 0) << c.what;
  }

  // A directory in its place cannot be read.
  std::remove("bookc.bin");
  ASSERT_EQ(mkdir("bookc.bin", 0755), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(readBookKeys(), KeyFile::Refused);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Key file bookc.bin cannot be read: starting without the book\n");
  rmdir("bookc.bin");
}

// The writer reports failure only through its result and prints nothing, like writeBook.
TEST_F(BookFiles, UnwritableKeyFileAnswersFalse) {
  ASSERT_EQ(mkdir("bookc.bin", 0755), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(writeBookKeys("bookc.bin"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  rmdir("bookc.bin");
}

}  // namespace
}  // namespace book_test
