// The book builder: plays the opening lines of a source text and writes the book and key files from them.
#include "book/book.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "makeunmake/makeunmake.h"
#include "notation/movetext.h"

namespace {

// A build writes both files beside the old ones under these names and renames them over them when whole.
constexpr const char* BookBuildName = "book.bin.tmp";
constexpr const char* KeyBuildName = "bookc.bin.tmp";

// The creation table: 2^20 slots, indexed by the low bits of the position key.
constexpr std::int32_t BookTableSlots = 1 << 20;
constexpr std::uint32_t BookSlotMask = BookTableSlots - 1;
constexpr std::uint32_t NormalSectionWeight = 1;

// Source text of book creation, read a line at a time: a line may hold this many characters with its
// newline, and a longer one makes the whole source unreadable.
constexpr int SourceLineSize = 4096;
constexpr int HeaderSize = 256;         // 255 characters and the terminator
constexpr int MaxMoveWordLength = 9;
constexpr const char* MoveStartCharacters = "PNBRQKpnrqkabcdefghOo";
// makeMove writes the per-ply state of index ply + 1, so an opening line holds moves at plies 0..58.
constexpr int MaxLinePlies = PLY_SLOTS - 1;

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

bool isMoveStart(int c) { return c != 0 && c != EOF && std::strchr(MoveStartCharacters, c) != nullptr; }

// Takes back every move of the history, newest first, back to where the history began (the initial
// position). The colour of each move is read from the man it left on its destination.
void takeBackLine(Position& pos, int plies) {
  for (int i = pos.moveCount - 1; i >= 0; --i) {
    const Move move = pos.moveHistory[i].move;
    unmakeMove(pos, plies, move, moverOf(pos, move));
  }
}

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

void createBook(const char* path) {
  std::fputs("Allocating memory...\n", stdout);
  // Checked before anything is read: without the table nothing can be built.
  BookBuild build{new (std::nothrow) BookEntry[BookTableSlots](), openingBook.startingSection, 0};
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
  openingBook.startingSection = build.startingSection;
}
