// Opening book: the book and key files, book probing, book creation, and the position-file loader.
#pragma once

#include <cstdint>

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

extern BookEntry* bookEntries;
extern std::int32_t bookEntryCount;

// Book and key files: in the working directory, or in the installed data directory when it has neither.
constexpr const char* BookFileName = "book.bin";
constexpr const char* KeyFileName = "bookc.bin";
// What start-up found in the key file at path. A file that cannot be read, is not 6144 bytes long or
// holds a zero or repeated key is refused, with the reason on standard error and in the journal, and
// the keys are left as they were.
enum class KeyFile { Read, Missing, Refused };
KeyFile readBookKeys(const char* path = KeyFileName);
// Reads the book at path in place of the one in use; false, the book in use kept, when it cannot be read.
bool loadBook(const char* path = BookFileName);
// Why a book or key file at path cannot serve ("is a directory", "is not a regular file"), else null.
const char* bookFileFault(const char* path);
// No book in memory and book building and probing as in a new process (a harness running many sessions in one).
void unloadBook();
bool writeBookKeys(const char* fileName);

// Book probing
std::uint32_t bookLookup(std::uint64_t key, std::uint8_t side);
bool bookChooseMove(Position& pos, std::uint8_t side, MoveList& rootList);
int bookRandom();  // 0..32767, never seeded
// Generator state: 1 in every new process, so a new process repeats its choices.
extern std::uint32_t bookRandomState;
// Which of the heaviest book moves r picks (1 or 2): r * bookMoves / 32768 + 1.
int bookChoice(int r, int bookMoves);
// Book variety, off in a new process: when on, the move is drawn among all the book's moves, each as
// likely as its weight, by a generator seeded here; when off, the choice above, which repeats itself.
extern bool bookVariety;
void setBookVariety(bool on, std::uint32_t seed);

// Book creation: the source's opening lines are played from the initial position, and the game in
// progress comes back afterwards. A build that fails says why and changes neither file nor the book in use.
void createBook(const char* path);
// Writes the entries that belong in a book file (a key, a count above 10); false when it cannot be written.
bool writeBook(const BookEntry* entries, std::int32_t count, const char* fileName);

// Position files
bool loadPosition(Position& pos, const char* fileName);
