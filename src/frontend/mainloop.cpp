// Program start-up, the read-process-answer loop and the signal handler.
#include "frontend/frontend.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "frontend/inputreader.h"
#include "frontend/options.h"

namespace {
const std::string BannerString = std::string("Tarzo v") + TarzoVersion + "\n";
}  // namespace

const char* const bannerText = BannerString.c_str();

namespace {

constexpr const char* CreditLine1 = "Moteur d'echecs pour la console et les interfaces xboard/WinBoard.\n";
constexpr const char* CreditLine2 = "Par l'equipe Tarzo. Jouez vos coups sous la forme e2e4.\n\n";
constexpr const char* BadTableSizeText = "\nMauvaise grosseur de table.\n";

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = handleInterrupt;
  sigemptyset(&action.sa_mask);
  // A signal that arrives while the loop waits for a word must not break the read.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The table size after "-h": leading decimal digits as the standard text-to-integer conversion reads
// them (blanks and a sign allowed before them), saturated so that no size overflows.
long long parseTableSize(const char* text) {
  constexpr long long Saturation = 1LL << 40;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (value < Saturation) value = value * 10 + (*text - '0');
  }
  return negative ? -value : value;
}

// Finds the table size of the last "-h" option; false when an "-h" lacks a usable size.
bool scanTableSize(int argc, char** argv, std::int32_t& megabytes) {
  megabytes = DefaultTableMegabytes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], TableSizeOption) != 0) continue;
    if (i + 1 >= argc) return false;
    const long long size = parseTableSize(argv[i + 1]);
    if (!tableSizeIsValid(size)) return false;
    megabytes = static_cast<std::int32_t>(size);
  }
  return true;
}

bool tableSizeGiven(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], TableSizeOption) == 0) return true;
  }
  return false;
}

constexpr int FirstWordWaitMilliseconds = 500;

void printBanner() {
  std::fputs(bannerText, stdout);
  std::fputs(CreditLine1, stdout);
  std::fputs(CreditLine2, stdout);
}

// The keys first, then the book built with them, both from one place. Keys read from the file replace
// the generated ones, so the position is set up again to take its key from them.
void readBookFiles() {
  const std::string directory = bookDirectory();
  const KeyFile keys = readBookKeys(pathIn(directory, KeyFileName).c_str(), StartsWithoutBook);
  if (keys == KeyFile::Read) {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
  // A book is only valid with the keys it was built with: without them the engine starts without it.
  if (keys != KeyFile::Refused) loadBook(pathIn(directory, BookFileName).c_str());
}

// The engine's move that answered word, and the result when the move ended the game.
void announceEngineMove(const char* word, const char* reply) {
  journalText(journal, word);
  journalText(journal, reply);
  session.protocol->sendMove(reply);
  if (game.endAnnouncement[0] != 0) {
    journalText(journal, game.endAnnouncement);
    std::printf("%s\n", game.endAnnouncement);
    game.endAnnouncement[0] = 0;
  }
}

void journalTurn() {
  journalPrintf(journal, "Analyze %s", game.analyzeMode ? "On" : "Off");
  journalPrintf(journal, "Turn: %s", game.sideToMove == White ? "White" : "Black");
}

}  // namespace

namespace {
// Set by a SIGTERM that came during a search.
volatile std::sig_atomic_t endAfterSearch = 0;
// What a session ended by xboard's SIGTERM answers: a clean end.
constexpr int TerminatedStatus = 0;
}  // namespace

volatile std::sig_atomic_t searchRunning = 0;

void handleInterrupt(int signalNumber) {
  abortSearch = 1;
  if (signalNumber != SIGTERM) return;
  // Nothing waits in a buffer: standard output is unbuffered and the journal writes each line whole.
  if (searchRunning == 0) _exit(TerminatedStatus);
  endAfterSearch = 1;
}

bool endRequested() { return endAfterSearch != 0; }

bool readWord(char* word) {
  session.protocol->printPrompt();
  return readInputWord(word, WORD_SIZE);
}

bool handleWord(const char* word) {
  char reply[REPLY_SIZE];
  reply[0] = 0;
  const bool played = processInput(word, reply);
  session.analysisEndedByInput = played && game.analyzeMode && inputPending();
  journalTurn();
  if (!played) {
    if (reply[0] == 0 && answersNothing(word)) return true;
    journalText(journal, reply);
    std::printf("%s\n", reply);
  } else if (!game.analyzeMode) {
    announceEngineMove(word, reply);
    // The engine may think on the reply it expects, and answer it at once when it comes.
    char hitWord[WORD_SIZE];
    while (!endRequested() && ponderThenAnswerExpectedReply(hitWord, reply)) announceEngineMove(hitWord, reply);
  }
  return std::strcmp(word, "quit") != 0;
}

int runEngine(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  int status = 0;
  if (commandLineEndsRun(argc, argv, status)) return status;
  applyJournalOptions(argc, argv);
  installSignalHandlers();

  std::int32_t megabytes = DefaultTableMegabytes;
  if (!scanTableSize(argc, argv, megabytes) || !replaceTable(megabytes)) {
    printBanner();
    std::fputs(BadTableSizeText, stdout);
    return 1;
  }

  char word[WORD_SIZE];
  // A person at a terminal sees the banner at once. An interface on a pipe may speak UCI, whose
  // sessions get none of it: a first word that comes at once decides (interfaces send theirs as soon as
  // they start us); the bytes of every other session are the same, only a silent pipe waits a little.
  bool firstWordRead = false;
  if (!isatty(STDIN_FILENO) && inputArrivesWithin(FirstWordWaitMilliseconds)) {
    firstWordRead = readInputWord(word, WORD_SIZE);
    if (firstWordRead && std::strcmp(word, "uci") == 0) {
      // UCI's own defaults (the strong search, no book of ours, no journal), then what the command line asked.
      applyUciDefaults();
      applyJournalOptions(argc, argv);
      applySearchOption(argc, argv);
      // Interfaces expect a table of a usual size; a size given on the command line stays.
      if (!tableSizeGiven(argc, argv)) replaceTable(UciDefaultTableMegabytes);
      readBookFiles();
      runUciSession();
      releaseSearchTables();
      return 0;
    }
  }
  printBanner();
  readBookFiles();
  announceTableSize();

  // A SIGTERM that stopped a search ends the engine before any more input is read.
  while (!endRequested()) {
    abortSearch = 0;
    // At the console a prompt after an analysis would come after the word already typed to end it.
    const bool promptOwed = !session.analysisEndedByInput;
    if (firstWordRead) {
      session.protocol->printPrompt();
      firstWordRead = false;
    } else if (!(promptOwed ? readWord(word) : readInputWord(word, WORD_SIZE))) {
      // The end of input ends the game like "quit", without processing anything more.
      break;
    }
    if (!handleWord(word)) break;
  }

  releaseSearchTables();
  return 0;
}
