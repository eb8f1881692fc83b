// Front end: its state records, the sessions (console, xboard, UCI) with their commands, journal, game driver, board editor, search choice, bench, main loop.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "board/board.h"
#include "notation/movetext.h"
#include "engine/clock.h"
#include "engine/draws.h"
#include "engine/limits.h"
#include "engine/report.h"
#include "engine/timeman.h"
#include "modern/searchparams.h"

// Text buffers: a word and a reply hold 255 characters; a reply must fit "Illegal move: " and a whole word.
constexpr int WORD_SIZE = 256;
constexpr int REPLY_SIZE = 512;

// ---------------------------------------------------------------------------------------------
// Front-end state: everything that lives from one word to the next, in records by owner. Flags are
// 0 or 1, clocks in centiseconds. resetFrontEnd() puts every record back as a new engine has it.
// ---------------------------------------------------------------------------------------------

// The game the driver plays: whose turn it is, who moves next, its modes, clocks and search limits.
struct Game {
  std::uint8_t sideToMove = White;  // 1 White, 0 Black
  std::uint8_t engineToMove = 0;
  std::uint8_t forceMode = 0;
  std::uint8_t analyzeMode = 0;
  // An interface set up a board without kings (protocol 2 idles an engine so): nothing is searched or
  // played until a real position comes; the game position underneath is the initial one, without moves.
  std::uint8_t kinglessBoardHeld = 0;
  std::int32_t engineTime = DEFAULT_CLOCK;
  std::int32_t opponentTime = DEFAULT_CLOCK;
  std::int32_t depthLimit = MAX_PLY;  // "sd": last iteration searched, 1..MAX_PLY
  std::int32_t fixedMoveTime = 0;     // "st": centiseconds per move as a hard limit; 0 = from the clock
  std::int32_t levelMoves = 0;        // "level": moves per time control; 0 = the whole game
  std::int32_t levelIncrement = 0;    // "level": centiseconds added after each move
  bool thinkingIgnoresInput = false;  // the game's searches never stop for input (tests that script it)
  std::uint8_t ponder = 0;            // "hard" in protocol 2: after its move the engine thinks on the expected reply
  SearchResult lastSearch{};          // the last search's result, for the statistics line
  // The result of a game the engine's move just ended (mate, stalemate, a draw by rule), else empty;
  // the main loop writes it after the move line.
  char endAnnouncement[REPLY_SIZE] = "";
};
extern Game game;

struct Protocol;
struct ProtocolRules;
extern const Protocol ConsoleProtocol;
extern const ProtocolRules ConsoleRules;
// The session: the protocol it speaks (the console until "xboard" or "uci" says otherwise), the rules of
// the protocol's version, and what it shows.
struct Session {
  const Protocol* protocol = &ConsoleProtocol;
  const ProtocolRules* rules = &ConsoleRules;
  std::int32_t protocolVersion = 1;  // announced by the interface with "protover"; 1 until then
  std::uint8_t postThinking = 1;     // "post", "nopost": thinking lines shown
  // The last word ran an analysis search that input ended: the word that ended it was typed after the
  // analysis lines, with no prompt of its own to wait for.
  bool analysisEndedByInput = false;
  // The last xboard thinking line of a game's move, its score and moves: the statistics line after the move
  // would only repeat it.
  bool linePosted = false;
  std::int32_t postedScore = 0;
  char postedLine[VARIATION_SIZE] = "";
};
extern Session session;

// The board editor ("edit" to "."): on or off, the colour of the men it places, and whether the
// position it started from is saved (to restore it when the edit is refused).
struct Editor {
  std::uint8_t active = 0;
  std::uint8_t colorWhite = 0;
  bool started = false;
};
extern Editor editor;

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
extern AnalysisRecord analysis;

// The UCI session's own settings and flags.
struct UciState {
  bool ownBook = false;            // the option OwnBook: a timed search may take the book's move (the interface's book is the rule)
  bool ponder = false;             // the option Ponder: bestmove also names the reply the engine expects
  std::int32_t moveOverhead = 10;  // the option Move Overhead: milliseconds the interface loses on every move
  bool analyseMode = false;        // the option UCI_AnalyseMode: the interface analyses, so no move comes from the book
  bool quitRequested = false;      // "quit", or the end of the input
  bool searchInterrupted = false;  // a line read during the search ended it
  bool showWdl = false;            // the option UCI_ShowWDL: each score line carries win, draw and loss per mille
  int rootMaterial = 0;            // the searched position's material, as the win-draw-loss model counts it
};
extern UciState uci;

// Every record above as a new engine has it, the input reader's buffer emptied and the book's variety
// off. The choice of search and the journal's file are the run's settings, kept (the bench resets
// between positions).
void resetFrontEnd();
// Book variety on or off, from a fresh seed each time, so that games differ.
void turnBookVariety(bool on);
// Scores are in centipawns and shown in pawns.
constexpr double PawnsPerCentipawn = 0.01;

// Which search is the strong one, measured (400 games at 10 s + 0.1 s: +881 +/- 222 Elo), and how an xboard
// user chooses it: one line of the console's help and of --help.
constexpr const char* StrongSearchLine =
    "The modern search is ~880 Elo stronger; in xboard -fcp \"tarzo --search modern\"";

// The version, written once: the banner, the name given to an interface and --version are built from it.
constexpr const char* TarzoVersion = "2.1.1";
// "Tarzo v" and the version, with its newline.
extern const char* const bannerText;

// Journal: Tarzo.log in the working directory unless "--log FILE", "--no-log" or the option Log File
// says otherwise; an empty name keeps no journal.
constexpr const char* JournalFileName = "Tarzo.log";
constexpr int JournalNameSize = 4096;
class TJournal {
 public:
  TJournal();
  char fileName[JournalNameSize];
};
extern TJournal journal;
// Names the journal's file again as this process has it set.
void formFileName(TJournal& j);
// The journal goes to path from now on ("" for none); false, nothing changed, when the name is too long.
bool setJournalFile(const char* path);
void journalPrintf(TJournal& j, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes a finished text as one line, verbatim.
void journalText(TJournal& j, const char* text);

// Program entry and main loop
constexpr const char* TableSizeOption = "-h";
constexpr std::int32_t DefaultTableMegabytes = 1;
// A UCI session's table unless the command line gives a size: what its interfaces expect.
constexpr std::int32_t UciDefaultTableMegabytes = 16;
int runEngine(int argc, char** argv);
// One word as the main loop takes it: the driver, the journal, the reply or the move line and the
// result it may bring; false after "quit".
bool handleWord(const char* word);
// SIGINT stops a search. SIGTERM ends the engine: at once when no search runs, else once the search it
// stops has ended, with no more input read.
void handleInterrupt(int signalNumber);
// Set by runChosenSearch while a search runs, for the signal handler.
extern volatile std::sig_atomic_t searchRunning;
// Whether a SIGTERM came during a search: the loops then end instead of reading on.
bool endRequested();
bool readWord(char* word);
// The searches' tables, owned by the search choice (searchchoice.cpp). "Tranposition: N positions" of the
// table of the search in use (the classic search's two tables together).
void announceTableSize();
// The table of the search in use gets that many megabytes, the other search's the least a table has (the
// memory held is about the size asked for; a change of search moves the size to the other table); false,
// the old tables kept, when they cannot be had.
bool replaceTable(std::int32_t megabytes);
std::int32_t chosenTableSize();  // the megabytes the table of the search in use was given
void releaseSearchTables();  // at the end of the run
class TTableTrans;
// A classic table of its own for the bench's or a tool's searches while one lives (the one in use put back
// after), the modern search's memory emptied as it starts.
class OwnSearchTables {
 public:
  explicit OwnSearchTables(std::int32_t megabytes);
  ~OwnSearchTables();
  OwnSearchTables(const OwnSearchTables&) = delete;
  OwnSearchTables& operator=(const OwnSearchTables&) = delete;

 private:
  TTableTrans* table_;
  TTableTrans* kept_;
};

// Command line
// Answers --help and --version, and refuses an unknown option with the usage; true when the run ends
// there, with its exit status. The table size is left to the start-up, which reports it after the banner.
bool commandLineEndsRun(int argc, char** argv, int& status);
// The journal the command line asks for: the last of "--log FILE" and "--no-log", else Tarzo.log.
void applyJournalOptions(int argc, char** argv);
// The search "--search NAME" chooses, if the command line names one; the word it could not take, else null.
const char* applySearchOption(int argc, char** argv);
// The data directory installed beside the program (PREFIX/share/tarzo for PREFIX/bin/tarzo); empty
// when the program's own path cannot be read.
std::string installedDataDirectory();
// Where book.bin and bookc.bin are read: the working directory ("") when it holds either of them,
// else the installed data directory when it holds both, else the working directory.
std::string bookDirectory();
// A file name inside a directory; the name alone for the working directory ("").
std::string pathIn(const std::string& directory, const char* name);

// ---------------------------------------------------------------------------------------------
// Sessions: what differs between the protocols, chosen when the session declares itself.
// ---------------------------------------------------------------------------------------------

// One record per protocol: how it shows the search's reports and the engine's move, whether input stops
// a search, its prompt, and the words it reads. The session's listener forwards the search's reports to it.
struct Protocol {
  const char* name;                                  // "console", "xboard", "UCI"
  void (*printPrompt)();                             // before each word is read
  // Carries out a command word (reply empty, or the answer to write); true when complete in itself,
  // false for the engine's turn and for words that are no command (moves).
  bool (*interpretWord)(const char* word, char* reply);
  void (*sendMove)(const char* text);                // the engine's move
  void (*sendStatistics)(const SearchResult& search, const char* variation);  // after the engine's move
  void (*reportRootMove)(const RootMoveReport& report);  // before each root move is searched
  void (*reportLine)(const LineReport& report);          // a new best line, or one of several
  bool printsSearchNotices;                          // "Fail high", "Fail low", "Mate"
  bool postHidesNotices;                             // "nopost" hides "Fail high" and "Fail low" too
  bool (*inputStopsSearch)();                        // the search's poll
  bool greetsChessServer;                            // "go" sends the "tellics" lines an interface relays
  bool keepsOwnClock;                                // the engine's clock loses the time it thought
  const ProtocolRules* rulesBeforeProtover;          // its ways until "protover 2"
  bool castlesInWords;                               // Chess960 castling written O-O, O-O-O (else king takes rook)
};
extern const Protocol XboardProtocol;
extern const Protocol UciProtocol;

// What the protocol's version decides: the console and the first xboard protocol keep their old ways,
// "protover 2" brings the second protocol's.
struct ProtocolRules {
  TimeRule timeRule;            // Classic: a thirtieth of the clock; Managed: the time manager
  bool levelTakesSeconds;       // "level 40 5:30 0" reads minutes and seconds
  bool xboardMateScores;        // thinking lines show mate in N as 100000 + N, mated as -100000 - N
  bool takesSearchOptions;      // "option Search=...", "cores": what the feature line offered
  bool holdsKinglessBoard;      // "setboard" of a board without kings idles the engine quietly
  bool negotiatesFeatures;      // "protover" answers the feature line; "accepted" and "rejected" answer nothing
  bool commandsResumeAnalysis;  // every command but exit, quit and edit lets an analysis go on, so does "."
  bool randomTogglesVariety;    // "random" turns book variety on or off (a first-protocol interface sends it each game)
  bool drawNamesItsRule;        // "1/2-1/2 {Draw by repetition}" rather than the bare result
  bool hardTurnsPonderingOn;    // "hard" and "easy" turn pondering on and off rather than answer "(no pondering)"
  // Thinking lines as an interface parses them: an analysis line's moves open with no "(", and no statistics line
  // after the move repeats the last thinking line sent.
  bool plainThinkingLines;
  bool answersDrawOffers;       // "draw" is answered "offer draw" when accepted (the feature line asks for it)
};
extern const ProtocolRules FirstProtocolRules;
extern const ProtocolRules SecondProtocolRules;

// The session speaks this protocol from now on, with the rules of the version announced so far.
void chooseSession(const Protocol& protocol);
// "protover N": the version the interface announced (1 for anything below 2), and its rules.
void announceProtocolVersion(std::int32_t version);
// "\n" and a flush: how the sessions end their move lines.
std::ostream& endLine(std::ostream& out);

// Command interpreter: the session's words. Console words come first at the console (console.cpp),
// then the xboard words (xboard.cpp); the argument readers are in arguments.h.
bool interpretCommand(const char* word, char* reply);
bool interpretXboardCommand(const char* word, char* reply);
bool interpretConsoleCommand(const char* word, char* reply);
// The one line answering "protover" with the features this engine supports, its options at their current values.
std::string featureLine();
// True for the words of the feature negotiation (accepted, rejected) after "protover 2": an interface
// sends one per feature, and an empty line after each only fills its log.
bool answersNothing(const char* word);
// True when word, just carried out as a command during analysis, lets the analysis go on: every command
// but "exit", "quit" and "edit" in protocol 2, and the words outside the first protocol in any session.
bool commandResumesAnalysis(const char* word);

// Scores as the front ends show them (mates in moves: engine/limits.h).
// The console's score text: pawns in seven columns (a blank for the sign of a positive score when
// signBlank), a mate as "#N" or "-#N" in seven columns.
constexpr int ScoreTextSize = 32;
void consoleScoreText(std::int32_t score, bool signBlank, char* text, int size);
// The score field of an xboard thinking or statistics line.
std::int32_t xboardScore(std::int32_t score);

// Search choice: the classic search (the default) or the modern one, with its threads and evaluation.
// The options' table (options.h) checks numbers against its ranges before it sets them here; the setters
// of names take them as a person or a tool gives them, false (unchanged) otherwise.
extern const char* const SearchNames[];        // "Classic", "Modern", nullptr
extern const char* const ModernEvalNames[];    // by EvalChoice value, then nullptr
constexpr std::int32_t DefaultStrengthElo = 1500;
constexpr int DefaultLineCount = 1;
// "classic" or "modern", any case; false, nothing changed, for another name or when the table of that search
// cannot be had at the size in use.
bool chooseSearch(const char* name);
const char* chosenSearchName();                // "Classic" or "Modern"
void chooseThreadCount(int threads);           // threads of the modern search
int chosenThreads();
bool chooseModernEval(const char* name);       // "Classic", "Tuned" or "Network": the modern search's evaluation
const char* chosenModernEvalName();
bool chooseDisabledTechniques(const char* names);  // modern techniques switched off, by name, comma-separated
std::uint32_t chosenDisabledTechniques();          // their Technique bits
// The modern search's tunable parameters: row index of SearchParamRows and a value its row's range holds.
void chooseSearchParam(int index, int value);
const SearchParams& chosenSearchParams();
void chooseLineCount(int lines);                   // MultiPV: lines of the modern search's analysis
int chosenLineCount();
// A chosen playing strength: an Elo on the ladder of modern/strength.h, and whether it limits the moves
// played. A limited engine plays every move that is no analysis with the modern search (whatever search
// is chosen), on a node budget, drawing among the lines near the best.
void chooseStrengthElo(std::int32_t elo);
int chosenStrengthElo();
bool limitStrength(bool on);  // false, nothing changed, when the table it needs cannot be had
bool strengthLimited();
void seedStrength(std::uint64_t seed);  // the draws from here on repeat for the same seed
void clearModernSearch();                      // the modern table and histories emptied
void clearSearchTables();                      // both searches' tables and the modern histories emptied
// The classic search again, every modern setting as at start, the modern table emptied, the tables' size
// forgotten (the tables themselves stay).
void resetSearchChoice();
// The classic search generates no underpromotion: limits whose search moves name one are searched by the
// modern search whatever the choice (UCI says so in an info string).
bool underpromotionNeedsModernSearch(const SearchLimits& limits);
// The one way the front end and its tools start a search: the chosen one, with these limits, its reports
// handed to listener (the session's, sessionListener(), or a tool's own).
SearchResult runChosenSearch(Position& pos, std::uint8_t side, const SearchLimits& limits, SearchListener& listener);
// Perft with every promotion counted (the published counts): each legal root move with the leaves depth
// plies below the position, in generation order, then the total. depth 1..MaxPerftDepth.
constexpr int MaxPerftDepth = MAX_PLY - 2;
// The deepest "go perft" a session takes, MaxPerftDepth unless lowered: a harness that runs many sessions a
// second lowers it, a deep perft being minutes of counting by design.
extern int perftDepthLimit;
std::uint64_t perftDivide(Position& pos, std::uint8_t side, int depth, void (*onRootMove)(Move move, std::uint64_t leaves));
// The listener a session hands to every search: the protocol's lines, its notices, the journal, the
// last result kept in game.lastSearch, and the protocol's poll of the input.
SearchListener& sessionListener();

// Standard output goes to /dev/null while one lives, so that only a tool's summary lines show.
class QuietOutput {
 public:
  QuietOutput();
  ~QuietOutput();
  QuietOutput(const QuietOutput&) = delete;
  QuietOutput& operator=(const QuietOutput&) = delete;

 private:
  int saved_;
};

// Bench: fixed positions to a fixed depth with the chosen search, no clock, book or input, a fresh table.
int defaultBenchDepth();  // 8 for the classic search (its signature), 12 for the modern one
// One search as the bench makes it, of the global position for side.
SearchResult searchToDepth(std::uint8_t side, int depth);
struct BenchTotals {
  long long nodes;
  long long milliseconds;
};
// Called after each position with its number (from 1) and the search's result.
using BenchLine = void (*)(int index, const SearchResult& result);
BenchTotals runBench(int depth, BenchLine onPosition);
long long benchNodesPerSecond(const BenchTotals& totals);

// Game driver
bool processInput(const char* word, char* reply);
// Mate, stalemate or a draw by rule for the side to move: writes the result into the reply.
bool gameIsOver(char* reply);
// A draw offer: accepted when the position is a draw by rule or the engine's last search scored it at or below a
// threshold from its own side (book moves and a game without a search decline).
bool engineAcceptsDraw();
// A game ended by agreement or resignation: the result in the reply, the engine off move as after any end.
void concludeGame(const char* result, char* reply);
// After a search of the game position: plays its best move for the side to move, its text in the reply (a
// result that ends the game in game.endAnnouncement), unless analysing; false, the result in the reply,
// when the position is a draw by rule.
bool playSearchedMove(const SearchResult& result, char* reply);
// The limits of a game search, asked for now: the clocks, "level", "st", "sd" and the analysis flag;
// the thirtieth-of-the-clock rule in a first-protocol session, the time manager after "protover 2".
SearchLimits gameSearchLimits();
// Prints "stat01: time nodes ply mvleft mvtot" for the analysis of the current position.
void printAnalysisStatus();

// Pondering in a protocol-2 xboard game (ponder.cpp). After the engine's move: thinks on the position after the
// reply it expects until the next word. True when that word was the expected move and the engine played its
// answer, the word in hitWord (WORD_SIZE) and the move in the reply; false otherwise, the expected move taken
// back and the word left for the main loop.
bool ponderThenAnswerExpectedReply(char* hitWord, char* reply);
// The xboard poll: any input stops a search, but while pondering the words that change nothing of the game are
// answered and the expected move lets the search go on under the clock.
bool xboardInputStopsSearch();

// A reported line as text (the move and variation text itself is notation/movetext.h).
void lineToText(char* text, const ReportedLine& line);

// UCI session, entered when the first word read is "uci". It reads whole lines, cut to UciLineSize - 1
// characters: a position command carries the whole game, room for every move the history can hold.
constexpr int UciLineSize = 16384;
void runUciSession();
// The "info" line of a reported line, without its newline.
// With showWdl the score is followed by the model's chances at that material.
void uciInfoLine(const LineReport& report, bool showWdl, int material, char* text, std::size_t size);
// UCI's BookFile: the book of that path with the keys beside it, or the book in use kept, the reason in an info string.
void useBookFile(const char* path);

// Board editor
void editBoard(Position& pos, const char* word, char* reply);
