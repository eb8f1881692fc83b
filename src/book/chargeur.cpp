// Opening book files, book probing, book creation, and the position-file loader.
#include "book/book.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "search/search.h"

// Plain constant-initialised globals: they hold no book until the engine's start-up loads one.
BookEntry* bookEntries = nullptr;
std::int32_t bookEntryCount = 0;
std::uint32_t bookRandomState = 1;
bool bookVariety = false;

namespace {

constexpr int BookRecordSize = 16;
constexpr int KeyTables = 12;
constexpr int KeySize = 8;
constexpr int KeyCount = 64 * KeyTables;
constexpr long KeyFileSize = KeyCount * KeySize;
// A build writes both files beside the old ones under these names and renames them over them when whole.
constexpr const char* BookBuildName = "book.bin.tmp";
constexpr const char* KeyBuildName = "bookc.bin.tmp";

// The creation table: 2^20 slots, indexed by the low bits of the position key.
constexpr std::int32_t BookTableSlots = 1 << 20;
constexpr std::uint32_t BookSlotMask = BookTableSlots - 1;
// Positions reached this often by the same colour enter "book.bin" (starting-section ones always).
constexpr std::uint32_t MinimumWrittenCount = 11;
constexpr std::uint32_t NormalSectionWeight = 1;

// Book moves beyond the two heaviest are never played.
constexpr int MaxBookChoices = 2;
constexpr int BookRandomRange = 32768;
constexpr std::uint32_t MaxBookScore = 0x7FFFFFFF;
constexpr std::uint32_t BookRandomMultiplier = 1103515245;
constexpr std::uint32_t BookRandomIncrement = 12345;

// Source text of book creation, read a line at a time: a line may hold this many characters with its
// newline, and a longer one makes the whole source unreadable.
constexpr int SourceLineSize = 4096;
constexpr int HeaderSize = 256;         // 255 characters and the terminator
constexpr int MaxMoveWordLength = 9;
constexpr const char* MoveStartCharacters = "PNBRQKpnrqkabcdefghOo";
// makeMove writes the per-ply state of index ply + 1, so an opening line holds moves at plies 0..58.
constexpr int MaxLinePlies = PLY_SLOTS - 1;

// A fault message holds a file name of up to 255 characters and its sentence.
constexpr int FaultMessageSize = 512;

// The generator of book variety, seeded whenever variety is turned on.
std::mt19937 varietyGenerator;

// Which of the first bookMoves entries of the sorted row variety picks: each as likely as its weight.
int varietyChoice(const MoveList& row, int bookMoves) {
  std::uint64_t total = 0;
  for (int i = 0; i < bookMoves; ++i) total += static_cast<std::uint32_t>(row.entries[i].score);
  std::uniform_int_distribution<std::uint64_t> draw(0, total - 1);
  std::uint64_t ticket = draw(varietyGenerator);
  for (int i = 0; i < bookMoves; ++i) {
    const std::uint64_t weight = static_cast<std::uint32_t>(row.entries[i].score);
    if (ticket < weight) return i + 1;
    ticket -= weight;
  }
  return bookMoves;
}

// The section the last successful build ended in, where the next one starts.
bool startingSection = false;

// A fault of the book files or of a build: one line on standard error and the same in the journal.
void reportBookFault(const char* format, ...) __attribute__((format(printf, 1, 2)));
void reportBookFault(const char* format, ...) {
  char message[FaultMessageSize];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", message);
  journalText(journal, message);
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

std::uint64_t entryKey(const BookEntry& entry) {
  return (static_cast<std::uint64_t>(entry.keyHigh) << 32) | entry.keyLow;
}

// The in-memory book owns its array; a new one frees the old.
void replaceBook(BookEntry* entries, std::int32_t count) {
  delete[] bookEntries;
  bookEntries = entries;
  bookEntryCount = count;
}

// ---------------------------------------------------------------------------------------------
// Reading the opening text
// ---------------------------------------------------------------------------------------------

enum class SourceFault { None, LineTooLong, Unreadable };

struct SourceReader {
  std::FILE* file;
  int line;  // 1 + newlines read so far
  char text[SourceLineSize];  // the line being read, its newline included
  int length;
  int at;  // next character of text
  SourceFault fault;
};

// Reads the next line; false at the end of the source or at a fault, which stays.
bool readSourceLine(SourceReader& in) {
  in.length = 0;
  in.at = 0;
  for (int c = std::getc(in.file); c != EOF; c = std::getc(in.file)) {
    if (in.length == SourceLineSize) {
      in.fault = SourceFault::LineTooLong;
      return false;
    }
    in.text[in.length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (std::ferror(in.file)) in.fault = SourceFault::Unreadable;
  return in.fault == SourceFault::None && in.length > 0;
}

// The next character as getc gives it, EOF at the end of the source or once it has a fault.
int nextChar(SourceReader& in) {
  if (in.at == in.length && (in.fault != SourceFault::None || !readSourceLine(in))) return EOF;
  const int c = static_cast<unsigned char>(in.text[in.at++]);
  if (c == '\n') in.line += 1;
  return c;
}

// Reads up to "]" (or the end of the file), keeping at most 255 characters of the header.
void readHeader(SourceReader& in, char* header) {
  int length = 0;
  for (int c = nextChar(in); c != EOF && c != ']'; c = nextChar(in)) {
    if (length < HeaderSize - 1) header[length++] = static_cast<char>(c);
  }
  header[length] = 0;
}

void skipComment(SourceReader& in) {
  for (int c = nextChar(in); c != EOF && c != '}'; c = nextChar(in)) {
  }
}

// A move word ends at a blank or a newline (consumed) or after nine characters (the tenth is read
// on as source text).
void readMoveWord(SourceReader& in, int first, char* word) {
  int length = 0;
  word[length++] = static_cast<char>(first);
  while (length < MaxMoveWordLength) {
    const int c = nextChar(in);
    if (c == EOF || c == ' ' || c == '\n') break;
    word[length++] = static_cast<char>(c);
  }
  word[length] = 0;
}

// A position file holds its board field and side letter on its first line; a longer line is read this far.
constexpr int PositionLineSize = 256;

// The first line of a file without its end, cut to PositionLineSize - 1 characters (length counts them,
// NUL bytes too); false when the file cannot be opened or read.
bool readFirstLine(const char* fileName, char* line, int& length) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return false;
  length = 0;
  for (int c = 0; length < PositionLineSize - 1 && (c = std::getc(file)) != EOF && c != '\n';) {
    line[length++] = static_cast<char>(c);
  }
  const bool readable = std::ferror(file) == 0;
  std::fclose(file);
  return readable;
}

bool isMoveStart(int c) { return c != 0 && c != EOF && std::strchr(MoveStartCharacters, c) != nullptr; }

// Takes back every move of the history, newest first, back to where the history began (the initial
// position). The colour of each move is read from the man it left on its destination.
void takeBackLine(Position& pos, int plies) {
  for (int i = pos.moveCount - 1; i >= 0; --i) {
    const Move move = pos.moveHistory[i].move;
    unmakeMove(pos, plies, move, moverOf(pos, move));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Book and key files
// ---------------------------------------------------------------------------------------------

namespace {
constexpr const char* DirectoryFault = "is a directory";
}  // namespace

const char* bookFileFault(const char* path) {
  struct stat status {};
  if (stat(path, &status) != 0) return nullptr;  // opening it says why
  if (S_ISDIR(status.st_mode)) return DirectoryFault;
  // A device or a pipe has no end to read to (/dev/zero) or may never answer.
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  return nullptr;
}

KeyFile readBookKeys(const char* path) {
  // A directory fails the read below; a device or a pipe is refused before it is read.
  const char* fault = bookFileFault(path);
  if (fault != nullptr && fault != DirectoryFault) {
    reportBookFault("Key file %s %s: starting without the book", path, fault);
    return KeyFile::Refused;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr && errno == ENOENT) return KeyFile::Missing;
  // Keys that do not match the book would silently corrupt every probe: a doubtful file is refused whole.
  if (file == nullptr) {
    reportBookFault("Key file %s cannot be opened (%s): starting without the book", path, std::strerror(errno));
    return KeyFile::Refused;
  }
  static unsigned char bytes[KeyFileSize + 1];  // one more, to see a file that is too long
  const std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
  const bool unreadable = std::ferror(file) != 0;
  std::fclose(file);
  if (unreadable) {
    reportBookFault("Key file %s cannot be read: starting without the book", path);
    return KeyFile::Refused;
  }
  if (static_cast<long>(size) != KeyFileSize) {
    reportBookFault("Key file %s holds %s%ld bytes, not %ld: starting without the book", path,
                    static_cast<long>(size) > KeyFileSize ? "more than " : "", std::min<long>(size, KeyFileSize),
                    KeyFileSize);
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
    reportBookFault("Key file %s holds a zero or repeated key: starting without the book", path);
    return KeyFile::Refused;
  }
  for (int sq = 0; sq < 64; ++sq) {
    for (int t = 0; t < KeyTables; ++t) ZobristKeys[t][sq] = keys[sq * KeyTables + t];
  }
  return KeyFile::Read;
}

bool loadBook(const char* path) {
  std::FILE* file = bookFileFault(path) == nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    std::fputs("Could not open book file.\n", stderr);
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  const std::int32_t count = size > 0 ? static_cast<std::int32_t>(size / BookRecordSize) : 0;
  BookEntry* entries = count > 0 ? new (std::nothrow) BookEntry[count] : nullptr;
  if (count > 0 && entries == nullptr) {
    std::fclose(file);
    return false;
  }
  std::int32_t read = 0;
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
  for (std::int32_t i = 0; i < bookEntryCount; ++i) {
    const BookEntry& entry = bookEntries[i];
    if (entryKey(entry) == key && entry.side == side && entry.count != 0) return entry.count;
  }
  return 0;
}

int bookRandom() {
  // The classic linear congruential generator, upper bits kept: 0..32767, state 1 in a new process.
  bookRandomState = bookRandomState * BookRandomMultiplier + BookRandomIncrement;
  return static_cast<int>((bookRandomState / 65536) % BookRandomRange);
}

int bookChoice(int r, int bookMoves) { return r * bookMoves / BookRandomRange + 1; }

void setBookVariety(bool on, std::uint32_t seed) {
  bookVariety = on;
  if (on) varietyGenerator.seed(seed);
}

bool bookChooseMove(Position& pos, std::uint8_t side, MoveList& rootList) {
  if (pos.bookMissCount >= 3) return false;
  for (int i = 0; i < rootList.count; ++i) {
    ScoredMove& entry = rootList.entries[i];
    makeMove(pos, 1, entry, side);
    const std::uint32_t count = bookLookup(pos.hashKey, side);
    unmakeMove(pos, 1, entry.move, side);
    // A count read from a file may exceed the signed score range; it still ranks as a book move.
    entry.score = static_cast<std::int32_t>(count < MaxBookScore ? count : MaxBookScore);
  }
  MoveList& row = pos.pvTable[1];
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
  const int b = bookVariety ? varietyChoice(row, bookMoves) : bookChoice(bookRandom(), choices);
  row.entries[1] = row.entries[b - 1];
  journalPrintf(journal, "In book...");
  return true;
}

// ---------------------------------------------------------------------------------------------
// Book creation
// ---------------------------------------------------------------------------------------------

namespace {

// One build: its creation table, the section the source is in, and the positions counted so far.
struct BookBuild {
  BookEntry* table;
  bool startingSection;
  std::int32_t positions;
};

void addPosition(BookBuild& build, const Position& pos, std::uint8_t side) {
  BookEntry& slot = build.table[static_cast<std::uint32_t>(pos.hashKey) & BookSlotMask];
  build.positions += 1;
  if (entryKey(slot) == 0) {
    slot.keyLow = static_cast<std::uint32_t>(pos.hashKey);
    slot.keyHigh = static_cast<std::uint32_t>(pos.hashKey >> 32);
    slot.side = side;
    slot.unused = 0;
    slot.count = build.startingSection ? STARTING_SECTION_WEIGHT : NormalSectionWeight;
  } else if (entryKey(slot) == pos.hashKey && slot.side == side) {
    slot.count += 1;
  }
}

// Plays every opening line of the source on pos, each from the position pos stands on at the start.
void readOpeningLines(SourceReader& in, Position& pos, BookBuild& build) {
  int plies = 0;
  bool skipping = false;
  std::uint8_t side = White;
  char header[HeaderSize];
  char word[MaxMoveWordLength + 1];
  for (int c = nextChar(in); c != EOF; c = nextChar(in)) {
    if (c == '[') {
      readHeader(in, header);
      if (std::strcmp(header, "Starting book") == 0) build.startingSection = true;
      if (std::strcmp(header, "Normal book") == 0) build.startingSection = false;
      takeBackLine(pos, plies);
      plies = 0;
      skipping = false;
      side = White;
      std::fputc('.', stdout);
    } else if (skipping) {
      continue;
    } else if (c == '{') {
      skipComment(in);
    } else if (isMoveStart(c)) {
      // The message names the line the word starts on, even when a newline ends it.
      const int wordLine = in.line;
      readMoveWord(in, c, word);
      if (plies >= MaxLinePlies) {
        skipping = true;  // the rest of an over-long line is cut silently
        continue;
      }
      ScoredMove parsed{0, 0};
      ScoredMove move{0, 0};
      // The parser's coordinate form checks only the squares' owners; a book line may hold legal moves only.
      if (!parseAlgebraicMove(pos, word, plies, side, parsed) ||
          findLegalMove(pos, plies, side, parsed.move, move) != MoveLookup::Legal) {
        std::fprintf(stderr, "Line: %d, Illegal move: %s\n", wordLine, word);
        skipping = true;
        continue;
      }
      makeMove(pos, plies, move, side);
      addPosition(build, pos, side);
      plies += 1;
      side ^= 1;
    }
  }
}

// Plays the source's lines from the initial position; the game in progress comes back afterwards.
// False, with the reason reported, when the source cannot be read whole or holds no move.
bool playSource(const char* path, BookBuild& build) {
  static SourceReader in;  // a line buffer of 4 KB: not on the stack
  in = SourceReader{};
  in.file = std::fopen(path, "rb");
  in.line = 1;
  if (in.file == nullptr) {
    reportBookFault("Cannot open book source: %s", path);
    return false;
  }
  static Position game;  // over a megabyte: never on the stack
  game = thePosition;
  resetPosition(thePosition);
  setupPosition(thePosition);
  readOpeningLines(in, thePosition, build);
  std::fclose(in.file);
  thePosition = game;
  switch (in.fault) {
    case SourceFault::LineTooLong:
      reportBookFault("Book source line %d is longer than %d characters: %s", in.line, SourceLineSize - 1, path);
      return false;
    case SourceFault::Unreadable:
      reportBookFault("Cannot read book source: %s", path);
      return false;
    case SourceFault::None:
      break;
  }
  if (build.positions == 0) {
    reportBookFault("No move in book source: %s", path);
    return false;
  }
  return true;
}

// Both files are written under other names and renamed over the old ones only when whole. The keys
// written are those in use, the same as the old file's whenever there is one, so that only the book
// can differ should the second renaming fail.
bool writeBookFiles(const BookEntry* table) {
  if (writeBookKeys(KeyBuildName) && writeBook(table, BookTableSlots, BookBuildName) &&
      std::rename(BookBuildName, BookFileName) == 0 && std::rename(KeyBuildName, KeyFileName) == 0) {
    return true;
  }
  std::remove(KeyBuildName);
  std::remove(BookBuildName);
  reportBookFault("Could not create book file %s", BookFileName);
  return false;
}

}  // namespace

bool writeBook(const BookEntry* entries, std::int32_t count, const char* fileName) {
  std::FILE* file = std::fopen(fileName, "wb");
  if (file == nullptr) return false;
  unsigned char record[BookRecordSize];
  bool ok = true;
  for (std::int32_t i = 0; i < count; ++i) {
    const BookEntry& entry = entries[i];
    if (entryKey(entry) == 0 || entry.count < MinimumWrittenCount) continue;
    encodeEntry(entry, record);
    ok = ok && std::fwrite(record, 1, BookRecordSize, file) == BookRecordSize;
  }
  return std::fclose(file) == 0 && ok;
}

void unloadBook() {
  replaceBook(nullptr, 0);
  startingSection = false;
  bookRandomState = 1;
  setBookVariety(false, 0);
}

void createBook(const char* path) {
  std::fputs("Allocating memory...\n", stdout);
  // Checked before anything is read: without the table nothing can be built.
  BookBuild build{new (std::nothrow) BookEntry[BookTableSlots](), startingSection, 0};
  if (build.table == nullptr) {
    reportBookFault("Not enough memory to build the book.");
    return;
  }
  // A failed build changes neither file nor the book in use.
  if (!playSource(path, build) || !writeBookFiles(build.table)) {
    delete[] build.table;
    return;
  }
  replaceBook(build.table, BookTableSlots);
  startingSection = build.startingSection;
}

// ---------------------------------------------------------------------------------------------
// Position files
// ---------------------------------------------------------------------------------------------

bool loadPosition(Position& pos, const char* fileName) {
  char line[PositionLineSize];
  int length = 0;
  if (!readFirstLine(fileName, line, length)) {
    journalPrintf(journal, "Position file cannot be read: %s", fileName);
    return false;
  }
  static Position previous;  // over a megabyte: never on the stack
  previous = pos;
  clearPosition(pos);
  int square = 0;
  bool ok = true;
  int at = 0;
  for (; ok && at < length && line[at] != ' '; ++at) {
    const char c = line[at];
    if (c >= '0' && c <= '9') {
      square += c - '0';
      ok = square <= 64;  // a run past h1 names no square
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      const char* kinds = "PNBRQK";
      const char* kind = std::strchr(kinds, c >= 'a' ? c - 'a' + 'A' : c);
      ok = kind != nullptr && square < 64;
      if (ok) {
        const int code = static_cast<int>(kind - kinds) + 1;
        pos.board[square++] = static_cast<std::int8_t>(c >= 'a' ? -code : code);
      }
    } else if (c == '/') {
      square = (square + 7) / 8 * 8;
    }
  }
  // The side letter follows the one blank that ends the board field.
  const char sideLetter = ok && at + 1 < length ? line[at + 1] : 0;
  ok = ok && (sideLetter == 'w' || sideLetter == 'b');
  const std::uint8_t side = sideLetter == 'w' ? White : Black;
  if (ok) {
    setupPosition(pos);
    const char* why = nullptr;
    ok = placementIsPlayable(pos.board, side, &why);
    if (!ok) journalPrintf(journal, "Position refusee: %s", why);
  }
  if (!ok) {
    pos = previous;
    return false;
  }
  sideToMove = side;
  return true;
}
