// Start-up tables: highest-bit table, Zobrist keys and their generator, and the tables rebuilt by every set-up.
#include "board/board.h"

Bitboard SquareMask[64];
std::uint8_t HighBit16[65536];
std::uint64_t ZobristKeys[12][64];

void initTables() {}
std::uint32_t nextRandom32() { return 0; }
std::uint64_t nextRandom64() { return 0; }
