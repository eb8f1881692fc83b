// Opening book: the book and key files, book probing, its state, and book creation.
#pragma once

#include <cstdint>
#include <random>

#include "board/board.h"

struct BookEntry {
  std::uint32_t keyLow;
  std::uint32_t keyHigh;
  std::uint16_t side;    // colour that made the book move: 1 White, 0 Black
  std::uint16_t unused;  // always 0
  std::uint32_t count;   // weight
};
static_assert(sizeof(BookEntry) == 16, "book records are 16 bytes");

constexpr std::uint32_t STARTING_SECTION_WEIGHT = 268435455;

// The position key an entry stands for.
inline std::uint64_t entryKey(const BookEntry& entry) {
  return (static_cast<std::uint64_t>(entry.keyHigh) << 32) | entry.keyLow;
}

// Everything the book keeps between probes and builds, as a new process has it.
struct BookState {
  BookEntry* entries = nullptr;  // the book in memory, owned
  std::int64_t entryCount = 0;
  // Generator state of bookRandom: 1 in every new process, so a new process repeats its choices.
  std::uint32_t randomState = 1;
  // Book variety, off in a new process: when on, the move is drawn among all the book's moves, each as
  // likely as its weight, by the generator below, seeded when variety is turned on; when off, the
  // choice of bookChoice, which repeats itself.
  bool variety = false;
  std::mt19937 varietyGenerator;
  // The section the last successful build ended in, where the next one starts.
  bool startingSection = false;
};
extern BookState openingBook;
// The one reset: no book in memory, and book building and probing as in a new process (a harness running
// many sessions in one).
void unloadBook();

// Book and key files: in the working directory, or in the installed data directory when it has neither.
constexpr const char* BookFileName = "book.bin";
constexpr const char* KeyFileName = "bookc.bin";
// The book is read whole into memory: a larger file is refused.
constexpr int MaxBookGigabytes = 1;
constexpr std::int64_t MaxBookBytes = std::int64_t{MaxBookGigabytes} << 30;
// What a refused key file leaves: at start-up no book, for another book (BookFile) the book in use.
constexpr const char* StartsWithoutBook = "starting without the book";
constexpr const char* KeepsBookInUse = "the book in use is kept";
// What the key file at path holds. A file that cannot be read, is not 6144 bytes long or holds a zero
// or repeated key is refused, with the reason and the outcome on standard error and in the journal,
// and the keys are left as they were.
enum class KeyFile { Read, Missing, Refused };
KeyFile readBookKeys(const char* path = KeyFileName, const char* outcome = StartsWithoutBook);
// Reads the book at path in place of the one in use; false, the book in use kept, when it cannot be read
// or is larger than MaxBookBytes; false with no book at all when its records find no memory.
bool loadBook(const char* path = BookFileName);
// Why a book or key file at path cannot serve ("is a directory", "is not a regular file"), else null.
const char* bookFileFault(const char* path);
// Why the book at path cannot serve: a reason of bookFileFault, or a size above MaxBookBytes; else null.
const char* bookFault(const char* path);
bool writeBookKeys(const char* fileName);

// Book probing
std::uint32_t bookLookup(std::uint64_t key, std::uint8_t side);
// The probe the front end gives a search (SearchLimits::bookProbe): scores the legal root list by the
// book; true, the chosen move in row 1 of the PV record, when the book holds one. After three misses
// (counted in the position) it no longer looks.
bool bookChooseMove(Position& pos, std::uint8_t side, MoveList& rootList);
// The move the last probe that answered true chose.
inline Move chosenBookMove(const Position& pos) { return pos.pvTable[RootPly].entries[1].move; }
int bookRandom();  // 0..32767, never seeded
// Which of the heaviest book moves r picks (1 or 2): r * bookMoves / 32768 + 1.
int bookChoice(int r, int bookMoves);
// Book variety on or off; the generator is seeded here when it is turned on.
void setBookVariety(bool on, std::uint32_t seed);

// Book creation: the source's opening lines are played from the initial position, and the game in
// progress comes back afterwards. A build that fails says why and changes neither file nor the book in use.
void createBook(const char* path);
// Writes the entries that belong in a book file (a key, a count above 10); false when it cannot be written.
bool writeBook(const BookEntry* entries, std::int64_t count, const char* fileName);
// The in-memory book owns its array: a new one (a build's table) frees the old.
void replaceBook(BookEntry* entries, std::int64_t count);

// Reports. The front end implements reportBookLine: the line goes to the journal (as "In book..." when
// the book chose the move). A fault of the book files or of a build is one line on standard error and the
// same through reportBookLine.
void reportBookLine(const char* line);
void reportBookFault(const char* format, ...) __attribute__((format(printf, 1, 2)));
