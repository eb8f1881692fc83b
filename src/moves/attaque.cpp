// Attack queries: is a square attacked, who attacks it, is a king in check.
#include "moves/moves.h"

int isSquareAttacked(const Position&, int, std::uint8_t) { return 0; }
Bitboard attackersOf(const Position&, int, std::uint8_t) { return 0; }
int inCheck(const Position&, std::uint8_t) { return 0; }
