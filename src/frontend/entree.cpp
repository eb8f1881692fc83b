// Input side of the front end: flags and clocks, the command interpreter and move text parsing.
#include "frontend/frontend.h"

std::uint8_t sideToMove = 1;
std::uint8_t engineToMove = 0;
std::uint8_t forceMode = 0;
std::uint8_t editMode = 0;
std::uint8_t editColorWhite = 0;
std::uint8_t analyzeMode = 0;
std::uint8_t xboardMode = 0;
std::uint8_t postThinking = 1;
std::int32_t engineTime = DEFAULT_CLOCK;
std::int32_t opponentTime = DEFAULT_CLOCK;

bool interpretCommand(const char*, char* reply) { reply[0] = 0; return false; }
bool parseCoordinateMove(Position&, const char*, int, std::uint8_t, ScoredMove&) { return false; }
bool parseAlgebraicMove(Position&, const char*, int, std::uint8_t, ScoredMove&) { return false; }
