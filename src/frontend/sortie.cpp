// Output side of the front end: move text, variation text and the move line.
#include "frontend/frontend.h"

void moveToText(const ScoredMove&, char* text) { text[0] = 0; }
void variationToText(char* text, const MoveList&) { text[0] = 0; }
void sendMove(const char*) {}
std::ostream& endLine(std::ostream& out) { return out; }
