// Game driver: routes each word, plays the opponent's move, detects the game's end and plays the engine's reply.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "search/search.h"

char gameEndAnnouncement[REPLY_SIZE] = "";

namespace {

// What "." reports: the analysis of one position, summed over the searches that "." and other
// commands interrupt and restart on that same position.
struct AnalysisRecord {
  std::uint64_t key = 0;
  std::uint8_t side = 0;
  std::int32_t moveCount = -1;
  std::int32_t startTime = 0;
  std::int32_t elapsed = 0;
  long long nodes = 0;
  std::int32_t depth = 0;
  std::int32_t movesLeft = 0;
  std::int32_t movesTotal = 0;
  char currentMove[MOVE_TEXT_SIZE] = "";  // the root move under search when it stopped, else empty
};
AnalysisRecord analysis;

bool isAnalysedPosition() {
  return analysis.key == thePosition.hashKey && analysis.side == sideToMove &&
         analysis.moveCount == thePosition.moveCount;
}

void beginAnalysisSearch(std::int32_t startTime) {
  if (isAnalysedPosition()) return;
  analysis = AnalysisRecord{};
  analysis.key = thePosition.hashKey;
  analysis.side = sideToMove;
  analysis.moveCount = thePosition.moveCount;
  analysis.startTime = startTime;
}

void endAnalysisSearch() {
  const MoveList& root = thePosition.moveLists[RootPly];
  analysis.elapsed = readClock() - analysis.startTime;
  analysis.movesTotal = root.count;
  analysis.currentMove[0] = 0;
  analysis.nodes += static_cast<std::uint32_t>(nodeCount);
  if (abortSearch) {
    // Stopped inside the iteration after the last completed one, at the root move under the cursor.
    analysis.depth = searchProgress.iterationDepth + 1;
    const std::int32_t left = root.count - 1 - root.cursor;
    analysis.movesLeft = left < 0 ? 0 : (left > root.count ? root.count : left);
    if (root.cursor >= 0 && root.cursor < root.count) moveToText(root.entries[root.cursor], analysis.currentMove);
  } else {
    analysis.depth = searchProgress.iterationDepth;
    analysis.movesLeft = 0;
  }
}

void clearList(MoveList& list) {
  list.count = 0;
  list.cursor = 0;
}

void fillGeneratedMoves(MoveList& list) {
  clearList(list);
  generateAllMoves(thePosition, RootPly, sideToMove, list);
}

void replyIllegal(const char* word, char* reply) { std::snprintf(reply, REPLY_SIZE, "Illegal move: %s", word); }

// Applies the opponent's move for sideToMove; false with the reply written when it is refused.
bool playOpponentMove(const char* word, char* reply) {
  ScoredMove parsed;
  // A full history leaves no room for the search line on top of the game. An interface sends
  // coordinates; a person may also type standard algebraic moves (Nf3, O-O).
  if (thePosition.moveCount >= MAX_GAME_MOVES ||
      !(isAlgebraicMoveText(word) ? parseAlgebraicMove(thePosition, word, RootPly, sideToMove, parsed)
                                  : parseCoordinateMove(thePosition, word, RootPly, sideToMove, parsed))) {
    replyIllegal(word, reply);
    return false;
  }
  ScoredMove move{0, 0};
  const MoveLookup found = findLegalMove(thePosition, RootPly, sideToMove, parsed.move, move);
  if (found != MoveLookup::Legal) {
    replyIllegal(word, reply);
    journalPrintf(journal, found == MoveLookup::NoSuchMove ? "Pas genere." : "Met en echec.");
    return false;
  }
  makeGameMove(thePosition, move, sideToMove);
  if (forceMode) std::printf("%s\n", word);
  sideToMove ^= 1;
  engineToMove ^= 1;
  return true;
}

// A draw by rule says which rule, but for a first-protocol interface, which always got the bare result.
void writeDrawResult(std::int32_t draw, char* reply) {
  if (xboardMode && protocolVersion < 2) {
    std::snprintf(reply, REPLY_SIZE, "1/2-1/2\n");
    return;
  }
  const char* rule = draw == DrawByRepetition   ? "Draw by repetition"
                     : draw == DrawByFiftyMoves ? "Fifty-move rule"
                                                : "Insufficient material";
  std::snprintf(reply, REPLY_SIZE, "1/2-1/2 {%s}", rule);
}

// Mate, stalemate or a draw by rule for sideToMove: writes the result into the reply.
bool gameIsOver(char* reply) {
  MoveList list;
  fillGeneratedMoves(list);
  filterLegalMoves(list, thePosition, RootPly, sideToMove);
  if (list.count == 0) {
    const bool checked = inCheck(thePosition, sideToMove);
    if (!checked) {
      std::snprintf(reply, REPLY_SIZE, "1/2-1/2 {Stalemate}");
    } else {
      std::snprintf(reply, REPLY_SIZE, sideToMove ? "0-1 {Black mates}" : "1-0 {White mates}");
    }
    return true;
  }
  const std::int32_t draw = gameDrawState(thePosition, sideToMove);
  if (draw != NoDraw) {
    writeDrawResult(draw, reply);
    return true;
  }
  return false;
}

void printStatistics(const SearchSummary& search, const char* variation) {
  if (search.fromBook) {
    if (xboardMode) std::printf("0 0 0 0 (Book)\n");
    return;
  }
  if (xboardMode) {
    std::printf("%d %d %d %d %s\n", search.depth, xboardScore(search.score), search.elapsed, search.nodes, variation);
    return;
  }
  // The rate divides by at least one whole second.
  std::int32_t seconds = search.elapsed / CentisecondsPerSecond;
  if (seconds < 1) seconds = 1;
  char scoreText[ScoreTextSize];
  consoleScoreText(search.score, false, scoreText, ScoreTextSize);
  std::printf("\n\nd: %d s: %s nps: %d c: %s\n", search.depth, scoreText, search.nodes / seconds, variation);
}

// Moves the side to move still has to make before the next time control, this one included; 0 without one.
std::int32_t movesToNextControl() {
  if (levelMoves <= 0) return 0;
  // Whoever started the game, the side to move has made half the plies, rounded down.
  const std::int32_t made = thePosition.moveCount / 2;
  return levelMoves - made % levelMoves;
}

}  // namespace

SearchLimits gameSearchLimits() {
  SearchLimits limits;
  limits.depth = depthLimit;
  limits.moveTime = fixedMoveTime;
  limits.clock = engineTime;
  limits.opponentClock = opponentTime;
  limits.increment = levelIncrement;
  limits.movesToGo = movesToNextControl();
  // A first-protocol session keeps its thirtieth of the clock; later ones get the time manager.
  limits.timeRule = protocolVersion >= 2 ? TimeRule::Managed : TimeRule::Classic;
  limits.analyse = analyzeMode != 0;
  // An analysis always searches: the book would show nothing but its move.
  limits.bookProbe = limits.analyse ? nullptr : bookChooseMove;
  limits.ignoreInput = thinkingIgnoresInput;
  limits.startTime = readClock();
  return limits;
}

namespace {

// A position where the side to move could take the king is never searched nor played on: the reply
// names the word that asked for it in the protocol's form, the refusal of a move or an error.
bool refuseUnplayablePosition(const char* word, bool isMove, char* reply) {
  if (kinglessBoardHeld) {
    std::snprintf(reply, REPLY_SIZE, isMove ? "Illegal move (no kings on the board): %s"
                                            : "Error (no kings on the board): %s", word);
    engineToMove = 0;
    return true;
  }
  const char* why = "";
  if (placementIsPlayable(thePosition.board, sideToMove, &why)) return false;
  std::snprintf(reply, REPLY_SIZE, isMove ? "Illegal move (illegal position): %s" : "Error (illegal position): %s",
                word);
  journalPrintf(journal, "Position refusee: %s", why);
  engineToMove = 0;
  return true;
}

// An analysis of a board without kings has nothing to search: it waits, printing nothing, for a position.
bool analysisWaitsForAPosition() {
  if (!kinglessBoardHeld || !analyzeMode) return false;
  engineToMove = 0;
  return true;
}

// The engine searches for sideToMove and, unless analysing, plays the move found; false when no move is
// played. A move that ends the game leaves its result in gameEndAnnouncement. The position must be playable.
bool playEngineMove(char* reply) {
  // The search line is stacked on the game in the history, which must leave it room.
  if (thePosition.moveCount >= MAX_GAME_MOVES) {
    std::snprintf(reply, REPLY_SIZE, "1/2-1/2 {Game too long}");
    return false;
  }
  const SearchLimits limits = gameSearchLimits();
  if (analyzeMode) beginAnalysisSearch(limits.startTime);
  const std::int32_t score = runChosenSearch(thePosition, sideToMove, limits);
  if (analyzeMode) endAnalysisSearch();
  if (score == 0 && gameDrawState(thePosition, sideToMove) != NoDraw) {
    std::snprintf(reply, REPLY_SIZE, "result 1/2-1/2\n");
    return false;
  }
  if (!analyzeMode) {
    char variation[VARIATION_SIZE];
    variationOfRow(variation, thePosition.pvTable[RootPly], sideToMove);
    printStatistics(lastSearch, variation);
    // The console keeps its own clock, which loses whole seconds only; an interface sends "time".
    if (!xboardMode && !lastSearch.fromBook) engineTime = clockAfterMove(engineTime, lastSearch.elapsed);
    const ScoredMove best = thePosition.pvTable[RootPly].entries[1];
    makeGameMove(thePosition, best, sideToMove);
    sideToMove ^= 1;
    journalPrintf(journal, "\n\nTransposition hits: %d, collisions: %d\n", searchStatistics.ttHits,
                  searchStatistics.ttCollisions);
    journalPrintf(journal, "Refutation: %d\n", searchStatistics.refutations);
    moveToText(best, reply);
    if (!gameIsOver(gameEndAnnouncement)) gameEndAnnouncement[0] = 0;
  }
  return true;
}

// A game that has ended leaves the engine off move, as in force mode: the words that follow are played
// for the side to move or refused, never dropped, until go, new or a position starts play again.
void leaveEndedGame() { engineToMove = 0; }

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
  engineToMove = 1;
  if (!playEngineMove(reply)) {
    engineToMove = 0;
    return false;
  }
  engineToMove ^= 1;
  return true;
}

}  // namespace

void forgetAnalysis() {
  analysis = AnalysisRecord{};
  gameEndAnnouncement[0] = 0;
}

void printAnalysisStatus() {
  if (kinglessBoardHeld || !isAnalysedPosition()) {
    std::printf("stat01: 0 0 0 0 0\n");
    return;
  }
  // The move under search closes the line when there is one (a sixth field that protocol 2 allows).
  std::printf("stat01: %d %lld %d %d %d%s%s\n", analysis.elapsed, analysis.nodes, analysis.depth, analysis.movesLeft,
              analysis.movesTotal, analysis.currentMove[0] != 0 ? " " : "", analysis.currentMove);
}

bool processInput(const char* word, char* reply) {
  reply[0] = 0;
  if (editMode) {
    editBoard(thePosition, word, reply);
    journalPrintf(journal, "Command: %s", word);
    // A position set up starts play afresh, also after a finished game.
    if (!editMode) {
      engineToMove = 0;
      kinglessBoardHeld = 0;
    }
    // Leaving the editor while analysing (protocol 2) analyses the position set up.
    if (!editMode && protocolVersion >= 2 && analyzeMode && std::strcmp(word, ".") == 0) return resumeAnalysis(word, reply);
    return false;
  }
  if (interpretCommand(word, reply)) {
    journalPrintf(journal, "Command: %s", word);
    if (commandResumesAnalysis(word)) return resumeAnalysis(word, reply);
    return false;
  }
  // With the engine to move (after go, undo or analyze) the word is not read as a move.
  const bool opponentMoves = !engineToMove || forceMode;
  if (!opponentMoves && analysisWaitsForAPosition()) return true;
  // Checked before any move is tried: a king taken on trial would not come back.
  if (refuseUnplayablePosition(word, opponentMoves, reply)) return false;
  if (opponentMoves && !playOpponentMove(word, reply)) return false;
  if (gameIsOver(reply)) {
    leaveEndedGame();
    return false;
  }
  if (forceMode && !analyzeMode) {
    // Recorded only: the move is echoed, no reply move follows.
    engineToMove ^= 1;
    return false;
  }
  if (!playEngineMove(reply)) {
    leaveEndedGame();
    return false;
  }
  engineToMove ^= 1;
  return true;
}
