// UCI session: its record, its words in one table (read by the session loop, the search's poll and the wait for stop), the go parameters in another, options, positions, and the lines the search sends.
#include "frontend/frontend.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/book.h"
#include "engine/wdl.h"
#include "frontend/inputreader.h"
#include "frontend/options.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"

// Commands and replies of a session (one line each; the words are read from UciCommands, go's from GoParameters):
//   uci                         id name, id author, the options, uciok
//   isready                     readyok, also while a search runs (which goes on)
//   setoption name N [value V]  an option of the table (options.h); faults as "info string"
//   ucinewgame                  a new game: initial position, history cleared, book on again
//   position startpos|fen F [moves M...]   the position; a refused FEN keeps the previous one,
//                               an illegal move keeps the position up to the move before it
//   go [wtime btime winc binc movestogo depth nodes mate movetime ponder infinite searchmoves M...]
//                               info lines for each new best line, then bestmove (after "stop" when infinite,
//                               after "ponderhit" or "stop" when pondering), with "ponder M" when Ponder is on
//   stop                        ends the search under way; nothing when idle
//   ponderhit                   a pondering search goes on under its clock; nothing otherwise
//   quit                        end the session
//   debug, register, others     ignored

namespace {

constexpr const char* EngineAuthor = "the Tarzo developers";
constexpr int TokenSize = 256;
constexpr int MillisecondsPerCentisecond = 10;
constexpr std::int32_t MaxMillisecondsValue = 2000000000;

// The line the session loop or the wait for "stop" reads.
char line[UciLineSize];
// Lines read during a search go here, so that the main loop's own line stays whole.
char pollLine[UciLineSize];
// The last line of the search under way, sent as "info ... pv ...": the search's last word on its totals
// repeats it when the search went on past it.
LineReport lastLineSent;
bool lineSent = false;

// ---------------------------------------------------------------------------------------------
// Output: every line sent is journalled too
// ---------------------------------------------------------------------------------------------

void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
void send(const char* format, ...) {
  char text[REPLY_SIZE * 4];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::printf("%s\n", text);
  journalText(journal, text);
}

// ---------------------------------------------------------------------------------------------
// Reading a line word by word
// ---------------------------------------------------------------------------------------------

struct Tokens {
  const char* rest;  // what is left of the line
};

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* skipBlanks(const char* p) {
  while (*p != 0 && isBlankChar(*p)) ++p;
  return p;
}

// The next word of the line, cut to TokenSize - 1 characters; false at the end of the line.
bool nextToken(Tokens& tokens, char* token) {
  const char* p = skipBlanks(tokens.rest);
  int length = 0;
  while (*p != 0 && !isBlankChar(*p)) {
    if (length < TokenSize - 1) token[length++] = *p;
    ++p;
  }
  token[length] = 0;
  tokens.rest = p;
  return length > 0;
}

// A whole decimal number of milliseconds or a count, saturated; false when the word is no number.
bool readCount(const char* text, std::int32_t& value) {
  if (*text == 0) return false;
  long long total = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (*p < '0' || *p > '9') {
      // A negative clock happens when an interface lets time run out: it counts as none left.
      if (p == text && *p == '-' && p[1] != 0) continue;
      return false;
    }
    if (total < MaxMillisecondsValue) total = total * 10 + (*p - '0');
  }
  if (total > MaxMillisecondsValue) total = MaxMillisecondsValue;
  value = text[0] == '-' ? 0 : static_cast<std::int32_t>(total);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------------------------

void uciMoveText(const ScoredMove& move, char* text) {
  moveToText(move, text);
  // UCI names every promotion, a queen's too.
  if (movePromotion(move.move) == Queen) {
    text[MOVE_SQUARES_LENGTH] = letterOfMan(-Queen);
    text[MOVE_SQUARES_LENGTH + 1] = 0;
  }
}

// The legal move of the side to move that the long algebraic text names, promotion letter included.
bool findUciMove(const char* text, ScoredMove& move) {
  const std::size_t length = std::strlen(text);
  if (length < 4 || squareFromText(text) == NO_SQUARE || squareFromText(text + 2) == NO_SQUARE) return false;
  ScoredMove parsed{0, 0};
  if (!parseCoordinateMove(thePosition, text, RootPly, game.sideToMove, parsed)) return false;
  return findLegalMove(thePosition, RootPly, game.sideToMove, parsed.move, move) == MoveLookup::Legal;
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

void sendIdentity() {
  send("id name Tarzo %s", TarzoVersion);
  send("id author %s", EngineAuthor);
  for (int i = 0; i < optionCount(); ++i) {
    if (isAnnounced(optionRows()[i], ReachUci)) send("%s", uciOptionLine(optionRows()[i]).c_str());
  }
  send("uciok");
}

void startNewGame() {
  resetPosition(thePosition);
  setupPosition(thePosition);
  applyChess960Choice(thePosition);
  game.sideToMove = White;
}

// Adds a blank and the word to text, as far as the buffer of size bytes holds them.
void appendWord(char* text, std::size_t size, const char* word) {
  std::size_t used = std::strlen(text);
  if (used > 0 && used + 1 < size) text[used++] = ' ';
  for (; *word != 0 && used + 1 < size; ++word) text[used++] = *word;
  text[used] = 0;
}

}  // namespace

// Another book: the file named, with the keys of bookc.bin beside it. Nothing changes unless both can
// be read; new keys make every stored position and table entry meaningless, so the game starts again.
void useBookFile(const char* path) {
  if (*path == 0 || std::strcmp(path, "<empty>") == 0) return;
  // A book too large to read is refused before its keys replace the ones in use.
  if (const char* fault = bookFault(path)) {
    send("info string the book file %s %s; %s", path, fault, KeepsBookInUse);
    return;
  }
  std::FILE* book = std::fopen(path, "rb");
  if (book == nullptr) {
    send("info string cannot open the book file %s; %s", path, KeepsBookInUse);
    return;
  }
  std::fclose(book);
  const char* slash = std::strrchr(path, '/');
  const std::string directory = slash == nullptr ? std::string(".") : std::string(path, slash - path + (slash == path));
  const std::string keyPath = pathIn(directory, KeyFileName);
  if (readBookKeys(keyPath.c_str(), KeepsBookInUse) != KeyFile::Read) {
    send("info string no usable key file %s beside the book; %s", keyPath.c_str(), KeepsBookInUse);
    return;
  }
  startNewGame();
  clearSearchTables();
  if (!loadBook(path)) send("info string not enough memory for the book file %s; playing without a book", path);
}

namespace {

// "setoption name <name words> [value <rest of the line>]"
void setOption(Tokens tokens) {
  char token[TokenSize];
  if (!nextToken(tokens, token) || std::strcmp(token, "name") != 0) {
    send("info string setoption needs a name");
    return;
  }
  char name[TokenSize] = "";
  const char* value = "";
  while (nextToken(tokens, token)) {
    if (std::strcmp(token, "value") == 0) {
      value = skipBlanks(tokens.rest);
      // The value runs to the end of the line, blanks inside it included, trailing ones not.
      char* end = const_cast<char*>(value) + std::strlen(value);
      while (end > value && isBlankChar(end[-1])) *--end = 0;
      break;
    }
    appendWord(name, sizeof name, token);
  }
  const OptionRow* row = findOption(name, ReachUci);
  if (row == nullptr) {
    send("info string unknown option: %s", name);
    return;
  }
  const OptionOutcome outcome = applyOption(*row, value);
  if (outcome != OptionOutcome::Taken) {
    send("info string %s", uciRefusal(*row, value, outcome).c_str());
  } else if (row->note != nullptr && row->note() != nullptr) {
    send("info string %s: %s", row->name, row->note());
  }
}

// "position startpos|fen <six fields> [moves ...]"
void setPosition(Tokens tokens) {
  char token[TokenSize];
  if (!nextToken(tokens, token)) {
    send("info string position needs startpos or fen; the position is kept");
    return;
  }
  char fen[TokenSize * 2] = "";
  if (std::strcmp(token, "startpos") == 0) {
    std::snprintf(fen, sizeof fen, "%s", StartFen);
  } else if (std::strcmp(token, "fen") == 0) {
    // The FEN runs up to "moves" or the end of the line.
    const char* start = skipBlanks(tokens.rest);
    const char* end = std::strstr(start, " moves");
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
    if (length >= sizeof fen) {
      send("info string FEN too long; the position is kept");
      return;
    }
    std::memcpy(fen, start, length);
    fen[length] = 0;
    tokens.rest = start + length;
  } else {
    send("info string position needs startpos or fen, not %s; the position is kept", token);
    return;
  }
  std::uint8_t side = White;
  const char* error = "";
  // The reader leaves the position untouched when it refuses the FEN.
  if (!loadFen(thePosition, fen, side, &error)) {
    send("info string bad FEN (%s); the position is kept", error);
    return;
  }
  game.sideToMove = side;
  if (!nextToken(tokens, token)) return;
  if (std::strcmp(token, "moves") != 0) {
    send("info string position: expected moves, not %s; kept the position without moves", token);
    return;
  }
  while (nextToken(tokens, token)) {
    ScoredMove move{0, 0};
    if (thePosition.moveCount >= MAX_GAME_MOVES) {
      send("info string the game is too long; kept the position up to the move before %s", token);
      return;
    }
    if (!findUciMove(token, move)) {
      send("info string illegal move %s; kept the position up to the move before it", token);
      return;
    }
    makeGameMove(thePosition, move, game.sideToMove);
    game.sideToMove ^= 1;
  }
}

// ---------------------------------------------------------------------------------------------
// go: its parameters in one table, read by the parser and by the end of a searchmoves list
// ---------------------------------------------------------------------------------------------

// What a "go" line asks for, as its parameters are read.
struct GoRequest {
  SearchLimits limits;
  std::int32_t times[2] = {-1, -1};  // indexed by side: Black 0, White 1
  std::int32_t increments[2] = {0, 0};
  std::int32_t moveTime = -1;
  bool bounded = false;  // a depth, a mate or a node count was given
  bool infinite = false;
};

enum class GoValue : std::uint8_t {
  None,    // a word alone
  Number,  // a whole number follows
  Moves,   // moves follow, up to the next parameter or the end of the line
};

struct GoParameter {
  const char* word;
  GoValue value;
  void (*take)(GoRequest& request, std::int32_t number);  // nullptr: nothing to record
};

constexpr GoParameter GoParameters[] = {
    {"wtime", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.times[White] = n; }},
    {"btime", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.times[Black] = n; }},
    {"winc", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.increments[White] = n; }},
    {"binc", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.increments[Black] = n; }},
    {"movestogo", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.limits.movesToGo = n; }},
    {"depth", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.limits.depth = n; r.bounded = true; }},
    {"nodes", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.limits.nodes = n; r.bounded = true; }},
    // Searched until a mate in n or fewer is proved, or "stop".
    {"mate", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.limits.mateIn = n; r.bounded = true; }},
    {"movetime", GoValue::Number, [](GoRequest& r, std::int32_t n) { r.moveTime = n; }},
    {"ponder", GoValue::None, [](GoRequest& r, std::int32_t) { r.limits.ponder = true; }},
    {"infinite", GoValue::None, [](GoRequest& r, std::int32_t) { r.infinite = true; }},
    {"searchmoves", GoValue::Moves, nullptr},
};

const GoParameter* findGoParameter(const char* token) {
  for (const GoParameter& parameter : GoParameters) {
    if (std::strcmp(token, parameter.word) == 0) return &parameter;
  }
  return nullptr;
}

// The moves after "searchmoves", up to the next parameter; a word that is neither is named and skipped.
void readSearchMoves(Tokens& tokens, SearchLimits& limits) {
  char token[TokenSize];
  const char* beforeMove = tokens.rest;
  while (nextToken(tokens, token)) {
    ScoredMove move{0, 0};
    if (!findUciMove(token, move)) {
      // Not a move of this position: the next parameter, or a fault to name.
      if (findGoParameter(token) != nullptr) {
        tokens.rest = beforeMove;
        break;
      }
      send("info string searchmoves: %s is no legal move here; ignored", token);
    } else if (limits.searchMoveCount < MAX_MOVES) {
      limits.searchMoves[limits.searchMoveCount++] = move.move;
    }
    beforeMove = tokens.rest;
  }
}

// The search limits of a "go" line; faults in it are named and the rest is used.
SearchLimits goLimits(Tokens tokens, bool& infinite) {
  GoRequest request;
  SearchLimits& limits = request.limits;
  limits.timeRule = TimeRule::Managed;
  limits.startTime = readClock();
  char token[TokenSize];
  while (nextToken(tokens, token)) {
    const GoParameter* parameter = findGoParameter(token);
    if (parameter == nullptr) {
      send("info string go: unknown parameter %s ignored", token);
      continue;
    }
    if (parameter->value == GoValue::Moves) {
      readSearchMoves(tokens, limits);
      continue;
    }
    std::int32_t value = 0;
    if (parameter->value == GoValue::Number) {
      char number[TokenSize];
      const char* beforeNumber = tokens.rest;
      if (!nextToken(tokens, number) || !readCount(number, value)) {
        send("info string go: %s needs a number; ignored", token);
        tokens.rest = beforeNumber;
        continue;
      }
    }
    if (parameter->take != nullptr) parameter->take(request, value);
  }
  infinite = request.infinite;
  std::int32_t* const times = request.times;
  const std::int32_t* const increments = request.increments;
  const std::int32_t moveTime = request.moveTime;
  const std::uint8_t own = game.sideToMove;
  // One clock missing or unreadable: the other stands in for it rather than leaving the search unbounded.
  if (times[own] < 0) times[own] = times[own ^ 1];
  limits.multiPv = chosenLineCount();
  // Whole centiseconds, the overhead rounded up: never less than the interface says it loses.
  limits.moveOverhead = (uci.moveOverhead + MillisecondsPerCentisecond - 1) / MillisecondsPerCentisecond;
  if (moveTime >= 0) {
    limits.moveTime = moveTime / MillisecondsPerCentisecond;
    if (limits.moveTime < 1) limits.moveTime = 1;
  }
  if (times[own] >= 0) {
    limits.clock = times[own] / MillisecondsPerCentisecond;
    limits.opponentClock = times[own ^ 1] >= 0 ? times[own ^ 1] / MillisecondsPerCentisecond : limits.clock;
    limits.increment = increments[own] / MillisecondsPerCentisecond;
  } else if (moveTime < 0) {
    // Without a clock or a move time only depth, nodes or "stop" end the search.
    limits.ignoreBudget = true;
  }
  // Nothing that bounds the search: it runs until "stop", as "go infinite" does.
  if (!request.bounded && moveTime < 0 && times[own] < 0) infinite = true;
  if (infinite) limits.analyse = true;
  // Only a timed move may come from the book: an analysis, or a search to a depth or a node count,
  // asks what the search thinks.
  if (uci.ownBook && !uci.analyseMode && !infinite && (moveTime >= 0 || times[own] >= 0)) {
    limits.bookProbe = bookChooseMove;
  }
  return limits;
}

// ---------------------------------------------------------------------------------------------
// The session's words: one table, read by the session loop, the search's poll and the wait for "stop"
// ---------------------------------------------------------------------------------------------

// What a line does while a search runs (the poll) and while a search that ended by itself waits for "stop".
enum class WhileSearching : std::uint8_t {
  Ignored,      // read and dropped
  Answered,     // read and answered at once; the search goes on (the wait too)
  StopsSearch,  // read; the search ends (the wait too)
  Interrupts,   // left for the session loop, which answers the search first (the wait for "stop" too)
  EndsSession,  // left for the session loop, which answers the search first and ends the session
  PonderHit,    // read; a pondering search goes on under its clock (a timed one's wait ends); else dropped
};

struct UciCommand {
  const char* word;
  void (*handler)(Tokens tokens);  // what the session loop (and an answer during a search) does; nullptr: nothing
  WhileSearching whileSearching;
};

const UciCommand* findUciCommand(const char* word);

// What a word that would have ended the search while it ran does to the wait after it ended by itself: the
// same, so that the outcome of a line never depends on whether the search had reached its last depth.
bool endsTheSearch(WhileSearching effect) {
  return effect == WhileSearching::Interrupts || effect == WhileSearching::EndsSession;
}

// Waits for "stop" after an infinite or pondering search ended by itself, answering what may come meanwhile;
// "ponderhit" ends the wait of a pondering search that is not infinite. A word that ends a running search
// ends the wait too and stays unread, for the session loop to answer after the bestmove.
void waitForStop(bool infinite) {
  while (!uci.quitRequested) {
    waitForWholeLine();
    // The input has ended: what is left of it is the session loop's, after the bestmove.
    if (!peekArrivedLine(line, UciLineSize)) return;
    Tokens tokens{line};
    char word[TokenSize];
    if (!nextToken(tokens, word)) {
      readInputLine(line, UciLineSize);
      continue;
    }
    const UciCommand* command = findUciCommand(word);
    if (command != nullptr && endsTheSearch(command->whileSearching)) return;
    readInputLine(line, UciLineSize);
    journalPrintf(journal, "UCI: %s", line);
    if (command == nullptr) continue;
    switch (command->whileSearching) {
      case WhileSearching::Answered:
        command->handler(tokens);
        break;
      case WhileSearching::StopsSearch:
        return;
      case WhileSearching::PonderHit:
        if (!isPondering()) break;
        ponderHit();
        if (!infinite) return;
        break;
      case WhileSearching::Ignored:
      case WhileSearching::Interrupts:
      case WhileSearching::EndsSession:
        break;
    }
  }
}

void sendUciThinking(const LineReport& report);

// A search stopped inside an iteration (by "stop", a node limit or the clock) searched on past its last line:
// that line again with the totals and the line played, so that the interface sees what the move rests on.
void sendFinalLine(const SearchResult& result) {
  if (!lineSent || result.fromBook || lastLineSent.multiPv > 1 || result.nodes == lastLineSent.progress.nodes) return;
  LineReport totals = lastLineSent;
  // A line that is not the last one sent was found by the iteration under way: it carries that iteration's depth.
  const bool sameMoves = result.pv.length == lastLineSent.pv.length &&
                         std::equal(result.pv.moves, result.pv.moves + result.pv.length, lastLineSent.pv.moves);
  if (!sameMoves || result.score != lastLineSent.score) totals.progress.depth++;
  totals.progress.nodes = result.nodes;
  totals.progress.sinceAsked = result.elapsed;
  totals.score = result.score;
  totals.pv = result.pv;
  sendUciThinking(totals);
}

// "bestmove" and the result's move; with Ponder on, "ponder" and the reply that its line goes on with (a book
// move has no line).
void sendBestMove(const SearchResult& result) {
  char text[MOVE_TEXT_SIZE];
  uciMoveText(ScoredMove{result.best, 0}, text);
  if (result.fromBook) {
    send("info string %s from the book", text);
  } else if (uci.ponder && result.ponder != 0) {
    char reply[MOVE_TEXT_SIZE];
    uciMoveText(ScoredMove{result.ponder, 0}, reply);
    send("bestmove %s ponder %s", text, reply);
    return;
  }
  send("bestmove %s", text);
}

// "go perft N": each legal move with the leaves below it, then the total, as interfaces and tools print them.
void sendPerftMove(Move move, std::uint64_t leaves) {
  char text[MOVE_TEXT_SIZE];
  uciMoveText(ScoredMove{move, 0}, text);
  send("%s: %llu", text, static_cast<unsigned long long>(leaves));
}

void goPerft(Tokens tokens) {
  char number[TokenSize];
  std::int32_t depth = 0;
  if (!nextToken(tokens, number) || !readCount(number, depth) || depth < 1 || depth > perftDepthLimit) {
    send("info string go perft needs a depth from 1 to %d", perftDepthLimit);
    return;
  }
  const std::uint64_t total = perftDivide(thePosition, game.sideToMove, depth, sendPerftMove);
  send("%s", "");
  send("Nodes searched: %llu", static_cast<unsigned long long>(total));
}

void go(Tokens tokens) {
  {
    Tokens peek = tokens;
    char first[TokenSize];
    if (nextToken(peek, first) && std::strcmp(first, "perft") == 0) {
      goPerft(peek);
      return;
    }
  }
  bool infinite = false;
  const SearchLimits limits = goLimits(tokens, infinite);
  if (underpromotionNeedsModernSearch(limits)) {
    send("info string searchmoves names an underpromotion, which the Classic search never searches: the Modern "
         "search plays this move");
  }
  uci.searchInterrupted = false;
  lineSent = false;
  uci.rootMaterial = wdlMaterial(thePosition);
  const SearchResult result = runChosenSearch(thePosition, game.sideToMove, limits, sessionListener());
  // A search that ended before "stop" (or, pondering, before "ponderhit") may not answer yet.
  if ((infinite || isPondering()) && !uci.searchInterrupted && !endRequested()) waitForStop(infinite);
  if (result.best == 0) {
    send("bestmove 0000");
    return;
  }
  sendFinalLine(result);
  sendBestMove(result);
}

void answerReady(Tokens) { send("readyok"); }
void answerUci(Tokens) { sendIdentity(); }
// The classic table is kept from game to game, as that search always had it; the modern one starts afresh.
void newGame(Tokens) {
  startNewGame();
  clearModernSearch();
}
void quitSession(Tokens) { uci.quitRequested = true; }

constexpr UciCommand UciCommands[] = {
    {"uci", answerUci, WhileSearching::Interrupts},
    {"isready", answerReady, WhileSearching::Answered},
    {"setoption", setOption, WhileSearching::Interrupts},
    {"ucinewgame", newGame, WhileSearching::Interrupts},
    {"position", setPosition, WhileSearching::Interrupts},
    {"go", go, WhileSearching::Interrupts},
    // Nothing to do when idle.
    {"stop", nullptr, WhileSearching::StopsSearch},
    {"ponderhit", nullptr, WhileSearching::PonderHit},
    {"quit", quitSession, WhileSearching::EndsSession},
    {"debug", nullptr, WhileSearching::Ignored},
    {"register", nullptr, WhileSearching::Ignored},
};

const UciCommand* findUciCommand(const char* word) {
  for (const UciCommand& command : UciCommands) {
    if (std::strcmp(word, command.word) == 0) return &command;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// What the search reports, as UCI lines
// ---------------------------------------------------------------------------------------------

void sendUciThinking(const LineReport& report) {
  char text[UciLineSize / 2];
  uciInfoLine(report, uci.showWdl, uci.rootMaterial, text, sizeof text);
  send("%s", text);
  lastLineSent = report;
  lineSent = true;
}

void sendUciCurrentMove(const RootMoveReport& report) {
  // Only in long searches: a line per root move would flood the interface otherwise.
  constexpr std::int32_t QuietCentiseconds = CentisecondsPerSecond;
  if (report.progress.sinceAsked < QuietCentiseconds || report.index >= report.count) return;
  char text[MOVE_TEXT_SIZE];
  uciMoveText(ScoredMove{report.move, 0}, text);
  send("info depth %d currmove %s currmovenumber %d", report.progress.depth, text, report.index + 1);
}

// Answers "isready" during the search, turns a pondering search into a timed one at "ponderhit" and stops for
// "stop"; stops too for the words the session loop must answer, leaving them to it.
bool uciInputStopsSearch() {
  while (peekArrivedLine(pollLine, UciLineSize)) {
    Tokens tokens{pollLine};
    char word[TokenSize];
    const UciCommand* command = nextToken(tokens, word) ? findUciCommand(word) : nullptr;
    const WhileSearching effect = command != nullptr ? command->whileSearching : WhileSearching::Ignored;
    if (effect == WhileSearching::Interrupts || effect == WhileSearching::EndsSession) {
      // Left for the main loop, which answers the search first.
      uci.searchInterrupted = true;
      return true;
    }
    readInputLine(pollLine, UciLineSize);
    journalPrintf(journal, "UCI: %s", pollLine);
    if (effect == WhileSearching::Answered) command->handler(tokens);
    if (effect == WhileSearching::PonderHit && isPondering()) ponderHit();
    if (effect == WhileSearching::StopsSearch) {
      uci.searchInterrupted = true;
      return true;
    }
  }
  // The end of the input ends the search; the main loop then finds nothing more to read.
  if (inputAtEnd()) {
    uci.searchInterrupted = true;
    return true;
  }
  return false;
}

void noPrompt() {}

}  // namespace

const Protocol UciProtocol{
    "UCI",
    noPrompt,                 // printPrompt: the session loop reads whole lines
    interpretConsoleCommand,  // interpretWord: the session loop reads its own table instead
    nullptr,                  // sendMove: "bestmove", from the session loop
    nullptr,                  // sendStatistics: none
    sendUciCurrentMove,       // reportRootMove: "info depth currmove currmovenumber", in long searches
    sendUciThinking,          // reportLine: "info depth ... pv ..."
    false,                    // printsSearchNotices
    false,                    // postHidesNotices
    uciInputStopsSearch,      // inputStopsSearch
    false,                    // greetsChessServer
    false,                    // keepsOwnClock: the clocks come with "go"
    &ConsoleRules,            // rulesBeforeProtover
    false,                    // castlesInWords: king takes rook, as UCI_Chess960 asks
};

void uciInfoLine(const LineReport& report, bool showWdl, int material, char* text, std::size_t size) {
  const std::int32_t score = report.score;
  char moves[UciLineSize / 4];
  int length = 0;
  moves[0] = 0;
  for (int i = 0; i < report.pv.length && length + MOVE_TEXT_SIZE + 1 < static_cast<int>(sizeof moves); ++i) {
    uciMoveText(ScoredMove{report.pv.moves[i], 0}, moves + length);
    length += static_cast<int>(std::strlen(moves + length));
    moves[length++] = ' ';
    moves[length] = 0;
  }
  if (length > 0) moves[length - 1] = 0;
  const long long milliseconds = static_cast<long long>(report.progress.sinceAsked) * MillisecondsPerCentisecond;
  const unsigned long long nodes = report.progress.nodes;
  constexpr unsigned long long MillisecondsPerSecond = 1000;
  // In 64 bits: a long search on many threads passes 2^32 nodes.
  const unsigned long long nps =
      milliseconds > 0 ? nodes * MillisecondsPerSecond / static_cast<unsigned long long>(milliseconds) : 0;
  char scoreText[48];
  if (isMateScore(score)) {
    std::snprintf(scoreText, sizeof scoreText, "mate %d", mateInMoves(score));
  } else {
    std::snprintf(scoreText, sizeof scoreText, "cp %d", static_cast<int>(score));
  }
  if (showWdl) {
    const WinDrawLoss chances = winDrawLoss(score, material);
    const std::size_t used = std::strlen(scoreText);
    std::snprintf(scoreText + used, sizeof scoreText - used, " wdl %d %d %d", chances.win, chances.draw, chances.loss);
  }
  // The selective depth, the rank and the table's fill, from a search that keeps them.
  char selective[48] = "";
  char fill[32] = "";
  char probes[32] = "";
  if (report.selectiveDepth > 0) std::snprintf(selective, sizeof selective, " seldepth %d", report.selectiveDepth);
  // The rank of the line when several are shown, after the depths as interfaces expect it.
  if (report.multiPv > 0) {
    const std::size_t used = std::strlen(selective);
    std::snprintf(selective + used, sizeof selective - used, " multipv %d", report.multiPv);
  }
  if (report.hashfull >= 0) std::snprintf(fill, sizeof fill, " hashfull %d", report.hashfull);
  if (report.tbhits >= 0) std::snprintf(probes, sizeof probes, " tbhits %lld", static_cast<long long>(report.tbhits));
  std::snprintf(text, size, "info depth %d%s score %s nodes %llu nps %llu%s%s time %lld pv %s", report.progress.depth,
                selective, scoreText, nodes, nps, fill, probes, milliseconds, moves);
}

void runUciSession() {
  chooseSession(UciProtocol);
  uci.quitRequested = false;
  journalPrintf(journal, "UCI: uci");
  sendIdentity();
  while (!uci.quitRequested && !endRequested()) {
    abortSearch = 0;
    if (!readInputLine(line, UciLineSize)) break;
    journalPrintf(journal, "UCI: %s", line);
    Tokens tokens{line};
    char word[TokenSize];
    if (!nextToken(tokens, word)) continue;
    // Unknown words: nothing to do.
    const UciCommand* command = findUciCommand(word);
    if (command != nullptr && command->handler != nullptr) command->handler(tokens);
  }
}

int perftDepthLimit = MaxPerftDepth;
