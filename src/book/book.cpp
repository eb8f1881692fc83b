// The opening book: its book and key files, probing it for a move, and its state.
#include "book/book.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

// Holds no book until the engine's start-up loads one.
BookState openingBook;

namespace {

constexpr int BookRecordSize = 16;
constexpr int KeyTables = 12;
constexpr int KeySize = 8;
constexpr int KeyCount = 64 * KeyTables;
constexpr long KeyFileSize = KeyCount * KeySize;
// Positions reached this often by the same colour enter "book.bin" (starting-section ones always).
constexpr std::uint32_t MinimumWrittenCount = 11;

// Book moves beyond the two heaviest are never played.
constexpr int MaxBookChoices = 2;
constexpr int BookRandomRange = 32768;
constexpr std::uint32_t MaxBookScore = 0x7FFFFFFF;
constexpr std::uint32_t BookRandomMultiplier = 1103515245;
constexpr std::uint32_t BookRandomIncrement = 12345;

// A fault message holds a file name of up to 255 characters and its sentence.
constexpr int FaultMessageSize = 512;

// Which of the first bookMoves entries of the sorted row variety picks: each as likely as its weight.
int varietyChoice(const MoveList& row, int bookMoves) {
  std::uint64_t total = 0;
  for (int i = 0; i < bookMoves; ++i) total += static_cast<std::uint32_t>(row.entries[i].score);
  std::uniform_int_distribution<std::uint64_t> draw(0, total - 1);
  std::uint64_t ticket = draw(openingBook.varietyGenerator);
  for (int i = 0; i < bookMoves; ++i) {
    const std::uint64_t weight = static_cast<std::uint32_t>(row.entries[i].score);
    if (ticket < weight) return i + 1;
    ticket -= weight;
  }
  return bookMoves;
}

// ---------------------------------------------------------------------------------------------
// Little-endian encoding, so the files read the same on every machine
// ---------------------------------------------------------------------------------------------

void putLe(unsigned char* bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t getLe(const unsigned char* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void encodeEntry(const BookEntry& entry, unsigned char* record) {
  putLe(record, entry.keyLow, 4);
  putLe(record + 4, entry.keyHigh, 4);
  putLe(record + 8, entry.side, 2);
  putLe(record + 10, 0, 2);
  putLe(record + 12, entry.count, 4);
}

BookEntry decodeEntry(const unsigned char* record) {
  BookEntry entry;
  entry.keyLow = static_cast<std::uint32_t>(getLe(record, 4));
  entry.keyHigh = static_cast<std::uint32_t>(getLe(record + 4, 4));
  entry.side = static_cast<std::uint16_t>(getLe(record + 8, 2));
  entry.unused = static_cast<std::uint16_t>(getLe(record + 10, 2));
  entry.count = static_cast<std::uint32_t>(getLe(record + 12, 4));
  return entry;
}

}  // namespace

void reportBookFault(const char* format, ...) {
  char message[FaultMessageSize];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", message);
  reportBookLine(message);
}

// The in-memory book owns its array; a new one frees the old.
void replaceBook(BookEntry* entries, std::int64_t count) {
  delete[] openingBook.entries;
  openingBook.entries = entries;
  openingBook.entryCount = count;
}

// ---------------------------------------------------------------------------------------------
// Book and key files
// ---------------------------------------------------------------------------------------------

namespace {
constexpr const char* DirectoryFault = "is a directory";

// "is larger than 1 GB (1073741824 bytes)", from the limit itself.
const char* tooLargeFault() {
  static char text[64];
  std::snprintf(text, sizeof text, "is larger than %d GB (%lld bytes)", MaxBookGigabytes,
                static_cast<long long>(MaxBookBytes));
  return text;
}
}  // namespace

const char* bookFileFault(const char* path) {
  struct stat status {};
  if (stat(path, &status) != 0) return nullptr;  // opening it says why
  if (S_ISDIR(status.st_mode)) return DirectoryFault;
  // A device or a pipe has no end to read to (/dev/zero) or may never answer.
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  return nullptr;
}

const char* bookFault(const char* path) {
  if (const char* fault = bookFileFault(path)) return fault;
  struct stat status {};
  if (stat(path, &status) == 0 && status.st_size > MaxBookBytes) return tooLargeFault();
  return nullptr;
}

KeyFile readBookKeys(const char* path, const char* outcome) {
  // A directory fails the read below; a device or a pipe is refused before it is read.
  const char* fault = bookFileFault(path);
  if (fault != nullptr && fault != DirectoryFault) {
    reportBookFault("Key file %s %s: %s", path, fault, outcome);
    return KeyFile::Refused;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr && errno == ENOENT) return KeyFile::Missing;
  // Keys that do not match the book would silently corrupt every probe: a doubtful file is refused whole.
  if (file == nullptr) {
    reportBookFault("Key file %s cannot be opened (%s): %s", path, std::strerror(errno), outcome);
    return KeyFile::Refused;
  }
  static unsigned char bytes[KeyFileSize + 1];  // one more, to see a file that is too long
  const std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
  const bool unreadable = std::ferror(file) != 0;
  std::fclose(file);
  if (unreadable) {
    reportBookFault("Key file %s cannot be read: %s", path, outcome);
    return KeyFile::Refused;
  }
  if (static_cast<long>(size) != KeyFileSize) {
    reportBookFault("Key file %s holds %s%ld bytes, not %ld: %s", path,
                    static_cast<long>(size) > KeyFileSize ? "more than " : "", std::min<long>(size, KeyFileSize),
                    KeyFileSize, outcome);
    return KeyFile::Refused;
  }
  std::uint64_t keys[KeyCount];
  for (int i = 0; i < KeyCount; ++i) keys[i] = getLe(bytes + KeySize * i, KeySize);
  // A zero key leaves a man out of the position key, two equal keys let men cancel out: either makes
  // different positions look the same (all zeros give a false repetition a few plies into a game).
  std::uint64_t sorted[KeyCount];
  std::copy(keys, keys + KeyCount, sorted);
  std::sort(sorted, sorted + KeyCount);
  if (sorted[0] == 0 || std::adjacent_find(sorted, sorted + KeyCount) != sorted + KeyCount) {
    reportBookFault("Key file %s holds a zero or repeated key: %s", path, outcome);
    return KeyFile::Refused;
  }
  for (int sq = 0; sq < 64; ++sq) {
    for (int t = 0; t < KeyTables; ++t) ZobristKeys[t][sq] = keys[sq * KeyTables + t];
  }
  return KeyFile::Read;
}

bool loadBook(const char* path) {
  const char* fault = bookFault(path);
  std::FILE* file = fault == nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    // Only the size is worth a word: the other faults keep the note they always had.
    if (fault == tooLargeFault()) {
      std::fprintf(stderr, "Could not open book file: %s %s.\n", path, fault);
    } else {
      std::fputs("Could not open book file.\n", stderr);
    }
    return false;
  }
  struct stat status {};
  const std::int64_t size = fstat(fileno(file), &status) == 0 ? status.st_size : 0;
  const std::int64_t count = size / BookRecordSize;
  BookEntry* entries = count > 0 ? new (std::nothrow) BookEntry[count] : nullptr;
  if (count > 0 && entries == nullptr) {
    std::fclose(file);
    // The keys read for this book may already be in use: an older book would find nothing true with them.
    replaceBook(nullptr, 0);
    std::fprintf(stderr, "Could not open book file: not enough memory for %s; playing without a book.\n", path);
    return false;
  }
  std::int64_t read = 0;
  unsigned char record[BookRecordSize];
  while (read < count && std::fread(record, 1, BookRecordSize, file) == BookRecordSize) {
    entries[read++] = decodeEntry(record);
  }
  std::fclose(file);
  replaceBook(entries, read);
  return true;
}

bool writeBookKeys(const char* fileName) {
  std::FILE* file = std::fopen(fileName, "wb");
  if (file == nullptr) return false;
  unsigned char bytes[KeySize];
  bool ok = true;
  for (int sq = 0; sq < 64; ++sq) {
    for (int t = 0; t < KeyTables; ++t) {
      putLe(bytes, ZobristKeys[t][sq], KeySize);
      ok = ok && std::fwrite(bytes, 1, KeySize, file) == KeySize;
    }
  }
  return std::fclose(file) == 0 && ok;
}

// ---------------------------------------------------------------------------------------------
// Book probing
// ---------------------------------------------------------------------------------------------

std::uint32_t bookLookup(std::uint64_t key, std::uint8_t side) {
  for (std::int64_t i = 0; i < openingBook.entryCount; ++i) {
    const BookEntry& entry = openingBook.entries[i];
    if (entryKey(entry) == key && entry.side == side && entry.count != 0) return entry.count;
  }
  return 0;
}

int bookRandom() {
  // The classic linear congruential generator, upper bits kept: 0..32767, state 1 in a new process.
  openingBook.randomState = openingBook.randomState * BookRandomMultiplier + BookRandomIncrement;
  return static_cast<int>((openingBook.randomState / 65536) % BookRandomRange);
}

int bookChoice(int r, int bookMoves) { return r * bookMoves / BookRandomRange + 1; }

void setBookVariety(bool on, std::uint32_t seed) {
  openingBook.variety = on;
  if (on) openingBook.varietyGenerator.seed(seed);
}

bool bookChooseMove(Position& pos, std::uint8_t side, MoveList& rootList) {
  // The book holds standard chess: a Chess960 game never asks it, even where its men stand alike.
  if (pos.bookMissCount >= 3 || pos.castling.chess960) return false;
  for (int i = 0; i < rootList.count; ++i) {
    ScoredMove& entry = rootList.entries[i];
    makeMove(pos, RootPly, entry, side);
    const std::uint32_t count = bookLookup(pos.hashKey, side);
    unmakeMove(pos, RootPly, entry.move, side);
    // A count read from a file may exceed the signed score range; it still ranks as a book move.
    entry.score = static_cast<std::int32_t>(count < MaxBookScore ? count : MaxBookScore);
  }
  MoveList& row = pos.pvTable[RootPly];
  row.count = rootList.count;
  for (int i = 0; i < rootList.count; ++i) row.entries[i] = rootList.entries[i];
  sortMoveList(row);
  int bookMoves = 0;
  while (bookMoves < row.count && row.entries[bookMoves].score > 0) ++bookMoves;
  row.count = bookMoves;
  if (bookMoves == 0) {
    pos.bookMissCount += 1;
    return false;
  }
  const int choices = bookMoves < MaxBookChoices ? bookMoves : MaxBookChoices;
  const int b = openingBook.variety ? varietyChoice(row, bookMoves) : bookChoice(bookRandom(), choices);
  row.entries[1] = row.entries[b - 1];
  reportBookLine("In book...");
  return true;
}

bool writeBook(const BookEntry* entries, std::int64_t count, const char* fileName) {
  std::FILE* file = std::fopen(fileName, "wb");
  if (file == nullptr) return false;
  unsigned char record[BookRecordSize];
  bool ok = true;
  for (std::int64_t i = 0; i < count; ++i) {
    const BookEntry& entry = entries[i];
    if (entryKey(entry) == 0 || entry.count < MinimumWrittenCount) continue;
    encodeEntry(entry, record);
    ok = ok && std::fwrite(record, 1, BookRecordSize, file) == BookRecordSize;
  }
  return std::fclose(file) == 0 && ok;
}

void unloadBook() {
  delete[] openingBook.entries;
  openingBook = BookState{};
}
