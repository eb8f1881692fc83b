// UCI session: the handshake and options, positions and searches, and the lines the search sends while it runs.
#include "frontend/frontend.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/book.h"
#include "frontend/input.h"
#include "makeunmake/makeunmake.h"
#include "modern/modern.h"
#include "moves/moves.h"
#include "search/search.h"

// Commands and replies of a session (one line each):
//   uci                         id name, id author, the options, uciok
//   isready                     readyok, also while a search runs (which goes on)
//   setoption name N [value V]  Hash, Clear Hash, OwnBook, BookFile (a book.bin and its bookc.bin beside
//                               it), Search (Classic, Modern), Threads; faults as "info string"
//   ucinewgame                  a new game: initial position, history cleared, book on again
//   position startpos|fen F [moves M...]   the position; a refused FEN keeps the previous one,
//                               an illegal move keeps the position up to the move before it
//   go [wtime btime winc binc movestogo depth nodes mate movetime infinite searchmoves M...]
//                               info lines for each new best line, then bestmove (after "stop" when infinite)
//   stop, ponderhit             end the search under way; nothing when idle
//   quit                        end the session
//   debug, register, others     ignored

namespace {

constexpr const char* EngineAuthor = "the Tarzo developers";
// A position command carries the whole game: room for every move the history can hold.
constexpr int UciLineSize = 16384;
constexpr int TokenSize = 256;
constexpr int MillisecondsPerCentisecond = 10;
constexpr std::int32_t MaxMillisecondsValue = 2000000000;
constexpr int UciMoveTextSize = 6;

bool ownBook = true;
bool quitRequested = false;
// Set when a line read during the search ended it ("stop", "ponderhit", "quit" or another command).
bool searchInterrupted = false;
char line[UciLineSize];
// Lines read during a search go here, so that the main loop's own line stays whole.
char pollLine[UciLineSize];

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

bool sameWordIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The words of go that name its parameters; they also end a searchmoves list.
constexpr const char* GoParameters[] = {"wtime", "btime", "winc",     "binc",   "movestogo", "depth",
                                        "nodes", "mate",  "movetime", "ponder", "infinite",  "searchmoves"};
bool isGoParameter(const char* token) {
  for (const char* word : GoParameters) {
    if (std::strcmp(token, word) == 0) return true;
  }
  return false;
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
  const int promotion = movePromotion(move.move);
  text[4] = promotion >= Knight && promotion <= Queen ? letterOfMan(-promotion) : 0;
  text[5] = 0;
}

// The legal move of the side to move that the long algebraic text names, promotion letter included.
bool findUciMove(const char* text, ScoredMove& move) {
  const std::size_t length = std::strlen(text);
  if (length < 4 || squareFromText(text) == NO_SQUARE || squareFromText(text + 2) == NO_SQUARE) return false;
  ScoredMove parsed{0, 0};
  if (!parseCoordinateMove(thePosition, text, RootPly, sideToMove, parsed)) return false;
  return findLegalMove(thePosition, RootPly, sideToMove, parsed.move, move) == MoveLookup::Legal;
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

void sendIdentity() {
  send("id name Tarzo %s", TarzoVersion);
  send("id author %s", EngineAuthor);
  send("option name Hash type spin default %d min 1 max %d", static_cast<int>(UciDefaultTableMegabytes),
       static_cast<int>(MAX_TABLE_MEGABYTES));
  send("option name Clear Hash type button");
  send("option name OwnBook type check default true");
  send("option name BookFile type string default <empty>");
  send("option name BookVariety type check default false");
  send("option name %s type string default %s", JournalOptionName, JournalFileName);
  send("option name Search type combo default Classic var Classic var Modern");
  send("option name Threads type spin default 1 min 1 max %d", MaxSearchThreads);
  send("uciok");
}

void startNewGame() {
  resetPosition(thePosition);
  setupPosition(thePosition);
  sideToMove = White;
}

// Adds a blank and the word to text, as far as the buffer of size bytes holds them.
void appendWord(char* text, std::size_t size, const char* word) {
  std::size_t used = std::strlen(text);
  if (used > 0 && used + 1 < size) text[used++] = ' ';
  for (; *word != 0 && used + 1 < size; ++word) text[used++] = *word;
  text[used] = 0;
}

// Another book: the file named, with the keys of bookc.bin beside it. Nothing changes unless both can
// be read; new keys make every stored position and table entry meaningless, so the game starts again.
void useBookFile(const char* path) {
  if (*path == 0 || std::strcmp(path, "<empty>") == 0) return;
  if (const char* fault = bookFileFault(path)) {
    send("info string the book file %s %s; the book in use is kept", path, fault);
    return;
  }
  std::FILE* book = std::fopen(path, "rb");
  if (book == nullptr) {
    send("info string cannot open the book file %s; the book in use is kept", path);
    return;
  }
  std::fclose(book);
  const char* slash = std::strrchr(path, '/');
  const std::string directory = slash == nullptr ? std::string(".") : std::string(path, slash - path + (slash == path));
  const std::string keyPath = pathIn(directory, KeyFileName);
  if (readBookKeys(keyPath.c_str()) != KeyFile::Read) {
    send("info string no usable key file %s beside the book; the book in use is kept", keyPath.c_str());
    return;
  }
  startNewGame();
  if (transTable != nullptr) transTable->clear();
  loadBook(path);
}

// A check option's value; false, the setting left alone, unless it is true or false.
bool readCheck(const char* value, bool& setting) {
  if (!sameWordIgnoringCase(value, "true") && !sameWordIgnoringCase(value, "false")) return false;
  setting = sameWordIgnoringCase(value, "true");
  return true;
}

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
  if (sameWordIgnoringCase(name, "Hash")) {
    std::int32_t megabytes = 0;
    if (!readCount(value, megabytes) || !tableSizeIsValid(megabytes)) {
      send("info string Hash must be a whole number of megabytes from 1 to %d; the table is kept",
           static_cast<int>(MAX_TABLE_MEGABYTES));
    } else if (!replaceTable(megabytes)) {
      send("info string not enough memory for a table of %d MB; the table is kept", static_cast<int>(megabytes));
    }
  } else if (sameWordIgnoringCase(name, "Clear Hash")) {
    if (transTable != nullptr) transTable->clear();
    clearModernSearch();
  } else if (sameWordIgnoringCase(name, "Search")) {
    if (!chooseSearch(value)) send("info string Search must be Classic or Modern");
  } else if (sameWordIgnoringCase(name, "Threads")) {
    if (!chooseThreads(value)) send("info string Threads must be a whole number from 1 to %d", MaxSearchThreads);
  } else if (sameWordIgnoringCase(name, "ModernEval")) {
    if (!chooseModernEval(value)) send("info string ModernEval must be Classic or Tuned");
  } else if (sameWordIgnoringCase(name, "ModernOff")) {
    if (!chooseDisabledTechniques(value)) send("info string ModernOff: unknown technique in %s", value);
  } else if (sameWordIgnoringCase(name, "BookFile")) {
    useBookFile(value);
  } else if (sameWordIgnoringCase(name, "OwnBook")) {
    if (!readCheck(value, ownBook)) send("info string OwnBook must be true or false");
  } else if (sameWordIgnoringCase(name, JournalOptionName)) {
    // Interfaces send "<empty>" for an empty string: no journal.
    if (!setJournalFile(std::strcmp(value, "<empty>") == 0 ? "" : value)) {
      send("info string %s: the file name is too long; the journal is kept", JournalOptionName);
    }
  } else if (sameWordIgnoringCase(name, "BookVariety")) {
    bool variety = false;
    if (readCheck(value, variety)) {
      turnBookVariety(variety);
    } else {
      send("info string BookVariety must be true or false");
    }
  } else {
    send("info string unknown option: %s", name);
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
  sideToMove = side;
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
    makeGameMove(thePosition, move, sideToMove);
    sideToMove ^= 1;
  }
}

// The search limits of a "go" line; faults in it are named and the rest is used.
SearchLimits goLimits(Tokens tokens, bool& infinite) {
  SearchLimits limits;
  limits.timeRule = TimeRule::Managed;
  limits.startTime = readClock();
  std::int32_t times[2] = {-1, -1};       // indexed by side: Black 0, White 1
  std::int32_t increments[2] = {0, 0};
  std::int32_t moveTime = -1;
  bool bounded = false;  // a depth or a node count was given
  infinite = false;
  char token[TokenSize];
  while (nextToken(tokens, token)) {
    if (std::strcmp(token, "infinite") == 0) {
      infinite = true;
      continue;
    }
    if (std::strcmp(token, "ponder") == 0) continue;
    if (std::strcmp(token, "searchmoves") == 0) {
      const char* beforeMove = tokens.rest;
      while (nextToken(tokens, token)) {
        ScoredMove move{0, 0};
        if (!findUciMove(token, move)) {
          // Not a move of this position: the next parameter, or a fault to name.
          if (isGoParameter(token)) {
            tokens.rest = beforeMove;
            break;
          }
          send("info string searchmoves: %s is no legal move here; ignored", token);
        } else if (limits.searchMoveCount < MAX_MOVES) {
          limits.searchMoves[limits.searchMoveCount++] = move.move;
        }
        beforeMove = tokens.rest;
      }
      continue;
    }
    std::int32_t* target = nullptr;
    if (std::strcmp(token, "wtime") == 0) target = &times[White];
    else if (std::strcmp(token, "btime") == 0) target = &times[Black];
    else if (std::strcmp(token, "winc") == 0) target = &increments[White];
    else if (std::strcmp(token, "binc") == 0) target = &increments[Black];
    else if (std::strcmp(token, "movestogo") == 0) target = &limits.movesToGo;
    else if (std::strcmp(token, "depth") == 0) target = &limits.depth;
    else if (std::strcmp(token, "nodes") == 0) target = &limits.nodes;
    else if (std::strcmp(token, "movetime") == 0) target = &moveTime;
    else if (std::strcmp(token, "mate") == 0) target = &limits.depth;  // a mate in n is found within 2n plies
    if (target == nullptr) {
      send("info string go: unknown parameter %s ignored", token);
      continue;
    }
    char number[TokenSize];
    const char* beforeNumber = tokens.rest;
    std::int32_t value = 0;
    if (!nextToken(tokens, number) || !readCount(number, value)) {
      send("info string go: %s needs a number; ignored", token);
      tokens.rest = beforeNumber;
      continue;
    }
    *target = std::strcmp(token, "mate") == 0 ? 2 * value : value;
    bounded = bounded || target == &limits.depth || target == &limits.nodes;
  }
  const std::uint8_t own = sideToMove;
  // One clock missing or unreadable: the other stands in for it rather than leaving the search unbounded.
  if (times[own] < 0) times[own] = times[own ^ 1];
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
  if (!bounded && moveTime < 0 && times[own] < 0) infinite = true;
  if (infinite) limits.analyse = true;
  // Only a timed move may come from the book: an analysis, or a search to a depth or a node count,
  // asks what the search thinks.
  if (ownBook && !infinite && (moveTime >= 0 || times[own] >= 0)) limits.bookProbe = bookChooseMove;
  return limits;
}

// Waits for "stop" after an infinite search ended by itself, answering what may come meanwhile.
void waitForStop() {
  while (!quitRequested) {
    if (!readInputLine(line, UciLineSize)) {
      quitRequested = true;
      return;
    }
    journalPrintf(journal, "UCI: %s", line);
    Tokens tokens{line};
    char word[TokenSize];
    if (!nextToken(tokens, word)) continue;
    if (std::strcmp(word, "isready") == 0) send("readyok");
    if (std::strcmp(word, "quit") == 0) quitRequested = true;
    if (std::strcmp(word, "stop") == 0 || std::strcmp(word, "ponderhit") == 0) return;
  }
}

void go(Tokens tokens) {
  bool infinite = false;
  const SearchLimits limits = goLimits(tokens, infinite);
  searchInterrupted = false;
  runChosenSearch(thePosition, sideToMove, limits);
  // A search that ended before "stop" may not answer yet.
  if (infinite && !searchInterrupted) waitForStop();
  if (thePosition.moveLists[RootPly].count == 0) {
    send("bestmove 0000");
    return;
  }
  char text[UciMoveTextSize];
  uciMoveText(thePosition.pvTable[RootPly].entries[1], text);
  if (lastSearch.fromBook) send("info string %s from the book", text);
  send("bestmove %s", text);
}

}  // namespace

void sendUciThinking(Position& pos, std::uint8_t side, int depth) {
  const MoveList& pv = pos.pvTable[RootPly];
  const std::int32_t score = pv.entries[1].score;
  const int legal = legalLineLength(pos, RootPly, side, pv.entries + 1, pv.count);
  char moves[UciLineSize / 4];
  int length = 0;
  moves[0] = 0;
  for (int i = 1; i <= legal && length + UciMoveTextSize + 1 < static_cast<int>(sizeof moves); ++i) {
    uciMoveText(pv.entries[i], moves + length);
    length += static_cast<int>(std::strlen(moves + length));
    moves[length++] = ' ';
    moves[length] = 0;
  }
  if (length > 0) moves[length - 1] = 0;
  const std::int32_t elapsed = readClock() - searchClock.thinkStart;
  const long long milliseconds = static_cast<long long>(elapsed) * MillisecondsPerCentisecond;
  const long long nodes = static_cast<std::uint32_t>(nodeCount);
  constexpr long long MillisecondsPerSecond = 1000;
  const long long nps = milliseconds > 0 ? nodes * MillisecondsPerSecond / milliseconds : 0;
  char scoreText[32];
  if (isMateScore(score)) {
    std::snprintf(scoreText, sizeof scoreText, "mate %d", mateInMoves(score));
  } else {
    std::snprintf(scoreText, sizeof scoreText, "cp %d", static_cast<int>(score));
  }
  // The selective depth and the table's fill, from a search that keeps them.
  char selective[32] = "";
  char fill[32] = "";
  if (lineExtras.selectiveDepth > 0) std::snprintf(selective, sizeof selective, " seldepth %d", lineExtras.selectiveDepth);
  if (lineExtras.hashfull >= 0) std::snprintf(fill, sizeof fill, " hashfull %d", lineExtras.hashfull);
  send("info depth %d%s score %s nodes %lld nps %lld%s time %lld pv %s", depth, selective, scoreText, nodes, nps, fill,
       milliseconds, moves);
}

void sendUciCurrentMove(int index, int count) {
  // Only in long searches: a line per root move would flood the interface otherwise.
  constexpr std::int32_t QuietCentiseconds = CentisecondsPerSecond;
  if (readClock() - searchClock.thinkStart < QuietCentiseconds || index >= count) return;
  char text[UciMoveTextSize];
  uciMoveText(thePosition.moveLists[RootPly].entries[index], text);
  send("info depth %d currmove %s currmovenumber %d", static_cast<int>(searchProgress.iterationDepth), text, index + 1);
}

bool uciInputStopsSearch() {
  while (peekArrivedLine(pollLine, UciLineSize)) {
    Tokens tokens{pollLine};
    char word[TokenSize];
    const bool hasWord = nextToken(tokens, word);
    const bool ends = hasWord && (std::strcmp(word, "stop") == 0 || std::strcmp(word, "ponderhit") == 0);
    const bool answered = hasWord && std::strcmp(word, "isready") == 0;
    const bool known = hasWord && (std::strcmp(word, "quit") == 0 || std::strcmp(word, "position") == 0 ||
                                   std::strcmp(word, "go") == 0 || std::strcmp(word, "ucinewgame") == 0 ||
                                   std::strcmp(word, "setoption") == 0 || std::strcmp(word, "uci") == 0);
    if (known) {
      // Left for the main loop, which answers the search first.
      searchInterrupted = true;
      return true;
    }
    readInputLine(pollLine, UciLineSize);
    journalPrintf(journal, "UCI: %s", pollLine);
    if (answered) send("readyok");
    if (ends) {
      searchInterrupted = true;
      return true;
    }
  }
  // The end of the input ends the search; the main loop then finds nothing more to read.
  if (inputAtEnd()) {
    searchInterrupted = true;
    return true;
  }
  return false;
}

void resetUciSettings() {
  ownBook = true;
  quitRequested = false;
  searchInterrupted = false;
}

void runUciSession() {
  uciMode = true;
  quitRequested = false;
  journalPrintf(journal, "UCI: uci");
  sendIdentity();
  while (!quitRequested) {
    abortSearch = 0;
    if (!readInputLine(line, UciLineSize)) break;
    journalPrintf(journal, "UCI: %s", line);
    Tokens tokens{line};
    char word[TokenSize];
    if (!nextToken(tokens, word)) continue;
    if (std::strcmp(word, "uci") == 0) {
      sendIdentity();
    } else if (std::strcmp(word, "isready") == 0) {
      send("readyok");
    } else if (std::strcmp(word, "setoption") == 0) {
      setOption(tokens);
    } else if (std::strcmp(word, "ucinewgame") == 0) {
      startNewGame();
      clearModernSearch();
    } else if (std::strcmp(word, "position") == 0) {
      setPosition(tokens);
    } else if (std::strcmp(word, "go") == 0) {
      go(tokens);
    } else if (std::strcmp(word, "quit") == 0) {
      quitRequested = true;
    }
    // stop and ponderhit when idle, debug, register and unknown words: nothing to do.
  }
}
