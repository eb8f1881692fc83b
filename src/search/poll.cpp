// Input poll, buffered standard input and the monotonic clock.
#include "search/search.h"

bool inputPending() { return false; }
std::int32_t readClock() { return 0; }
bool readInputWord(char*, int) { return false; }
bool readInputInteger(std::int32_t&) { return false; }
void discardInputLine(int) {}
bool inputAtEnd() { return true; }
