// Game driver: routes each word, plays the opponent's move, detects the game's end and plays the engine's reply.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>

#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

// The search answers exactly this score when the opening book chose the move.
constexpr std::int32_t BookScore = 1000;
constexpr int RootPly = 1;
constexpr std::int32_t CentisecondsPerSecond = 100;
constexpr double PawnsPerCentipawn = 0.01;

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

void beginAnalysisSearch() {
  if (isAnalysedPosition()) return;
  analysis = AnalysisRecord{};
  analysis.key = thePosition.hashKey;
  analysis.side = sideToMove;
  analysis.moveCount = thePosition.moveCount;
  analysis.startTime = thinkStartTime;
}

void endAnalysisSearch(bool bookMove) {
  const MoveList& root = thePosition.moveLists[RootPly];
  analysis.elapsed = readClock() - analysis.startTime;
  analysis.movesTotal = root.count;
  analysis.currentMove[0] = 0;
  if (bookMove) return;
  analysis.nodes += static_cast<std::uint32_t>(nodeCount);
  if (abortSearch) {
    // Stopped inside the iteration after the last completed one, at the root move under the cursor.
    analysis.depth = iterationDepth + 1;
    const std::int32_t left = root.count - 1 - root.cursor;
    analysis.movesLeft = left < 0 ? 0 : (left > root.count ? root.count : left);
    if (root.cursor >= 0 && root.cursor < root.count) moveToText(root.entries[root.cursor], analysis.currentMove);
  } else {
    analysis.depth = iterationDepth;
    analysis.movesLeft = 0;
  }
}

void clearList(MoveList& list) {
  list.count = 0;
  list.cursor = 0;
}

void fillGeneratedMoves(MoveList& list) {
  clearList(list);
  generateCaptures(thePosition, RootPly, sideToMove, list);
  generateQuietMoves(thePosition, RootPly, sideToMove, list);
}

void replyIllegal(const char* word, char* reply) { std::snprintf(reply, REPLY_SIZE, "Illegal move: %s", word); }

// Applies the opponent's move for sideToMove; false with the reply written when it is refused.
bool playOpponentMove(const char* word, char* reply) {
  ScoredMove parsed;
  // A full history leaves no room for the search line on top of the game.
  if (thePosition.moveCount >= MAX_GAME_MOVES ||
      !parseCoordinateMove(thePosition, word, RootPly, sideToMove, parsed)) {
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
  if (gameDrawState(thePosition, sideToMove) != NoDraw) {
    std::snprintf(reply, REPLY_SIZE, "1/2-1/2\n");
    return true;
  }
  return false;
}

void printStatistics(std::int32_t score, const char* variation) {
  const std::int32_t elapsed = readClock() - thinkStartTime;
  if (score == BookScore) {
    if (xboardMode) std::printf("0 0 0 0 (Book)\n");
    return;
  }
  if (xboardMode) {
    std::printf("%d %d %d %d %s\n", iterationDepth, score, elapsed, nodeCount, variation);
    return;
  }
  // The console clock loses whole seconds only; the rate divides by at least one second.
  std::int32_t seconds = elapsed / CentisecondsPerSecond;
  engineTime -= CentisecondsPerSecond * seconds;
  if (seconds < 1) seconds = 1;
  std::printf("\n\nd: %d s: %7.2f nps: %d c: %s\n", iterationDepth, score * PawnsPerCentipawn, nodeCount / seconds,
              variation);
}

// The engine searches for sideToMove and, unless analysing, plays the move found; false when no move is played.
bool playEngineMove(char* reply) {
  // The search line is stacked on the game in the history, which must leave it room.
  if (thePosition.moveCount >= MAX_GAME_MOVES) {
    std::snprintf(reply, REPLY_SIZE, "1/2-1/2 {Game too long}");
    return false;
  }
  thinkStartTime = readClock();
  if (analyzeMode) beginAnalysisSearch();
  const std::int32_t score = iterativeDeepening(thePosition, sideToMove);
  if (analyzeMode) endAnalysisSearch(score == BookScore);
  if (score == 0 && gameDrawState(thePosition, sideToMove) != NoDraw) {
    std::snprintf(reply, REPLY_SIZE, "result 1/2-1/2\n");
    return false;
  }
  if (!analyzeMode) {
    char variation[VARIATION_SIZE];
    variationToText(variation, thePosition.pvTable[RootPly]);
    printStatistics(score, variation);
    const ScoredMove best = thePosition.pvTable[RootPly].entries[1];
    makeGameMove(thePosition, best, sideToMove);
    sideToMove ^= 1;
    journalPrintf(journal, "\n\nTransposition hits: %d, collisions: %d\n", ttHits, ttCollisions);
    journalPrintf(journal, "Refutation: %d\n", refutationCount);
    moveToText(best, reply);
  }
  return true;
}

// Starts the analysis again after a command read during it, so that the interface never finds the
// engine idle; the command's own answer is written first. False when there is nothing to analyse.
bool resumeAnalysis(char* reply) {
  if (reply[0] != 0) {
    journalText(journal, reply);
    std::printf("%s\n", reply);
    reply[0] = 0;
  }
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

void printAnalysisStatus() {
  if (!isAnalysedPosition()) {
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
    // Leaving the editor while analysing (protocol 2) analyses the position set up.
    if (!editMode && protocolVersion >= 2 && analyzeMode && std::strcmp(word, ".") == 0) return resumeAnalysis(reply);
    return false;
  }
  if (interpretCommand(word, reply)) {
    journalPrintf(journal, "Command: %s", word);
    if (commandResumesAnalysis(word)) return resumeAnalysis(reply);
    return false;
  }
  // With the engine to move (after go, undo or analyze) the word is not read as a move.
  if ((!engineToMove || forceMode) && !playOpponentMove(word, reply)) return false;
  if (gameIsOver(reply)) return false;
  if (forceMode && !analyzeMode) {
    // Recorded only: the move is echoed, no reply move follows.
    engineToMove ^= 1;
    return false;
  }
  if (!playEngineMove(reply)) return false;
  engineToMove ^= 1;
  return true;
}
