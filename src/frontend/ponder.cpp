// Pondering in a protocol-2 xboard game: after its move the engine searches the position after the reply it expects; that move lets the search go on under the clock, any other word ends it.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>

#include "frontend/arguments.h"
#include "frontend/inputreader.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

// The ponder under way: the reply expected, and how the interface's next word decided it.
struct PonderRecord {
  ScoredMove expected{0, 0};
  bool hit = false;                 // the expected move came; the search went on under the clock
  bool missed = false;              // another word came, left for the main loop
  char hitWord[WORD_SIZE] = "";
};
PonderRecord ponder;

// Words that change nothing of the game, answered while the search goes on: the interface sends its clocks
// just before the opponent's move, and may ping at any time.
constexpr const char* WordsAnsweredWhilePondering[] = {"time", "otim", "ping", "post", "nopost", "hard"};

bool isAnsweredWhilePondering(const char* word) {
  for (const char* answered : WordsAnsweredWhilePondering) {
    if (std::strcmp(word, answered) == 0) return true;
  }
  return false;
}

// The move as an interface sends it: the two squares, and for a promotion the piece's letter or none (a queen).
bool namesExpectedMove(const char* word) {
  char text[MOVE_TEXT_SIZE];
  moveToText(ponder.expected, text);
  if (std::strcmp(word, text) == 0) return true;
  const bool queen = movePromotion(ponder.expected.move) == Queen;
  return queen && std::strncmp(word, text, MOVE_SQUARES_LENGTH) == 0 && word[MOVE_SQUARES_LENGTH] == 'q' &&
         word[MOVE_SQUARES_LENGTH + 1] == 0;
}

// The poll while pondering: answers the words that change nothing, takes the expected move alone on its line as
// the hit, and stops for anything else, which stays unread.
bool ponderingInputStopsSearch() {
  char line[ArgumentLineSize];
  while (peekArrivedLine(line, ArgumentLineSize)) {
    const char* rest = line;
    char word[WORD_SIZE];
    if (!nextArgumentWord(rest, word, WORD_SIZE)) {
      readInputLine(line, ArgumentLineSize);  // a blank line
      continue;
    }
    char more[WORD_SIZE];
    if (namesExpectedMove(word) && !nextArgumentWord(rest, more, WORD_SIZE)) {
      readInputWord(ponder.hitWord, WORD_SIZE);
      ponder.hit = true;
      journalPrintf(journal, "Ponder hit: %s", word);
      ponderHit();
      // From here on the search is a timed one, which any input stops.
      return inputPending();
    }
    if (!isAnsweredWhilePondering(word)) {
      ponder.missed = true;
      return true;
    }
    readInputWord(word, WORD_SIZE);
    handleWord(word);
  }
  ponder.missed = inputAtEnd();
  return ponder.missed;
}

// Pondering follows the engine's move in a protocol-2 game after "hard", while the game goes on and the line
// found names a legal reply (a book move names none) with room for it and the search in the history.
bool findExpectedReply(ScoredMove& reply) {
  if (!session.rules->hardTurnsPonderingOn || !game.ponder || game.forceMode || game.analyzeMode) return false;
  const Move expected = game.lastSearch.ponder;
  if (game.lastSearch.fromBook || expected == 0 || thePosition.moveCount + 1 >= MAX_GAME_MOVES) return false;
  char ending[REPLY_SIZE];
  if (gameIsOver(ending)) return false;
  return findLegalMove(thePosition, RootPly, game.sideToMove, expected, reply) == MoveLookup::Legal;
}

// The engine's clock once the interface has charged its last move and added the increment: the ponder search's
// limits are set now, and "time" comes only with the opponent's move.
std::int32_t clockAfterOwnMove() {
  return clockAfterChargedMove(game.engineTime, game.lastSearch.elapsed, game.levelIncrement);
}

// A ponder search that ended by itself (a depth limit, a draw found deep) waits for the word that decides.
void waitForDecidingWord() {
  while (!ponder.hit && !ponder.missed) {
    waitForWholeLine();
    ponderingInputStopsSearch();
  }
}

void takeBackExpectedMove() { takeBackMove(thePosition, game.sideToMove); }

}  // namespace

bool xboardInputStopsSearch() { return isPondering() ? ponderingInputStopsSearch() : inputPending(); }

bool ponderThenAnswerExpectedReply(char* hitWord, char* reply) {
  ScoredMove expected{0, 0};
  if (!findExpectedReply(expected)) return false;
  makeGameMove(thePosition, expected, game.sideToMove);
  game.sideToMove ^= 1;
  // A reply that ends the game leaves nothing to think about.
  char ending[REPLY_SIZE];
  if (gameIsOver(ending)) {
    takeBackExpectedMove();
    return false;
  }
  ponder = PonderRecord{};
  ponder.expected = expected;
  char text[MOVE_TEXT_SIZE];
  moveToText(expected, text);
  journalPrintf(journal, "Ponder: %s", text);

  SearchLimits limits = gameSearchLimits();
  limits.ponder = true;
  limits.clock = clockAfterOwnMove();
  const SearchResult result = runChosenSearch(thePosition, game.sideToMove, limits, sessionListener());
  // A search stopped by a signal or a node bound is no ponder hit.
  if (!ponder.hit && !ponder.missed && !abortSearch) waitForDecidingWord();
  if (!ponder.hit) {
    journalPrintf(journal, "Ponder miss");
    takeBackExpectedMove();
    return false;
  }
  std::snprintf(hitWord, WORD_SIZE, "%s", ponder.hitWord);
  // Never a draw by rule: the position after the expected move was checked before the search.
  return playSearchedMove(result, reply);
}
