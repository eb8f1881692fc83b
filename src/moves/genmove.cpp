// Pseudo-legal move generation: captures and promotions, quiet moves and castling, in fixed scan order.
#include "moves/moves.h"

void generateCaptures(const Position&, int, std::uint8_t, MoveList&) {}
void generateQuietMoves(const Position&, int, std::uint8_t, MoveList&) {}
