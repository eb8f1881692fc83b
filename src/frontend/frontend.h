// Front end: flags and clocks, journal, command interpreter, move text parsing and output, game driver, board editor, main loop.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "board/board.h"

// Front-end flags (0 or 1), clocks in centiseconds and the game's search settings.
extern std::uint8_t sideToMove;      // 1 White, 0 Black
extern std::uint8_t engineToMove;
extern std::uint8_t forceMode;
extern std::uint8_t editMode;
extern std::uint8_t editColorWhite;
extern std::uint8_t analyzeMode;
extern std::uint8_t xboardMode;
extern std::uint8_t postThinking;
extern std::int32_t engineTime;
extern std::int32_t opponentTime;
// Protocol version announced by the interface with "protover"; 1 until then.
extern std::int32_t protocolVersion;
extern std::int32_t depthLimit;      // "sd": last iteration searched, 1..MAX_PLY
extern std::int32_t fixedMoveTime;   // "st": centiseconds per move as a hard limit; 0 = from the clock
extern std::int32_t levelMoves;      // "level": moves per time control; 0 = the whole game
extern std::int32_t levelIncrement;  // "level": centiseconds added after each move
extern bool thinkingIgnoresInput;    // the game's searches never stop for input (tests that script it)
// Every flag, clock and setting as a new engine has them.
void resetFrontEndFlags();

// Text buffers: a word and a reply hold 255 characters; a reply must fit "Illegal move: " and a whole word.
constexpr int WORD_SIZE = 256;
constexpr int REPLY_SIZE = 512;
constexpr int MOVE_TEXT_SIZE = 5;
constexpr int VARIATION_SIZE = 256;
// The game position is searched and its moves looked up at the root ply.
constexpr int RootPly = 1;
// Scores are in centipawns and shown in pawns.
constexpr double PawnsPerCentipawn = 0.01;

// The version, written once: the banner, the name given to an interface and --version are built from it.
constexpr const char* TarzoVersion = "2.1.1";
// "Tarzo v" and the version, with its newline.
extern const char* const bannerText;

// Journal
constexpr const char* JournalFileName = "Tarzo.log";
class TJournal {
 public:
  TJournal();
  char fileName[255];
};
extern TJournal journal;
void formFileName(TJournal& j);
void journalPrintf(TJournal& j, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes a finished text as one line, verbatim.
void journalText(TJournal& j, const char* text);

// Program entry and main loop
constexpr const char* TableSizeOption = "-h";
constexpr std::int32_t DefaultTableMegabytes = 1;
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
// The data directory installed beside the program (PREFIX/share/tarzo for PREFIX/bin/tarzo); empty
// when the program's own path cannot be read.
std::string installedDataDirectory();
// Where book.bin and bookc.bin are read: the working directory ("") when it holds either of them,
// else the installed data directory when it holds both, else the working directory.
std::string bookDirectory();
// A file name inside a directory; the name alone for the working directory ("").
std::string pathIn(const std::string& directory, const char* name);

// Command interpreter
bool interpretCommand(const char* word, char* reply);
// The one line answering "protover" with the features this engine supports.
extern const char* const FeatureLine;
// True when word, just carried out as a command during analysis, lets the analysis go on: every command
// but "exit", "quit" and "edit" in protocol 2, and the words outside the first protocol in any session.
bool commandResumesAnalysis(const char* word);

// Console commands
// Carries out a word meant for a person at the terminal (help, board, d); false for any other word.
bool interpretConsoleCommand(const char* word);

// Move text parsing
bool parseCoordinateMove(Position& pos, const char* text, int ply, std::uint8_t side, ScoredMove& result);
bool parseAlgebraicMove(Position& pos, const char* text, int ply, std::uint8_t side, ScoredMove& result);
// True when the text is shaped as a standard algebraic move as a person types it (Nf3, exd5, R1a3,
// O-O, 0-0-0, e8=Q, with "+" or "#"); false for the coordinate form and every other word.
bool isAlgebraicMoveText(const char* text);

// Search choice: the classic search (the default) or the modern one, with its threads and evaluation.
// Each setter takes the word or number as an interface or a person gives it; false (unchanged) otherwise.
bool chooseSearch(const char* name);           // "classic" or "modern", any case
const char* chosenSearchName();                // "Classic" or "Modern"
bool chooseThreads(const char* text);          // 1 to 64, threads of the modern search
int chosenThreads();
bool chooseModernEval(const char* name);       // "Classic" or "Tuned": the modern search's evaluation
bool chooseDisabledTechniques(const char* names);  // modern techniques switched off, by name, comma-separated
void clearModernSearch();                      // the modern table and histories emptied
// The one way the front end and its tools start a search: the chosen one, with these limits.
struct SearchLimits;
std::int32_t runChosenSearch(Position& pos, std::uint8_t side, const SearchLimits& limits);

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
// Standard output goes to /dev/null while one lives, so that a bench or a tool's searches show only its own lines.
class QuietOutput {
 public:
  QuietOutput();
  ~QuietOutput();
  QuietOutput(const QuietOutput&) = delete;
  QuietOutput& operator=(const QuietOutput&) = delete;

 private:
  int saved_;
};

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

// Move and variation text
void moveToText(const ScoredMove& move, char* text);
// Entries 1..row.count of a principal-variation row (or its first moves entries).
void variationToText(char* text, const MoveList& row);
void variationToText(char* text, const MoveList& row, int moves);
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

// Board editor
void editBoard(Position& pos, const char* word, char* reply);
