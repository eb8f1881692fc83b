// Front-end flags, clocks and game settings, and their reset to the state of a new engine.
#include "frontend/frontend.h"

#include <random>

#include "book/book.h"
#include "search/search.h"

// Keeps the front end's settings as globals that hold from one word to the next. Each starting
// value stands twice, here and in resetFrontEndFlags, so a changed default must be changed in both
// or a reset engine would differ from a newly started one.
std::uint8_t sideToMove = White;
std::uint8_t engineToMove = 0;
std::uint8_t forceMode = 0;
std::uint8_t editMode = 0;
std::uint8_t editColorWhite = 0;
std::uint8_t analyzeMode = 0;
std::uint8_t xboardMode = 0;
std::uint8_t postThinking = 1;
std::uint8_t kinglessBoardHeld = 0;
std::int32_t engineTime = DEFAULT_CLOCK;
std::int32_t opponentTime = DEFAULT_CLOCK;
std::int32_t protocolVersion = 1;
std::int32_t depthLimit = MAX_PLY;
std::int32_t fixedMoveTime = 0;
std::int32_t levelMoves = 0;
std::int32_t levelIncrement = 0;
bool thinkingIgnoresInput = false;
bool uciMode = false;

void resetFrontEndFlags() {
  sideToMove = White;
  engineToMove = 0;
  forceMode = 0;
  editMode = 0;
  editColorWhite = 0;
  analyzeMode = 0;
  xboardMode = 0;
  postThinking = 1;
  kinglessBoardHeld = 0;
  engineTime = DEFAULT_CLOCK;
  opponentTime = DEFAULT_CLOCK;
  protocolVersion = 1;
  depthLimit = MAX_PLY;
  fixedMoveTime = 0;
  levelMoves = 0;
  levelIncrement = 0;
  thinkingIgnoresInput = false;
  uciMode = false;
  // Assigning an empty summary drops all figures of the previous search at once, including any
  // field added to the type later.
  lastSearch = SearchSummary{};
  resetBoardEditor();
  forgetAnalysis();
  resetUciSettings();
}

// The random device is read only when variety goes on; switching it off passes a constant seed of
// 0.
void turnBookVariety(bool on) { setBookVariety(on, on ? std::random_device{}() : 0); }
