// Make move: incremental update of the position for one move, and the game-level form.
#include "makeunmake/makeunmake.h"

void makeMove(Position&, int, const ScoredMove&, std::uint8_t) {}
void makeGameMove(Position&, const ScoredMove&, std::uint8_t) {}
