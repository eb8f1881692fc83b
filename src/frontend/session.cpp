// The sessions: the console's and xboard's records and texts, the protocol rules, the choice of a session, and the search's reports forwarded to it.
#include "frontend/frontend.h"

#include <cstdio>
#include <iostream>

#include "frontend/inputreader.h"
#include "makeunmake/makeunmake.h"
#include "search/search.h"

namespace {

constexpr double SecondsPerCentisecond = 0.01;

// ---------------------------------------------------------------------------------------------
// The console: a prompt naming the side to move, thinking lines overwritten in place, its own clock
// ---------------------------------------------------------------------------------------------

// The console prompt names the side to move.
void printConsolePrompt() { std::fputs(game.sideToMove == White ? "Whit : " : "Blac : ", stdout); }

void sendConsoleMove(const char* text) { std::cout << endLine << "My move: " << text << endLine << endLine; }

// The progress line before each root move, overwritten by the next (unless thinking is hidden).
void consoleRootMove(int index, int count) {
  if (session.postThinking) std::printf("\r [%d] (%2d/%d)", searchProgress.iterationDepth, index + 1, count);
}

// What every thinking line shows of a new best line: the root move's place, the score, the time and the line.
struct BestLine {
  const MoveList& root;
  std::int32_t score;
  std::int32_t sinceAsked;  // centiseconds since the move was asked for
  double seconds;
  double pawns;
  char text[VARIATION_SIZE];

  BestLine(Position& pos, std::uint8_t side)
      : root(pos.moveLists[RootPly]),
        score(pos.pvTable[RootPly].entries[1].score),
        sinceAsked(readClock() - searchClock.thinkStart),
        seconds(sinceAsked * SecondsPerCentisecond),
        pawns(score * PawnsPerCentipawn) {
    variationOfRow(text, pos.pvTable[RootPly], side);
  }
};

void consoleNewBestLine(Position& pos, std::uint8_t side, int depth) {
  if (!session.postThinking) return;
  const BestLine line(pos, side);
  char scoreText[ScoreTextSize];
  consoleScoreText(line.score, true, scoreText, ScoreTextSize);
  std::printf("\r [%d] (%2d/%d)  n: %8d %5.2f   %s %s\n", depth, line.root.cursor + 1, line.root.count, nodeCount,
              line.seconds, scoreText, line.text);
  journalPrintf(journal, "\r[%2d] (%2d/%d) n: %8d  %5.2f   % 7.2f %s", depth, line.root.cursor + 1, line.root.count,
                nodeCount, line.seconds, line.pawns, line.text);
}

void consoleStatistics(const SearchSummary& search, const char* variation) {
  if (search.fromBook) return;
  // The rate divides by at least one whole second.
  std::int32_t seconds = search.elapsed / CentisecondsPerSecond;
  if (seconds < 1) seconds = 1;
  char scoreText[ScoreTextSize];
  consoleScoreText(search.score, false, scoreText, ScoreTextSize);
  std::printf("\n\nd: %d s: %s nps: %d c: %s\n", search.depth, scoreText, search.nodes / seconds, variation);
}

// ---------------------------------------------------------------------------------------------
// xboard: no prompt, "move" lines, thinking lines in the protocol's columns, "stat01:" in analysis
// ---------------------------------------------------------------------------------------------

void noPrompt() {}

void sendXboardMove(const char* text) { std::cout << "move " << text << endLine; }

// "stat01:" in an interface's analysis, nothing outside it.
void xboardRootMove(int index, int count) {
  if (game.analyzeMode) {
    std::printf("stat01: %d %d %d %d %d\n", readClock() - searchClock.deepeningStart, nodeCount,
                searchProgress.iterationDepth, count - index - 1, count);
  }
}

void xboardNewBestLine(Position& pos, std::uint8_t side, int depth) {
  if (!session.postThinking) return;
  const BestLine line(pos, side);
  if (game.analyzeMode) {
    // The opening parenthesis is never closed: that is the analysis line interfaces expect here.
    std::printf("%d %d %d %d (%s\n", depth, xboardScore(line.score), readClock() - searchClock.deepeningStart,
                nodeCount, line.text);
  } else if (!isPondering()) {
    // A ponder line is only journalled: one that crosses the opponent's move on the way would pass for a line
    // of the position after that move.
    std::printf("%d %d %d %d %s\n", depth, xboardScore(line.score), line.sinceAsked, nodeCount, line.text);
  }
  journalPrintf(journal, "[%2d] (%2d/%d) n: %8d  %5.2f   % 7.2f %s", depth, line.root.cursor + 1, line.root.count,
                nodeCount, line.seconds, line.pawns, line.text);
}

void xboardStatistics(const SearchSummary& search, const char* variation) {
  if (search.fromBook) {
    std::printf("0 0 0 0 (Book)\n");
    return;
  }
  std::printf("%d %d %d %d %s\n", search.depth, xboardScore(search.score), search.elapsed, search.nodes, variation);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The records and the rules
// ---------------------------------------------------------------------------------------------

//                                      timeRule            level  mate   options kingless features resume random draw   ponder
const ProtocolRules ConsoleRules{       TimeRule::Classic,  false, false, false,  false,   false,   false, true,  true,  false};
const ProtocolRules FirstProtocolRules{ TimeRule::Classic,  false, false, false,  false,   false,   false, false, false, false};
const ProtocolRules SecondProtocolRules{TimeRule::Managed,  true,  true,  true,   true,    true,    true,  true,  true,  true};

// Any word waiting stops the search of the console and of xboard: the main loop then reads it.
const Protocol ConsoleProtocol{
    "console",
    printConsolePrompt,       // printPrompt
    interpretConsoleCommand,  // interpretWord: the console's words, then xboard's
    sendConsoleMove,          // sendMove: "My move: e2e4" between blank lines
    consoleStatistics,        // sendStatistics: "d: s: nps: c:"
    consoleRootMove,          // reportRootMove: " [depth] (move/moves)", overwritten
    consoleNewBestLine,       // reportNewBestLine
    true,                     // printsSearchNotices
    inputPending,             // inputStopsSearch
    false,                    // greetsChessServer
    true,                     // keepsOwnClock
    &ConsoleRules,            // rulesBeforeProtover
};

const Protocol XboardProtocol{
    "xboard",
    noPrompt,                // printPrompt
    interpretXboardCommand,  // interpretWord
    sendXboardMove,          // sendMove: "move e2e4"
    xboardStatistics,        // sendStatistics: "depth score time nodes line", "0 0 0 0 (Book)"
    xboardRootMove,          // reportRootMove: "stat01:" in analysis
    xboardNewBestLine,       // reportNewBestLine
    true,                    // printsSearchNotices
    xboardInputStopsSearch,  // inputStopsSearch: the waiting word, or while pondering the word that is no expected move
    true,                    // greetsChessServer
    false,                   // keepsOwnClock: the interface sends "time"
    &FirstProtocolRules,     // rulesBeforeProtover
};

void chooseSession(const Protocol& protocol) {
  session.protocol = &protocol;
  announceProtocolVersion(session.protocolVersion);
}

void announceProtocolVersion(std::int32_t version) {
  session.protocolVersion = version > 1 ? version : 1;
  session.rules = session.protocolVersion >= 2 ? &SecondProtocolRules : session.protocol->rulesBeforeProtover;
}

std::ostream& endLine(std::ostream& out) {
  out << '\n';
  out.flush();
  return out;
}

// ---------------------------------------------------------------------------------------------
// Texts the sessions share
// ---------------------------------------------------------------------------------------------

void variationOfRow(char* text, const MoveList& row, std::uint8_t side) {
  // Entries 1..count of the row, but only as far as they can really be played from the root.
  const int legal = legalLineLength(thePosition, RootPly, side, row.entries + 1, row.count);
  variationToText(text, row, legal);
}

int mateInMoves(std::int32_t score) {
  const int plies = MATE_SCORE - (score > 0 ? score : -score);
  return score > 0 ? (plies + 1) / 2 : -(plies / 2);
}

bool isMateScore(std::int32_t score) { return score >= MATE_BOUND || score <= -MATE_BOUND; }

void consoleScoreText(std::int32_t score, bool signBlank, char* text, int size) {
  if (!isMateScore(score)) {
    const double pawns = score * PawnsPerCentipawn;
    std::snprintf(text, static_cast<std::size_t>(size), signBlank ? "% 7.2f" : "%7.2f", pawns);
    return;
  }
  char mate[16];
  const int moves = mateInMoves(score);
  std::snprintf(mate, sizeof mate, "%s#%d", moves < 0 ? "-" : "", moves < 0 ? -moves : moves);
  std::snprintf(text, static_cast<std::size_t>(size), "%7s", mate);
}

std::int32_t xboardScore(std::int32_t score) {
  // xboard shows 100000 + N as mate in N moves, -100000 - N as mated in N; the first protocol keeps centipawns.
  constexpr std::int32_t XboardMateBase = 100000;
  if (!session.rules->xboardMateScores || !isMateScore(score)) return score;
  const int moves = mateInMoves(score);
  return moves > 0 ? XboardMateBase + moves : -XboardMateBase + moves;
}

// ---------------------------------------------------------------------------------------------
// The search's reports (search.h), forwarded to the session
// ---------------------------------------------------------------------------------------------

void reportRootMove(int index, int count) { session.protocol->reportRootMove(index, count); }

void reportNewBestLine(Position& pos, std::uint8_t side, int depth) {
  session.protocol->reportNewBestLine(pos, side, depth);
}

// The widening and mate notices are console and xboard texts; a UCI interface gets none of them.
void reportFailHigh() {
  if (session.protocol->printsSearchNotices) std::printf("Fail high\n");
  journalPrintf(journal, "Fail high");
}

void reportFailLow() {
  if (session.protocol->printsSearchNotices) std::printf("Fail low\n");
}

void reportMateFound() {
  if (session.protocol->printsSearchNotices) std::printf("Mate\n");
}

void reportAbort() { journalPrintf(journal, "Abort"); }

void reportSearchEnd(const SearchSummary& summary) {
  if (summary.aborted) journalPrintf(journal, "Abort est a true");
  game.lastSearch = summary;
}

bool inputStopsSearch() { return session.protocol->inputStopsSearch(); }
