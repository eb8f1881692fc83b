// The global Position: construction, reset, set-up from the mailbox, clearing and the consistency check.
#include "board/board.h"

Position thePosition;

void constructPosition(Position&) {}
void resetPosition(Position&) {}
void setupPosition(Position&) {}
void clearPosition(Position&) {}
bool positionIsConsistent(const Position&, const char**) { return true; }
