// Opening book files, book probing, book creation, and the position-file loader.
#include "book/book.h"

BookEntry* bookEntries = nullptr;
std::int32_t bookEntryCount = 0;

bool readBookKeys() { return false; }
void loadBook() {}
bool writeBookKeys() { return false; }
std::uint32_t bookLookup(std::uint64_t, std::uint8_t) { return 0; }
bool bookChooseMove(Position&, std::uint8_t, MoveList&) { return false; }
int bookRandom() { return 0; }
void createBook(const char*) {}
void bookAdd(Position&, std::uint8_t) {}
void writeBook() {}
bool loadPosition(Position&, const char*) { return false; }
