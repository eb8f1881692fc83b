// Front end: flags and clocks, journal, command interpreter, move text parsing and output, game driver, board editor, main loop.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "board/board.h"

// Front-end flags (0 or 1) and clocks in centiseconds.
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

constexpr std::int32_t DEFAULT_CLOCK = 30000;  // five minutes

// Text buffers: a word and a reply hold 255 characters; a reply must fit "Illegal move: " and a whole word.
constexpr int WORD_SIZE = 256;
constexpr int REPLY_SIZE = 512;
constexpr int MOVE_TEXT_SIZE = 5;
constexpr int VARIATION_SIZE = 256;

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
void handleInterrupt(int signalNumber);
bool readWord(char* word);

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
// Protocol version announced by the interface with "protover"; 1 until then.
extern std::int32_t protocolVersion;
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

// Game driver
bool processInput(const char* word, char* reply);
// Prints "stat01: time nodes ply mvleft mvtot" for the analysis of the current position.
void printAnalysisStatus();

// Move and variation text
void moveToText(const ScoredMove& move, char* text);
void variationToText(char* text, const MoveList& row);
void sendMove(const char* text);
std::ostream& endLine(std::ostream& out);

// Board editor
void editBoard(Position& pos, const char* word, char* reply);
