// The xboard commands (also the console's game commands): the words of both protocols, their handlers and tables, and the feature line.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "frontend/arguments.h"
#include "frontend/inputreader.h"
#include "frontend/options.h"
#include "makeunmake/makeunmake.h"
#include "modern/tablebase.h"
#include "notation/positionfile.h"

namespace {
// The fields of the feature line before the options, and what ends each feature that follows them.
const std::string FeatureFields =
    std::string("feature myname=\"Tarzo ") + TarzoVersion +
    "\" setboard=1 ping=1 usermove=0 san=0 time=1 draw=1 sigint=0 sigterm=0 "
    "reuse=1 analyze=1 colors=0 memory=1 name=0 ics=0 pause=0 nps=0 debug=0 smp=1 exclude=0 "
    "variants=\"normal,fischerandom\" " +
    // The endgame tables an interface may point the engine at, where this build reads them.
    (tablebasesAvailable() ? "egt=\"syzygy\" " : "");
}  // namespace

// The first announced option ends the first line, before its "done=0"; the others follow a line each.
std::string featureLine() {
  std::string text = FeatureFields;
  bool first = true;
  for (int i = 0; i < optionCount(); ++i) {
    const OptionRow& row = optionRows()[i];
    if (!isAnnounced(row, ReachXboard)) continue;
    text += (first ? "" : "feature ") + std::string("option=\"") + xboardOptionFeature(row) + "\"" +
            (first ? " done=0\n" : "\n");
    first = false;
  }
  return text + "feature done=1";
}

namespace {

// ---------------------------------------------------------------------------------------------
// The first protocol's words, which the console reads too
// ---------------------------------------------------------------------------------------------

// Argument buffers, terminator included: a level word, a position-file name, a book-source name (whose
// buffers hold one character more, so that a longer name is seen and refused).
constexpr int LevelWordSize = 12;
constexpr int LoadNameSize = 60;
constexpr int BookNameSize = 256;
// "result" drops the rest of its line: the comment after the score, newline included.
constexpr int ResultLineChars = 254;
// The board picture of "quit": 64 fields of "%+2d" and a newline after each rank.
constexpr int BoardPictureSize = 64 * 3 + 8 + 1;

bool commandUndo(char* reply) {
  // Nothing to take back: refuse in the protocol's error form rather than start a search.
  if (thePosition.moveCount <= 0) {
    std::snprintf(reply, REPLY_SIZE, "Error (no move to undo): undo");
    return true;
  }
  takeBackMove(thePosition, game.sideToMove);
  // An interface sends undo in force mode only, and then nothing may make the engine move; at the
  // console the engine takes its reply back and thinks again.
  if (game.forceMode) {
    game.engineToMove = 0;
    return true;
  }
  game.engineToMove = 1;
  return false;
}

bool commandQuit(char*) {
  char picture[BoardPictureSize];
  int length = 0;
  for (int sq = 0; sq < 64; ++sq) {
    length += std::snprintf(picture + length, sizeof picture - length, "%+2d", thePosition.board[sq]);
    if (sq % 8 == 7) length += std::snprintf(picture + length, sizeof picture - length, "\n");
  }
  journalText(journal, picture);
  return true;
}

bool commandXboard(char*) {
  journalPrintf(journal, "Interface graphique: Winboard");
  chooseSession(XboardProtocol);
  return true;
}

bool commandNew(char*) {
  // A new game forgets the per-move time and depth limits of the last one, and is standard chess until
  // "variant" says otherwise.
  game.fixedMoveTime = 0;
  game.depthLimit = MAX_PLY;
  chooseChess960(false);
  resetPosition(thePosition);
  setupPosition(thePosition);
  game.kinglessBoardHeld = 0;
  // As "random" means it: a new game starts without variety.
  turnBookVariety(false);
  game.sideToMove = White;
  game.engineToMove = 0;
  game.forceMode = 0;
  game.engineTime = DEFAULT_CLOCK;
  game.opponentTime = DEFAULT_CLOCK;
  // A draw offer in the new game is judged by its own searches, not by the last game's.
  game.lastSearch = SearchResult{};
  // The tables keep what earlier games left, as they always have.
  return true;
}

bool commandEdit(char*) {
  journalPrintf(journal, "Edit.");
  editor.active = 1;
  editor.colorWhite = 1;
  return true;
}
bool commandLoadpos(char* reply) {
  std::printf("Entrez le nom de fichier: ");
  char name[LoadNameSize + 1];
  const int side = readFileNameArgument(name, sizeof name) ? loadPosition(thePosition, name) : PositionNotLoaded;
  const bool loaded = side != PositionNotLoaded;
  if (loaded) game.sideToMove = static_cast<std::uint8_t>(side);
  // The outcome is the reply, so that it ends its line wherever replies are written.
  std::snprintf(reply, REPLY_SIZE, "%s", loaded ? "Chargement ok." : "Chargement pas reussi.");
  // A position loaded starts play afresh with the opponent to move, also after a finished game.
  if (loaded) {
    game.engineToMove = 0;
    game.kinglessBoardHeld = 0;
  }
  return true;
}

bool commandAnalyze(char*) {
  formFileName(journal);
  journalPrintf(journal, "Analyse.");
  game.engineToMove = 1;
  game.forceMode = 0;
  game.analyzeMode = 1;
  return false;
}

bool commandExit(char*) {
  journalPrintf(journal, "Exit.");
  game.engineToMove = 0;
  game.forceMode = 0;
  game.analyzeMode = 0;
  return true;
}

bool commandGo(char*) {
  formFileName(journal);
  journalPrintf(journal, "Demarrage.");
  // Greetings for a chess server, which only an interface relays; the banner text carries its own newline.
  if (session.protocol->greetsChessServer) {
    std::printf("tellics set 1 %s", bannerText);
    std::printf("tellics say Hello from %s", bannerText);
  }
  game.engineToMove = 1;
  game.forceMode = 0;
  return false;
}

// Setting the side to move starts play afresh with the opponent to move, also after a finished game.
bool commandWhite(char*) {
  journalPrintf(journal, "Les blancs jouent.");
  game.sideToMove = White;
  game.engineToMove = 0;
  return true;
}

bool commandBlack(char*) {
  journalPrintf(journal, "Les noirs jouent.");
  game.sideToMove = Black;
  game.engineToMove = 0;
  return true;
}

// Toggles book variety; a first-protocol interface sends it at every game and always got the same moves.
bool commandRandom(char*) {
  if (session.rules->randomTogglesVariety) turnBookVariety(!openingBook.variety);
  return true;
}

bool commandLevel(char* reply) {
  // Moves per control, base time in minutes (or m:ss), increment in seconds, all on the command's line.
  char line[ArgumentLineSize];
  const char* arguments = readArgumentLine(line);
  const char* rest = arguments;
  char movesWord[LevelWordSize];
  char baseWord[LevelWordSize];
  char incrementWord[LevelWordSize];
  std::int32_t increment = 0;
  if (!nextArgumentWord(rest, movesWord, LevelWordSize) || !isDigitChar(movesWord[0]) ||
      !nextArgumentWord(rest, baseWord, LevelWordSize) || !isDigitChar(baseWord[0]) ||
      !nextArgumentWord(rest, incrementWord, LevelWordSize) || !readSeconds(incrementWord, increment)) {
    replyError(reply, "bad level", "level", arguments);
    return true;
  }
  // A time control replaces a fixed time per move ("st").
  game.fixedMoveTime = 0;
  game.levelMoves = static_cast<std::int32_t>(leadingDigitsValue(movesWord));
  game.levelIncrement = increment;
  // The first protocol's clock counts whole minutes only: that is what its budget was made for.
  game.engineTime = readBaseTime(baseWord, session.rules->levelTakesSeconds);
  return true;
}

bool commandPost(char*) {
  session.postThinking = 1;
  return true;
}

bool commandNopost(char*) {
  session.postThinking = 0;
  return true;
}

// Protocol 2 thinks on the expected reply after "hard" and stops after "easy"; the console and the first
// protocol only say that they never ponder.
bool turnPondering(std::uint8_t on) {
  if (session.rules->hardTurnsPonderingOn) {
    game.ponder = on;
  } else {
    std::printf("(no pondering)\n");
  }
  return true;
}
bool commandHard(char*) { return turnPondering(1); }
bool commandEasy(char*) { return turnPondering(0); }

bool commandTime(char*) {
  std::int32_t value = 0;
  if (readInputInteger(value)) game.engineTime = value;
  journalPrintf(journal, "%d", game.engineTime);
  return true;
}

bool commandOtim(char*) {
  std::int32_t value = 0;
  if (readInputInteger(value)) game.opponentTime = value;
  return true;
}

bool commandForce(char*) {
  game.forceMode = 1;
  return true;
}

bool commandResult(char*) {
  discardInputLine(ResultLineChars);
  return true;
}

bool commandCreateBookStart(char*) {
  char name[BookNameSize + 1];
  if (readFileNameArgument(name, sizeof name)) createBook(name);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Protocol 2 words. Each reads the rest of its line, so a missing argument never swallows the
// next command and a longer argument never leaves words behind to be taken for moves.
// ---------------------------------------------------------------------------------------------

bool commandProtover(char* reply) {
  char line[ArgumentLineSize];
  const std::int64_t version = leadingDigitsValue(readArgumentLine(line));
  announceProtocolVersion(static_cast<std::int32_t>(version));
  // Answered at once: the interface waits for "done=1" before it sends anything else.
  if (session.rules->negotiatesFeatures) std::snprintf(reply, REPLY_SIZE, "%s", featureLine().c_str());
  return true;
}

// Words of the protocol that need no action here: their arguments, if any, are dropped with the line.
bool commandIgnoredLine(char*) {
  char line[ArgumentLineSize];
  readArgumentLine(line);
  return true;
}

// "option NAME=VALUE": an option of the feature line, or a hidden one. Options this engine never announced
// are ignored, as the protocol asks; the search's only once protover 2 offered them.
bool commandOption(char* reply) {
  char line[ArgumentLineSize];
  const char* argument = readArgumentLine(line);
  const char* equals = std::strchr(argument, '=');
  const std::string name = equals != nullptr ? std::string(argument, equals - argument) : std::string(argument);
  const OptionRow* row = findOption(name.c_str(), ReachXboard);
  if (row == nullptr || (row->searchSetting && !session.rules->takesSearchOptions)) return true;
  // Only a button goes without a value.
  const OptionOutcome outcome = equals == nullptr && row->kind != OptionKind::Button ? OptionOutcome::Refused
                                                                                      : applyOption(*row, equals + 1);
  if (outcome != OptionOutcome::Taken) replyError(reply, xboardFaultKind(*row, outcome, false).c_str(), "option", argument);
  return true;
}

// The value of an option's own command taken, or the command's error (the command and its whole argument).
void applyOptionCommand(const OptionRow& row, const char* command, const char* argument, const char* value,
                        char* reply) {
  const OptionOutcome outcome = applyOption(row, value);
  if (outcome != OptionOutcome::Taken) {
    replyError(reply, xboardFaultKind(row, outcome, true).c_str(), command, argument);
  } else if (row.confirm != nullptr) {
    row.confirm();
  } else if (row.note != nullptr && row.note() != nullptr) {
    // A comment line: an interface sends "cores" at every game, and a dialog each time would only annoy.
    std::printf("# %s: %s\n", row.name, row.note());
  }
}

// An option's own command ("memory M", "cores N"), its argument the rest of the line.
bool takeOptionWord(const OptionRow& row, char* reply) {
  char line[ArgumentLineSize];
  const char* argument = readArgumentLine(line);
  if (row.searchSetting && !session.rules->takesSearchOptions) return true;
  applyOptionCommand(row, row.xboardWord, argument, argument, reply);
  return true;
}

// "egtpath syzygy PATH": the folders of the Syzygy tables, as SyzygyPath sets them; other kinds of tables
// are not read, and their paths are ignored.
constexpr const char* SyzygyKind = "syzygy";
bool commandEgtPath(char* reply) {
  char line[ArgumentLineSize];
  const char* argument = readArgumentLine(line);
  const std::size_t kindLength = std::strlen(SyzygyKind);
  if (std::strncmp(argument, SyzygyKind, kindLength) != 0 || (argument[kindLength] != ' ' && argument[kindLength] != 0)) {
    return true;
  }
  const char* folders = argument + kindLength;
  while (*folders == ' ') ++folders;
  applyOptionCommand(*findOption(SyzygyPathOption, ReachUci), "egtpath", argument, folders, reply);
  return true;
}

// An interface's draw offer, after the feature line asked for them: "offer draw" accepts, silence declines.
bool commandDraw(char* reply) {
  char line[ArgumentLineSize];
  readArgumentLine(line);
  if (session.rules->answersDrawOffers && engineAcceptsDraw()) std::snprintf(reply, REPLY_SIZE, "offer draw");
  return true;
}

bool commandPing(char* reply) {
  char line[ArgumentLineSize];
  // Words are handled one at a time, so everything sent before the ping is done by now.
  std::snprintf(reply, REPLY_SIZE, "pong %s", readArgumentLine(line));
  return true;
}

// The game is put back to the initial position without moves, so that nothing can be taken back or
// searched from the position before; the flag keeps every search and move away until a real position.
void holdKinglessBoard(std::uint8_t side) {
  resetPosition(thePosition);
  setupPosition(thePosition);
  game.kinglessBoardHeld = 1;
  game.sideToMove = side;
}

bool commandSetboard(char* reply) {
  char line[ArgumentLineSize];
  const char* fen = readArgumentLine(line);
  std::uint8_t side = game.sideToMove;
  const char* error = nullptr;
  // An empty board idles the engine quietly: an interface sends it to an analyser it does not use yet.
  if (session.rules->holdsKinglessBoard && fenHoldsNoKing(fen, side)) {
    journalPrintf(journal, "Position sans roi: en attente d'une position");
    holdKinglessBoard(side);
    game.engineToMove = 0;
    return true;
  }
  // On refusal the reader leaves the position and the side as they were.
  if (!loadFen(thePosition, fen, side, &error)) {
    journalPrintf(journal, "Position refusee: %s", error != nullptr ? error : "");
    std::snprintf(reply, REPLY_SIZE, "tellusererror Illegal position");
    return true;
  }
  game.kinglessBoardHeld = 0;
  game.sideToMove = side;
  game.engineToMove = 0;
  return true;
}

// "variant normal|fischerandom", the variants of the feature line: Chess960 for this game's positions,
// the one in play included. Before protover 2 any other name is ignored, as it always was.
bool commandVariant(char* reply) {
  char line[ArgumentLineSize];
  const char* name = readArgumentLine(line);
  const bool fischerRandom = std::strcmp(name, "fischerandom") == 0;
  if (fischerRandom || std::strcmp(name, "normal") == 0) {
    chooseChess960(fischerRandom);
    applyChess960Choice(thePosition);
  } else if (session.rules->negotiatesFeatures) {
    replyError(reply, "unsupported variant", "variant", name);
  }
  return true;
}

bool commandAnalysisStatus(char*) {
  char line[ArgumentLineSize];
  readArgumentLine(line);
  if (game.analyzeMode) printAnalysisStatus();
  return true;
}

bool commandSt(char* reply) {
  char line[ArgumentLineSize];
  const char* argument = readArgumentLine(line);
  std::int32_t centiseconds = 0;
  if (!readSeconds(argument, centiseconds)) {
    replyError(reply, "bad time", "st", argument);
    return true;
  }
  // Zero falls back to a share of the clock.
  game.fixedMoveTime = centiseconds;
  return true;
}

bool commandSd(char* reply) {
  char line[ArgumentLineSize];
  const char* argument = readArgumentLine(line);
  const std::int64_t depth = leadingDigitsValue(argument);
  if (depth < 1) {
    replyError(reply, "bad depth", "sd", argument);
    return true;
  }
  game.depthLimit = depth > MAX_PLY ? MAX_PLY : static_cast<std::int32_t>(depth);
  return true;
}

bool commandRemove(char* reply) {
  // The last full move, one ply of each side, taken back; nobody is to move on the engine's behalf.
  char line[ArgumentLineSize];
  readArgumentLine(line);
  if (thePosition.moveCount < 2) {
    std::snprintf(reply, REPLY_SIZE, "Error (no move to undo): remove");
    return true;
  }
  takeBackMove(thePosition, game.sideToMove);
  takeBackMove(thePosition, game.sideToMove);
  game.engineToMove = 0;
  return true;
}

struct CommandEntry {
  const char* word;
  bool (*handler)(char* reply);  // true: complete in itself; false: the engine's turn follows
};

// Command words in the order they are tried, with what each reads and answers:
//   undo            take back the last move, engine to move   -> false (in force mode: nothing follows -> true;
//                   the error reply when nothing to undo)
//   quit            journal the board picture                 -> true
//   xboard          the xboard session from now on            -> true
//   new             initial position, White, clocks 30000     -> true
//   edit            board editor on, placing White men        -> true
//   loadpos NAME    the reply "Chargement ok." / "Chargement pas reussi." -> true
//   analyze         analyse the current position              -> false
//   exit            leave analysis                            -> true
//   go              "tellics ..." lines (an interface only), engine to move -> false
//   white, black    set the side to move                      -> true
//   random          book variety on or off (not for a first-protocol interface); new turns it off -> true
//   level M B I     engineTime = B minutes, from its own line; an error when a number is missing -> true
//   post, nopost    thinking lines on / off                   -> true
//   hard, easy      protocol 2: pondering on, off; else "(no pondering)" -> true
//   time N, otim N  the two clocks in centiseconds            -> true
//   force           record moves, do not search               -> true
//   result ...      drop the rest of the line                 -> true
//   createbookstart NAME  build the book from a text file     -> true
constexpr CommandEntry Commands[] = {
    {"undo", commandUndo},       {"quit", commandQuit},
    {"xboard", commandXboard},   {"new", commandNew},
    {"edit", commandEdit},       {"loadpos", commandLoadpos},
    {"analyze", commandAnalyze}, {"exit", commandExit},
    {"go", commandGo},           {"white", commandWhite},
    {"black", commandBlack},     {"random", commandRandom},
    {"level", commandLevel},     {"post", commandPost},
    {"nopost", commandNopost},   {"hard", commandHard},
    {"easy", commandEasy},       {"time", commandTime},
    {"otim", commandOtim},       {"force", commandForce},
    {"result", commandResult},   {"createbookstart", commandCreateBookStart},
};

// Words of protocol 2, tried after the others; none of them is ever read as a move.
//   protover N      the feature line                          -> true
//   ping N          "pong N"                                  -> true
//   setboard FEN    the position, or "tellusererror Illegal position"; a board without kings held -> true
//   st S, sd D      seconds per move, depth limit, until "new" ("level" ends "st") -> true
//   option N=V      an option of the table (options.h), or an error -> true
//   remove          take back the last full move               -> true
//   .               "stat01: ..." while analysing               -> true
//   draw            protocol 2: "offer draw" when the engine accepts, nothing when it declines -> true
//   ?               nothing left to do: a search already stops on any input and plays its best move -> true
//   the rest        read and ignored with their line          -> true
constexpr CommandEntry ProtocolTwoCommands[] = {
    {"protover", commandProtover}, {"ping", commandPing},         {"setboard", commandSetboard},
    {"st", commandSt},             {"sd", commandSd},
    {"remove", commandRemove},     {".", commandAnalysisStatus},  {"?", commandIgnoredLine},
    {"accepted", commandIgnoredLine}, {"rejected", commandIgnoredLine}, {"computer", commandIgnoredLine},
    {"name", commandIgnoredLine},  {"ics", commandIgnoredLine},   {"rating", commandIgnoredLine},
    {"hint", commandIgnoredLine},  {"bk", commandIgnoredLine},    {"draw", commandDraw},
    {"nps", commandIgnoredLine},   {"playother", commandIgnoredLine},
    {"egtpath", commandEgtPath}, {"option", commandOption}, {"variant", commandVariant},
    {"pause", commandIgnoredLine}, {"resume", commandIgnoredLine},
};

template <std::size_t N>
const CommandEntry* findCommand(const char* word, const CommandEntry (&table)[N]) {
  for (const CommandEntry& command : table) {
    if (std::strcmp(word, command.word) == 0) return &command;
  }
  return nullptr;
}

}  // namespace

bool interpretCommand(const char* word, char* reply) {
  reply[0] = 0;
  return session.protocol->interpretWord(word, reply);
}

bool interpretXboardCommand(const char* word, char* reply) {
  const CommandEntry* command = findCommand(word, Commands);
  if (command == nullptr) command = findCommand(word, ProtocolTwoCommands);
  if (command != nullptr) return command->handler(reply);
  // The words of protocol 2 that set an option ("memory", "cores"), from the options' table.
  const OptionRow* option = findOptionWord(word, false);
  return option != nullptr && takeOptionWord(*option, reply);
}

bool answersNothing(const char* word) {
  return session.rules->negotiatesFeatures &&
         (std::strcmp(word, "accepted") == 0 || std::strcmp(word, "rejected") == 0);
}

bool commandResumesAnalysis(const char* word) {
  if (!game.analyzeMode || editor.active) return false;
  if (findCommand(word, ProtocolTwoCommands) != nullptr || findOptionWord(word, false) != nullptr) return true;
  if (!session.rules->commandsResumeAnalysis || findCommand(word, Commands) == nullptr) return false;
  return std::strcmp(word, "exit") != 0 && std::strcmp(word, "quit") != 0 && std::strcmp(word, "edit") != 0;
}
