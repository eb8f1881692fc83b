// Shared set-up for the book tests: a private scratch directory, byte-level book files, and restoring the keys, the book and the position.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "book/book.h"
#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace book_test {

constexpr int RecordSize = 16;

// The file layout written out by hand, independent of the code under test.
inline std::string encodeRecord(std::uint64_t key, std::uint16_t side, std::uint32_t count) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(key >> (8 * i)));
  bytes.push_back(static_cast<char>(side & 0xFF));
  bytes.push_back(static_cast<char>(side >> 8));
  bytes.push_back(0);
  bytes.push_back(0);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(count >> (8 * i)));
  return bytes;
}

struct Record {
  std::uint64_t key;
  std::uint16_t side;
  std::uint32_t count;
  bool operator==(const Record& o) const { return key == o.key && side == o.side && count == o.count; }
};

inline std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << "{key " << std::hex << r.key << std::dec << ", side " << r.side << ", count " << r.count << "}";
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// For a child about to run out of memory: its address space capped at what it maps now and room more;
// the child ends with status 3 when the cap cannot be set.
inline void capAddressSpace(rlim_t room) {
  std::ifstream status("/proc/self/statm");
  unsigned long pages = 0;
  status >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
  const rlimit space{limit, limit};
  if (setrlimit(RLIMIT_AS, &space) != 0) std::_Exit(3);
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::uint64_t littleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The records of "book.bin", decoded byte by byte.
inline std::vector<Record> readBookFile() {
  const std::string bytes = readBytes("book.bin");
  std::vector<Record> records;
  for (std::size_t at = 0; at + RecordSize <= bytes.size(); at += RecordSize) {
    EXPECT_EQ(littleEndian(bytes, at + 10, 2), 0u) << "reserved field of record " << at / RecordSize;
    records.push_back({littleEndian(bytes, at, 8), static_cast<std::uint16_t>(littleEndian(bytes, at + 8, 2)),
                       static_cast<std::uint32_t>(littleEndian(bytes, at + 12, 4))});
  }
  return records;
}

inline void writeBookFile(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& r : records) bytes += encodeRecord(r.key, r.side, r.count);
  writeBytes("book.bin", bytes);
}

// Legal moves of side in the current position, as the root list is built.
inline void buildRootList(MoveList& list, std::uint8_t side) {
  generateAllMoves(thePosition, RootPly, side, list);
  filterLegalMoves(list, thePosition, RootPly, side);
}

// The root-list entry going from one square to another (coordinates such as "e2e4").
inline ScoredMove rootMove(const MoveList& list, const char* coordinates) {
  const int from = (coordinates[0] - 'a') + 8 * ('8' - coordinates[1]);
  const int to = (coordinates[2] - 'a') + 8 * ('8' - coordinates[3]);
  for (int i = 0; i < list.count; ++i) {
    if (moveFrom(list.entries[i].move) == from && moveTo(list.entries[i].move) == to) return list.entries[i];
  }
  ADD_FAILURE() << "no move " << coordinates;
  return ScoredMove{0, 0};
}

// Key of the position reached from the initial position by the given coordinate moves.
inline std::uint64_t keyAfter(const std::vector<const char*>& moves) {
  static Position scratch;
  scratch = thePosition;
  resetPosition(thePosition);
  setupPosition(thePosition);
  std::uint8_t side = White;
  static MoveList list;
  for (const char* text : moves) {
    buildRootList(list, side);
    makeGameMove(thePosition, rootMove(list, text), side);
    side ^= 1;
  }
  const std::uint64_t key = thePosition.hashKey;
  thePosition = scratch;
  return key;
}

// Every test runs in a directory of its own (tests may run in parallel in one working directory)
// and leaves the keys, the in-memory book, the position and the side to move as it found them.
class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPosition() = thePosition;
    savedSide = game.sideToMove;
    std::memcpy(savedKeys, ZobristKeys, sizeof savedKeys);
    savedBook.assign(openingBook.entries, openingBook.entries + openingBook.entryCount);
    home = std::filesystem::current_path();
    char pattern[] = "booktest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = home / pattern;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    resetPosition(thePosition);
    setupPosition(thePosition);
    game.sideToMove = White;
  }

  void TearDown() override {
    std::memcpy(ZobristKeys, savedKeys, sizeof savedKeys);
    // The start-up book comes back through the loader itself.
    std::remove("book.bin");
    std::string bytes;
    for (const BookEntry& e : savedBook) {
      bytes += encodeRecord((static_cast<std::uint64_t>(e.keyHigh) << 32) | e.keyLow, e.side, e.count);
    }
    writeBytes("book.bin", bytes);
    loadBook();
    thePosition = savedPosition();
    game.sideToMove = savedSide;
    EXPECT_EQ(chdir(home.c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  static Position& savedPosition() {
    static Position saved;  // over a megabyte: never on the stack
    return saved;
  }

  std::uint8_t savedSide = White;
  std::uint64_t savedKeys[12][64] = {};
  std::vector<BookEntry> savedBook;
  std::filesystem::path home, dir;
};

}  // namespace book_test
