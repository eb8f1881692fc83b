// Static exchange evaluation of a capture sequence on one square, with x-ray attackers.
#include "moves/moves.h"

std::int32_t staticExchange(const Position&, int, int, std::uint8_t) { return 0; }
Bitboard addXrayAttackers(const Position&, Bitboard attackers, int, int) { return attackers; }
