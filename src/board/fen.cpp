// FEN reader: sets the global position and side to move from Forsyth-Edwards Notation, refusing malformed or impossible positions.
#include "board/board.h"

bool loadFen(Position&, const char*, std::uint8_t&, const char** error) { *error = "not built"; return false; }
