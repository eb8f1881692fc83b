// Iterative deepening, time budget, stop rules and the search globals.
#include "search/search.h"

std::int32_t nodeCount = 0;
std::int32_t iterationDepth = 0;
volatile std::sig_atomic_t abortSearch = 0;
std::int32_t timeBudget = 0;
std::int32_t lastPollTime = 0;
std::int32_t deepeningStartTime = 0;
std::int32_t thinkStartTime = 0;
std::int32_t ttHits = 0;
std::int32_t ttCollisions = 0;
std::int32_t refutationCount = 0;

std::int32_t iterativeDeepening(Position&, std::uint8_t) { return 0; }
void pollClockAndInput() {}
