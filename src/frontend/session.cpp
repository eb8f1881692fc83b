// The sessions: the console's and xboard's records and texts, the protocol rules, the choice of a session, and the listener that hands the search's reports to it.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "frontend/inputreader.h"
#include "makeunmake/makeunmake.h"

namespace {

constexpr double SecondsPerCentisecond = 0.01;

// ---------------------------------------------------------------------------------------------
// The console: a prompt naming the side to move, thinking lines overwritten in place, its own clock
// ---------------------------------------------------------------------------------------------

// The console prompt names the side to move.
void printConsolePrompt() { std::fputs(game.sideToMove == White ? "Whit : " : "Blac : ", stdout); }

void sendConsoleMove(const char* text) { std::cout << endLine << "My move: " << text << endLine << endLine; }

// The progress line before each root move, overwritten by the next (unless thinking is hidden).
void consoleRootMove(const RootMoveReport& report) {
  if (session.postThinking) std::printf("\r [%d] (%2d/%d)", report.progress.depth, report.index + 1, report.count);
}

// What every thinking line shows of a new best line besides its record: the time in seconds, the score in
// pawns and the line as text.
struct BestLine {
  const LineReport& report;
  long long nodes;
  double seconds;
  double pawns;
  char text[VARIATION_SIZE];

  explicit BestLine(const LineReport& line)
      : report(line),
        nodes(static_cast<long long>(line.progress.nodes)),
        seconds(line.progress.sinceAsked * SecondsPerCentisecond),
        pawns(line.score * PawnsPerCentipawn) {
    lineToText(text, line.pv);
  }
};

// The journal's thinking line, the same for the console and xboard.
void journalBestLine(const BestLine& line, const char* prefix) {
  const LineReport& r = line.report;
  journalPrintf(journal, "%s[%2d] (%2d/%d) n: %8lld  %5.2f   % 7.2f %s", prefix, r.progress.depth, r.rootIndex + 1,
                r.rootCount, line.nodes, line.seconds, line.pawns, line.text);
}

void consoleNewBestLine(const LineReport& report) {
  if (!session.postThinking) return;
  const BestLine line(report);
  char scoreText[ScoreTextSize];
  consoleScoreText(report.score, true, scoreText, ScoreTextSize);
  std::printf("\r [%d] (%2d/%d)  n: %8lld %5.2f   %s %s\n", report.progress.depth, report.rootIndex + 1,
              report.rootCount, line.nodes, line.seconds, scoreText, line.text);
  journalBestLine(line, "\r");
}

void consoleStatistics(const SearchResult& search, const char* variation) {
  if (search.fromBook) return;
  // The rate divides by at least one whole second.
  std::int32_t seconds = search.elapsed / CentisecondsPerSecond;
  if (seconds < 1) seconds = 1;
  char scoreText[ScoreTextSize];
  consoleScoreText(search.score, false, scoreText, ScoreTextSize);
  // The endgame tables' probes only while tables are in use.
  char probes[32] = "";
  if (search.tbhits >= 0) std::snprintf(probes, sizeof probes, " tb: %lld", static_cast<long long>(search.tbhits));
  std::printf("\n\nd: %d s: %s nps: %lld%s c: %s\n", search.depth, scoreText,
              static_cast<long long>(search.nodes / static_cast<std::uint64_t>(seconds)), probes, variation);
}

// ---------------------------------------------------------------------------------------------
// xboard: no prompt, "move" lines, thinking lines in the protocol's columns, "stat01:" in analysis
// ---------------------------------------------------------------------------------------------

void noPrompt() {}

void sendXboardMove(const char* text) { std::cout << "move " << text << endLine; }

// "stat01:" in an interface's analysis, nothing outside it.
void xboardRootMove(const RootMoveReport& report) {
  if (game.analyzeMode) {
    std::printf("stat01: %d %llu %d %d %d\n", report.progress.sinceStart,
                static_cast<unsigned long long>(report.progress.nodes), report.progress.depth,
                report.count - report.index - 1, report.count);
  }
}

void xboardNewBestLine(const LineReport& report) {
  if (!session.postThinking) return;
  const BestLine line(report);
  const SearchProgressReport& progress = report.progress;
  if (game.analyzeMode) {
    // The first protocol's analysis line opens its moves with a "(" never closed, as it always has; interfaces
    // read that as a move and refuse the line.
    std::printf(session.rules->plainThinkingLines ? "%d %d %d %lld %s\n" : "%d %d %d %lld (%s\n", progress.depth,
                xboardScore(report.score), progress.sinceStart, line.nodes, line.text);
  } else if (!isPondering()) {
    // A ponder line is only journalled: one that crosses the opponent's move on the way would pass for a line
    // of the position after that move.
    std::printf("%d %d %d %lld %s\n", progress.depth, xboardScore(report.score), progress.sinceAsked, line.nodes,
                line.text);
    session.linePosted = true;
    session.postedScore = report.score;
    std::snprintf(session.postedLine, sizeof session.postedLine, "%s", line.text);
  }
  journalBestLine(line, "");
}

void xboardStatistics(const SearchResult& search, const char* variation) {
  const bool repeatsPostedLine = session.linePosted && session.postedScore == search.score &&
                                 std::strcmp(session.postedLine, variation) == 0;
  session.linePosted = false;
  if (search.fromBook) {
    std::printf("0 0 0 0 (Book)\n");
    return;
  }
  // The interface shows it as one more thinking line, the same as the last (a ponder hit sent none: it stays).
  if (repeatsPostedLine && session.rules->plainThinkingLines) return;
  std::printf("%d %d %d %llu %s\n", search.depth, xboardScore(search.score), search.elapsed,
              static_cast<unsigned long long>(search.nodes), variation);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The records and the rules
// ---------------------------------------------------------------------------------------------

//                                      timeRule            level  mate   options kingless features resume random draw   ponder plain  offers
const ProtocolRules ConsoleRules{       TimeRule::Classic,  false, false, false,  false,   false,   false, true,  true,  false, false, false};
const ProtocolRules FirstProtocolRules{ TimeRule::Classic,  false, false, false,  false,   false,   false, false, false, false, false, false};
const ProtocolRules SecondProtocolRules{TimeRule::Managed,  true,  true,  true,   true,    true,    true,  true,  true,  true,  true,  true};

// Any word waiting stops the search of the console and of xboard: the main loop then reads it.
const Protocol ConsoleProtocol{
    "console",
    printConsolePrompt,       // printPrompt
    interpretConsoleCommand,  // interpretWord: the console's words, then xboard's
    sendConsoleMove,          // sendMove: "My move: e2e4" between blank lines
    consoleStatistics,        // sendStatistics: "d: s: nps: c:"
    consoleRootMove,          // reportRootMove: " [depth] (move/moves)", overwritten
    consoleNewBestLine,       // reportLine
    true,                     // printsSearchNotices
    true,                     // postHidesNotices
    inputPending,             // inputStopsSearch
    false,                    // greetsChessServer
    true,                     // keepsOwnClock
    &ConsoleRules,            // rulesBeforeProtover
    true,                     // castlesInWords
};

const Protocol XboardProtocol{
    "xboard",
    noPrompt,                // printPrompt
    interpretXboardCommand,  // interpretWord
    sendXboardMove,          // sendMove: "move e2e4"
    xboardStatistics,        // sendStatistics: "depth score time nodes line", "0 0 0 0 (Book)"
    xboardRootMove,          // reportRootMove: "stat01:" in analysis
    xboardNewBestLine,       // reportLine
    true,                    // printsSearchNotices
    false,                   // postHidesNotices: an interface has always had them
    xboardInputStopsSearch,  // inputStopsSearch: the waiting word, or while pondering the word that is no expected move
    true,                    // greetsChessServer
    false,                   // keepsOwnClock: the interface sends "time"
    &FirstProtocolRules,     // rulesBeforeProtover
    true,                    // castlesInWords: the protocol's form in variants
};

void chooseSession(const Protocol& protocol) {
  session.protocol = &protocol;
  writeCastlingInWords(protocol.castlesInWords);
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

void lineToText(char* text, const ReportedLine& line) { variationToText(text, line.moves, line.length); }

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
// The session's listener: the search's reports, forwarded to the session's protocol
// ---------------------------------------------------------------------------------------------

namespace {

class SessionListener : public SearchListener {
 public:
  void onRootMove(const RootMoveReport& report) override { session.protocol->reportRootMove(report); }
  void onLine(const LineReport& report) override { session.protocol->reportLine(report); }
  // The widening and mate notices are console and xboard texts; a UCI interface gets none of them.
  void onFailHigh() override {
    if (showsWideningNotice()) std::printf("Fail high\n");
    journalPrintf(journal, "Fail high");
  }
  void onFailLow() override {
    if (showsWideningNotice()) std::printf("Fail low\n");
  }
  void onMate() override {
    if (session.protocol->printsSearchNotices) std::printf("Mate\n");
  }
  void onAbort() override { journalPrintf(journal, "Abort"); }
  void onEnd(const SearchResult& result) override {
    if (result.aborted) journalPrintf(journal, "Abort est a true");
    game.lastSearch = result;
  }
  // A SIGTERM just before the search cleared the stop flag still stops it.
  bool inputStopsSearch() override { return endRequested() || session.protocol->inputStopsSearch(); }

 private:
  // At the console they belong with the thinking lines that "nopost" hides.
  static bool showsWideningNotice() {
    const Protocol& protocol = *session.protocol;
    return protocol.printsSearchNotices && (session.postThinking || !protocol.postHidesNotices);
  }
};

}  // namespace

SearchListener& sessionListener() {
  static SessionListener listener;
  return listener;
}
