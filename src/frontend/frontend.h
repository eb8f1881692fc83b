// Front end: flags and clocks, journal, command interpreter, move line, game driver, board editor, main loop.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "board/board.h"
#include "notation/movetext.h"

// Front-end flags (0 or 1), clocks in centiseconds and the game's search settings.
extern std::uint8_t sideToMove;      // 1 White, 0 Black
extern std::uint8_t engineToMove;
extern std::uint8_t forceMode;
extern std::uint8_t editMode;
extern std::uint8_t editColorWhite;
extern std::uint8_t analyzeMode;
extern std::uint8_t xboardMode;
extern std::uint8_t postThinking;
// An interface set up a board without kings (protocol 2 idles an engine so): nothing is searched or
// played until a real position comes; the game position underneath is the initial one, without moves.
extern std::uint8_t kinglessBoardHeld;
extern std::int32_t engineTime;
extern std::int32_t opponentTime;
// Protocol version announced by the interface with "protover"; 1 until then.
extern std::int32_t protocolVersion;
extern std::int32_t depthLimit;      // "sd": last iteration searched, 1..MAX_PLY
extern std::int32_t fixedMoveTime;   // "st": centiseconds per move as a hard limit; 0 = from the clock
extern std::int32_t levelMoves;      // "level": moves per time control; 0 = the whole game
extern std::int32_t levelIncrement;  // "level": centiseconds added after each move
extern bool thinkingIgnoresInput;    // the game's searches never stop for input (tests that script it)
// Every flag, clock and setting as a new engine has them, the editor's, the analysis record's and the UCI
// session's state included.
void resetFrontEndFlags();
// Book variety on or off, from a fresh seed each time, so that games differ.
void turnBookVariety(bool on);

// Text buffers: a word and a reply hold 255 characters; a reply must fit "Illegal move: " and a whole word.
constexpr int WORD_SIZE = 256;
constexpr int REPLY_SIZE = 512;
// Scores are in centipawns and shown in pawns.
constexpr double PawnsPerCentipawn = 0.01;

// The version, written once: the banner, the name given to an interface and --version are built from it.
constexpr const char* TarzoVersion = "2.1.1";
// "Tarzo v" and the version, with its newline.
extern const char* const bannerText;

// Journal: Tarzo.log in the working directory unless "--log FILE", "--no-log" or the option "Log File"
// says otherwise; an empty name keeps no journal.
constexpr const char* JournalFileName = "Tarzo.log";
constexpr const char* JournalOptionName = "Log File";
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
void handleInterrupt(int signalNumber);
bool readWord(char* word);
class TTableTrans;
// "Tranposition: N positions", both tables together.
void announceTableSize(const TTableTrans& table);
// A new table of that many megabytes in place of the old one; false (the old one kept) when it cannot be had.
bool replaceTable(std::int32_t megabytes);

// Command line
// Answers --help and --version, and refuses an unknown option with the usage; true when the run ends
// there, with its exit status. The table size is left to the start-up, which reports it after the banner.
bool commandLineEndsRun(int argc, char** argv, int& status);
// The journal the command line asks for: the last of "--log FILE" and "--no-log", else Tarzo.log.
void applyJournalOptions(int argc, char** argv);
// The data directory installed beside the program (PREFIX/share/tarzo for PREFIX/bin/tarzo); empty
// when the program's own path cannot be read.
std::string installedDataDirectory();
// Where book.bin and bookc.bin are read: the working directory ("") when it holds either of them,
// else the installed data directory when it holds both, else the working directory.
std::string bookDirectory();
// A file name inside a directory; the name alone for the working directory ("").
std::string pathIn(const std::string& directory, const char* name);

// Command interpreter
// Commands read their arguments from the rest of their own line, so that a missing one never takes
// the next line's words. Longest argument line kept: a FEN with its six fields fits easily.
constexpr int ArgumentLineSize = 256;
// The rest of the current line into line (ArgumentLineSize bytes), blanks and a carriage return trimmed
// at both ends; answers where the trimmed text starts.
const char* readArgumentLine(char* line);
bool interpretCommand(const char* word, char* reply);
// The one line answering "protover" with the features this engine supports.
extern const char* const FeatureLine;
// True for the words of the feature negotiation (accepted, rejected) after "protover 2": an interface
// sends one per feature, and an empty line after each only fills its log.
bool answersNothing(const char* word);
// True when word, just carried out as a command during analysis, lets the analysis go on: every command
// but "exit", "quit" and "edit" in protocol 2, and the words outside the first protocol in any session.
bool commandResumesAnalysis(const char* word);

// Console commands
// Carries out a word meant for a person at the terminal (help, board, d); false for any other word.
bool interpretConsoleCommand(const char* word);

// Scores as the front ends show them. Mate in N moves (negative when mated) from a mate score.
int mateInMoves(std::int32_t score);
bool isMateScore(std::int32_t score);
// The console's score text: pawns in seven columns (a blank for the sign of a positive score when
// signBlank), a mate as "#N" or "-#N" in seven columns.
constexpr int ScoreTextSize = 32;
void consoleScoreText(std::int32_t score, bool signBlank, char* text, int size);
// The score field of an xboard thinking or statistics line.
std::int32_t xboardScore(std::int32_t score);

// Search choice: the classic search (the default) or the modern one, with its threads and evaluation.
// Each setter takes the word or number as an interface or a person gives it; false (unchanged) otherwise.
bool chooseSearch(const char* name);           // "classic" or "modern", any case
const char* chosenSearchName();                // "Classic" or "Modern"
bool chooseThreads(const char* text);          // 1 to 64, threads of the modern search
int chosenThreads();
bool chooseModernEval(const char* name);       // "Classic" or "Tuned": the modern search's evaluation
bool chooseDisabledTechniques(const char* names);  // modern techniques switched off, by name, comma-separated
void clearModernSearch();                      // the modern table and histories emptied
void resetSearchChoice();                      // the classic search again, every modern setting as at start, its table emptied
// The one way the front end and its tools start a search: the chosen one, with these limits.
struct SearchLimits;
std::int32_t runChosenSearch(Position& pos, std::uint8_t side, const SearchLimits& limits);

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
// One search as the bench makes it, of the global position for side; the best line stays in row 1.
std::int32_t searchToDepth(std::uint8_t side, int depth);
struct BenchTotals {
  long long nodes;
  long long milliseconds;
};
// Called after each position with its number (from 1), score and nodes; the best move is in row 1.
using BenchLine = void (*)(int index, std::int32_t score, long long nodes);
BenchTotals runBench(int depth, BenchLine onPosition);
long long benchNodesPerSecond(const BenchTotals& totals);

// Search reports: the summary of the last search, kept for the driver's statistics line.
struct SearchSummary;
extern SearchSummary lastSearch;

// Game driver
bool processInput(const char* word, char* reply);
// The result of a game the engine's move just ended (mate, stalemate, a draw by rule), else empty;
// the main loop writes it after the move line.
extern char gameEndAnnouncement[];
// The limits of a game search, asked for now: the clocks, "level", "st", "sd" and the analysis flag;
// the thirtieth-of-the-clock rule in a first-protocol session, the time manager after "protover 2".
struct SearchLimits;
SearchLimits gameSearchLimits();
// Prints "stat01: time nodes ply mvleft mvtot" for the analysis of the current position.
void printAnalysisStatus();
// No position analysed yet and no game result waiting to be written.
void forgetAnalysis();

// Move line (the move and variation text itself is notation/movetext.h)
// The row's line from the root, for side to move there, only as far as its moves are legal one after another.
void variationOfRow(char* text, const MoveList& row, std::uint8_t side);
void sendMove(const char* text);
std::ostream& endLine(std::ostream& out);

// UCI session, entered when the first word read is "uci".
extern bool uciMode;
void runUciSession();
// What the search reports, as UCI lines: "info depth ... pv ...", the root move under search, and the
// input poll that answers "isready" and stops for "stop", "ponderhit", "quit" and other commands.
void sendUciThinking(Position& pos, std::uint8_t side, int depth);
void sendUciCurrentMove(int index, int count);
bool uciInputStopsSearch();
// The session's options and flags as a new session has them: the book in use, no search interrupted.
void resetUciSettings();

// Board editor
void editBoard(Position& pos, const char* word, char* reply);
// No edit under way: the next edit saves the position it starts from afresh.
void resetBoardEditor();
