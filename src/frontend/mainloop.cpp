// Program start-up, the read-process-answer loop and the signal handler.
#include "frontend/frontend.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "search/search.h"

namespace {
const std::string BannerString = std::string("Tarzo v") + TarzoVersion + "\n";
}  // namespace

const char* const bannerText = BannerString.c_str();

namespace {

constexpr const char* CreditLine1 = "Moteur d'echecs pour la console et les interfaces xboard/WinBoard.\n";
constexpr const char* CreditLine2 = "Par l'equipe Tarzo. Jouez vos coups sous la forme e2e4.\n\n";
constexpr const char* BadTableSizeText = "\nMauvaise grosseur de table.";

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

// The keys first, then the book built with them, both from one place. Keys read from the file replace
// the generated ones, so the position is set up again to take its key from them.
void readBookFiles() {
  const std::string directory = bookDirectory();
  if (readBookKeys(pathIn(directory, KeyFileName).c_str())) {
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
  loadBook(pathIn(directory, BookFileName).c_str());
}

void journalTurn() {
  journalPrintf(journal, "Analyze %s", analyzeMode ? "On" : "Off");
  journalPrintf(journal, "Turn: %s", sideToMove == White ? "White" : "Black");
}

}  // namespace

void handleInterrupt(int) { abortSearch = 1; }

bool readWord(char* word) {
  if (!xboardMode) std::fputs(sideToMove == White ? "Whit : " : "Blac : ", stdout);
  return readInputWord(word, WORD_SIZE);
}

int runEngine(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  int status = 0;
  if (commandLineEndsRun(argc, argv, status)) return status;
  installSignalHandlers();
  std::fputs(bannerText, stdout);
  std::fputs(CreditLine1, stdout);
  std::fputs(CreditLine2, stdout);
  readBookFiles();

  transTable = nullptr;
  std::int32_t megabytes = DefaultTableMegabytes;
  if (scanTableSize(argc, argv, megabytes)) transTable = new TTableTrans(megabytes);
  if (transTable == nullptr || !transTable->allocated()) {
    delete transTable;
    transTable = nullptr;
    std::fputs(BadTableSizeText, stdout);
    return 1;
  }

  char word[WORD_SIZE];
  char reply[REPLY_SIZE];
  for (;;) {
    abortSearch = 0;
    // The end of input ends the game like "quit", without processing anything more.
    if (!readWord(word)) break;
    reply[0] = 0;
    const bool played = processInput(word, reply);
    journalTurn();
    if (!played) {
      journalText(journal, reply);
      std::printf("%s\n", reply);
    } else if (!analyzeMode) {
      journalText(journal, word);
      journalText(journal, reply);
      sendMove(reply);
    }
    if (std::strcmp(word, "quit") == 0) break;
  }

  delete transTable;
  transTable = nullptr;
  return 0;
}
