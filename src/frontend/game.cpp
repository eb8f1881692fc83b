// Game driver: routes each word, plays the opponent's move, detects the game's end and plays the engine's reply.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

namespace {

bool isAnalysedPosition() {
  return analysis.key == thePosition.hashKey && analysis.side == game.sideToMove &&
         analysis.moveCount == thePosition.moveCount;
}

void beginAnalysisSearch(std::int32_t startTime) {
  if (isAnalysedPosition()) return;
  analysis = AnalysisRecord{};
  analysis.key = thePosition.hashKey;
  analysis.side = game.sideToMove;
  analysis.moveCount = thePosition.moveCount;
  analysis.startTime = startTime;
}

void endAnalysisSearch(const SearchResult& result) {
  analysis.elapsed = centisecondsBetween(analysis.startTime, readClock());
  analysis.movesTotal = result.rootCount;
  analysis.currentMove[0] = 0;
  analysis.nodes += static_cast<long long>(result.nodes);
  if (result.aborted) {
    // Stopped inside the iteration after the last completed one, at the root move under the cursor.
    analysis.depth = result.depth + 1;
    const std::int32_t left = result.rootCount - 1 - result.rootCursor;
    analysis.movesLeft = left < 0 ? 0 : (left > result.rootCount ? result.rootCount : left);
    if (result.rootCursorMove != 0) moveToText(ScoredMove{result.rootCursorMove, 0}, analysis.currentMove);
  } else {
    analysis.depth = result.depth;
    analysis.movesLeft = 0;
  }
}

void clearList(MoveList& list) {
  list.count = 0;
  list.cursor = 0;
}

void fillGeneratedMoves(MoveList& list) {
  clearList(list);
  generateAllMoves(thePosition, RootPly, game.sideToMove, list);
}

void replyIllegal(const char* word, char* reply) { std::snprintf(reply, REPLY_SIZE, "Illegal move: %s", word); }

// Applies the opponent's move for the side to move; false with the reply written when it is refused.
bool playOpponentMove(const char* word, char* reply) {
  ScoredMove parsed;
  // A full history leaves no room for the search line on top of the game. An interface sends
  // coordinates; a person may also type standard algebraic moves (Nf3, O-O).
  if (thePosition.moveCount >= MAX_GAME_MOVES ||
      !(isAlgebraicMoveText(word) ? parseAlgebraicMove(thePosition, word, RootPly, game.sideToMove, parsed)
                                  : parseCoordinateMove(thePosition, word, RootPly, game.sideToMove, parsed))) {
    replyIllegal(word, reply);
    return false;
  }
  ScoredMove move{0, 0};
  const MoveLookup found = findLegalMove(thePosition, RootPly, game.sideToMove, parsed.move, move);
  if (found != MoveLookup::Legal) {
    replyIllegal(word, reply);
    journalPrintf(journal, found == MoveLookup::NoSuchMove ? "Pas genere." : "Met en echec.");
    return false;
  }
  makeGameMove(thePosition, move, game.sideToMove);
  if (game.forceMode) std::printf("%s\n", word);
  game.sideToMove ^= 1;
  game.engineToMove ^= 1;
  return true;
}

// A draw by rule says which rule, but for a first-protocol interface, which always got the bare result.
void writeDrawResult(std::int32_t draw, char* reply) {
  if (!session.rules->drawNamesItsRule) {
    std::snprintf(reply, REPLY_SIZE, "1/2-1/2\n");
    return;
  }
  const char* rule = draw == DrawByRepetition   ? "Draw by repetition"
                     : draw == DrawByFiftyMoves ? "Fifty-move rule"
                                                : "Insufficient material";
  std::snprintf(reply, REPLY_SIZE, "1/2-1/2 {%s}", rule);
}

// A draw is welcome once the engine's last search found it half a pawn worse or more, in centipawns from its side.
constexpr std::int32_t DrawAcceptanceScore = -50;

// Moves the side to move still has to make before the next time control, this one included; 0 without one.
std::int32_t movesToNextControl() {
  if (game.levelMoves <= 0) return 0;
  // Whoever started the game, the side to move has made half the plies, rounded down.
  const std::int32_t made = thePosition.moveCount / 2;
  return game.levelMoves - made % game.levelMoves;
}

}  // namespace

namespace {

// A board without kings, or one where the side to move could take the king, is not played on: nothing is
// generated there (a king taken on trial would not come back) and no game has ended on it.
bool positionIsPlayable() {
  const char* why = "";
  return !game.kinglessBoardHeld && placementIsPlayable(thePosition.board, game.sideToMove, &why);
}

bool sideToMoveHasLegalMove() {
  MoveList list;
  fillGeneratedMoves(list);
  filterLegalMoves(list, thePosition, RootPly, game.sideToMove);
  return list.count > 0;
}

}  // namespace

bool gameIsOver(char* reply) {
  if (!positionIsPlayable()) return false;
  if (!sideToMoveHasLegalMove()) {
    const bool checked = inCheck(thePosition, game.sideToMove);
    if (!checked) {
      std::snprintf(reply, REPLY_SIZE, "1/2-1/2 {Stalemate}");
    } else {
      std::snprintf(reply, REPLY_SIZE, game.sideToMove ? "0-1 {Black mates}" : "1-0 {White mates}");
    }
    return true;
  }
  const std::int32_t draw = gameDrawState(thePosition, game.sideToMove);
  if (draw != NoDraw) {
    writeDrawResult(draw, reply);
    return true;
  }
  return false;
}

namespace {

// A game that has ended leaves the engine off move, as in force mode: the words that follow are played
// for the side to move or refused, never dropped, until go, new or a position starts play again.
void leaveEndedGame() { game.engineToMove = 0; }

}  // namespace

void concludeGame(const char* result, char* reply) {
  std::snprintf(reply, REPLY_SIZE, "%s", result);
  leaveEndedGame();
}

bool engineAcceptsDraw() {
  if (!positionIsPlayable()) return false;
  // Mate and stalemate have their result already: there is no draw left to agree.
  if (!sideToMoveHasLegalMove()) return false;
  if (gameDrawState(thePosition, game.sideToMove) != NoDraw) return true;
  // A book move's score says nothing of the position; no search yet leaves 0, above the threshold.
  return !game.lastSearch.fromBook && game.lastSearch.score <= DrawAcceptanceScore;
}

SearchLimits gameSearchLimits() {
  SearchLimits limits;
  limits.depth = game.depthLimit;
  limits.moveTime = game.fixedMoveTime;
  limits.clock = game.engineTime;
  limits.opponentClock = game.opponentTime;
  limits.increment = game.levelIncrement;
  limits.movesToGo = movesToNextControl();
  // A first-protocol session keeps its thirtieth of the clock; later ones get the time manager.
  limits.timeRule = session.rules->timeRule;
  limits.analyse = game.analyzeMode != 0;
  // Several lines only in an analysis: a game's move needs the best one alone.
  if (limits.analyse) limits.multiPv = chosenLineCount();
  // An analysis always searches: the book would show nothing but its move.
  limits.bookProbe = limits.analyse ? nullptr : bookChooseMove;
  limits.ignoreInput = game.thinkingIgnoresInput;
  limits.startTime = readClock();
  return limits;
}

namespace {

// A position where the side to move could take the king is never searched nor played on: the reply
// names the word that asked for it in the protocol's form, the refusal of a move or an error.
bool refuseUnplayablePosition(const char* word, bool isMove, char* reply) {
  if (game.kinglessBoardHeld) {
    std::snprintf(reply, REPLY_SIZE, isMove ? "Illegal move (no kings on the board): %s"
                                            : "Error (no kings on the board): %s", word);
    game.engineToMove = 0;
    return true;
  }
  const char* why = "";
  if (placementIsPlayable(thePosition.board, game.sideToMove, &why)) return false;
  std::snprintf(reply, REPLY_SIZE, isMove ? "Illegal move (illegal position): %s" : "Error (illegal position): %s",
                word);
  journalPrintf(journal, "Position refusee: %s", why);
  game.engineToMove = 0;
  return true;
}

// An analysis of a board without kings has nothing to search: it waits, printing nothing, for a position.
bool analysisWaitsForAPosition() {
  if (!game.kinglessBoardHeld || !game.analyzeMode) return false;
  game.engineToMove = 0;
  return true;
}

// The engine searches for the side to move and, unless analysing, plays the move found; false when no move is
// played. A move that ends the game leaves its result in game.endAnnouncement. The position must be playable.
bool playEngineMove(char* reply) {
  // The search line is stacked on the game in the history, which must leave it room.
  if (thePosition.moveCount >= MAX_GAME_MOVES) {
    std::snprintf(reply, REPLY_SIZE, "1/2-1/2 {Game too long}");
    return false;
  }
  const SearchLimits limits = gameSearchLimits();
  if (game.analyzeMode) beginAnalysisSearch(limits.startTime);
  const SearchResult result = runChosenSearch(thePosition, game.sideToMove, limits, sessionListener());
  if (game.analyzeMode) endAnalysisSearch(result);
  return playSearchedMove(result, reply);
}

}  // namespace

bool playSearchedMove(const SearchResult& result, char* reply) {
  if (result.score == 0 && gameDrawState(thePosition, game.sideToMove) != NoDraw) {
    std::snprintf(reply, REPLY_SIZE, "result 1/2-1/2\n");
    return false;
  }
  if (!game.analyzeMode) {
    char variation[VARIATION_SIZE];
    lineToText(variation, result.pv);
    session.protocol->sendStatistics(result, variation);
    // The console keeps its own clock, which loses whole seconds only; an interface sends "time".
    if (session.protocol->keepsOwnClock && !result.fromBook) game.engineTime = clockAfterMove(game.engineTime, result.elapsed);
    const ScoredMove best{result.best, result.score};
    makeGameMove(thePosition, best, game.sideToMove);
    game.sideToMove ^= 1;
    journalPrintf(journal, "\n\nTransposition hits: %d, collisions: %d\n", result.tableHits, result.tableCollisions);
    journalPrintf(journal, "Refutation: %d\n", result.refutations);
    moveToText(best, reply);
    if (!gameIsOver(game.endAnnouncement)) game.endAnnouncement[0] = 0;
  }
  return true;
}

namespace {


// Starts the analysis again after a command read during it, so that the interface never finds the
// engine idle; the command's own answer is written first. False when there is nothing to analyse.
bool resumeAnalysis(const char* word, char* reply) {
  if (reply[0] != 0) {
    journalText(journal, reply);
    std::printf("%s\n", reply);
    reply[0] = 0;
  }
  if (analysisWaitsForAPosition()) return true;
  if (refuseUnplayablePosition(word, false, reply)) return false;
  // A finished game was announced when it ended; asking again must not repeat the result.
  char ending[REPLY_SIZE];
  if (gameIsOver(ending)) return false;
  game.engineToMove = 1;
  if (!playEngineMove(reply)) {
    game.engineToMove = 0;
    return false;
  }
  game.engineToMove ^= 1;
  return true;
}

}  // namespace

void printAnalysisStatus() {
  if (game.kinglessBoardHeld || !isAnalysedPosition()) {
    std::printf("stat01: 0 0 0 0 0\n");
    return;
  }
  // The move under search closes the line when there is one (a sixth field that protocol 2 allows).
  std::printf("stat01: %d %lld %d %d %d%s%s\n", analysis.elapsed, analysis.nodes, analysis.depth, analysis.movesLeft,
              analysis.movesTotal, analysis.currentMove[0] != 0 ? " " : "", analysis.currentMove);
}

bool processInput(const char* word, char* reply) {
  reply[0] = 0;
  if (editor.active) {
    editBoard(thePosition, word, reply);
    journalPrintf(journal, "Command: %s", word);
    // A position set up starts play afresh, also after a finished game.
    if (!editor.active) {
      game.engineToMove = 0;
      game.kinglessBoardHeld = 0;
    }
    // Leaving the editor while analysing (protocol 2) analyses the position set up.
    if (!editor.active && session.rules->commandsResumeAnalysis && game.analyzeMode && std::strcmp(word, ".") == 0) return resumeAnalysis(word, reply);
    return false;
  }
  if (interpretCommand(word, reply)) {
    journalPrintf(journal, "Command: %s", word);
    if (commandResumesAnalysis(word)) return resumeAnalysis(word, reply);
    return false;
  }
  // With the engine to move (after go, undo or analyze) the word is not read as a move.
  const bool opponentMoves = !game.engineToMove || game.forceMode;
  if (!opponentMoves && analysisWaitsForAPosition()) return true;
  // Checked before any move is tried: a king taken on trial would not come back.
  if (refuseUnplayablePosition(word, opponentMoves, reply)) return false;
  if (opponentMoves && !playOpponentMove(word, reply)) return false;
  if (gameIsOver(reply)) {
    leaveEndedGame();
    return false;
  }
  if (game.forceMode && !game.analyzeMode) {
    // Recorded only: the move is echoed, no reply move follows.
    game.engineToMove ^= 1;
    return false;
  }
  if (!playEngineMove(reply)) {
    leaveEndedGame();
    return false;
  }
  game.engineToMove ^= 1;
  return true;
}
