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

// Book and key files
constexpr const char* BookFileName = "book.bin";
constexpr const char* KeyFileName = "bookc.bin";
// Reads the hash keys from the key file at path; false when it cannot be opened (a short file ends the process).
bool readBookKeys(const char* path = KeyFileName);
void loadBook(const char* path = BookFileName);
bool writeBookKeys();

// Book probing
std::uint32_t bookLookup(std::uint64_t key, std::uint8_t side);
bool bookChooseMove(Position& pos, std::uint8_t side, MoveList& rootList);
int bookRandom();  // 0..32767, never seeded
// Generator state: 1 in every new process, so a new process repeats its choices.
extern std::uint32_t bookRandomState;
// Which of the heaviest book moves r picks (1 or 2): r * bookMoves / 32768 + 1.
int bookChoice(int r, int bookMoves);

// Book creation
void createBook(const char* path);
void bookAdd(Position& pos, std::uint8_t side);
void writeBook();

// Position files
bool loadPosition(Position& pos, const char* fileName);
