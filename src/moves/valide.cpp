// Stored-move validation: is a remembered move pseudo-legal in the current position.
#include "moves/moves.h"

int isStoredMoveValid(const Position&, int, std::uint8_t, Move) { return 0; }
