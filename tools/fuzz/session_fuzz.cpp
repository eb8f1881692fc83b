// Fuzz target: arbitrary command streams through the console/xboard interpreter or a UCI session, the position's invariants checked after every word.
//
// Built with libFuzzer (clang, -DTARZO_LIBFUZZER=ON) it is coverage-guided; built plainly it is its own
// driver, making random sessions from a grammar of the engine's words, moves and positions:
//   tarzo-fuzz [--seconds S] [--runs N] [--seed K]
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

// Every search is cut short by a timer of processor time that acts like the interrupt signal, so that
// sessions stay fast (libFuzzer keeps the real-time alarm for its own time-outs).
constexpr int SearchSliceMicroseconds = 20000;
constexpr int TableMegabytes = 1;
constexpr const char* UciWord = "uci";

// The fuzzer's own messages; the engine's standard error, like its output, goes nowhere.
int reportFd = STDERR_FILENO;

void stopSearch(int) { abortSearch = 1; }

void startSearchTimer() {
  struct sigaction action {};
  action.sa_handler = stopSearch;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGVTALRM, &action, nullptr);
  itimerval slice{};
  slice.it_interval.tv_usec = SearchSliceMicroseconds;
  slice.it_value.tv_usec = SearchSliceMicroseconds;
  setitimer(ITIMER_VIRTUAL, &slice, nullptr);
}

// Engine output goes nowhere, the journal too; files a session writes land in a scratch directory.
void prepareProcess() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  reportFd = dup(STDERR_FILENO);
  const int sink = open("/dev/null", O_WRONLY);
  if (sink >= 0) {
    dup2(sink, STDOUT_FILENO);
#ifndef TARZO_LIBFUZZER
    // libFuzzer reports on standard error; the plain driver keeps only its own lines.
    dup2(sink, STDERR_FILENO);
#endif
    close(sink);
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  char pattern[] = "/tmp/tarzo-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  std::snprintf(journal.fileName, sizeof journal.fileName, "/dev/null");
  transTable = new TTableTrans(TableMegabytes);
  startSearchTimer();
}

void putOnStandardInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fflush(file);
  if (lseek(fileno(file), 0, SEEK_SET) != 0 || dup2(fileno(file), STDIN_FILENO) < 0) std::abort();
  std::fclose(file);
  resetInputBuffer();
}

void resetEngine() {
  resetPosition(thePosition);
  setupPosition(thePosition);
  resetFrontEndFlags();
  gameEndAnnouncement[0] = 0;
  abortSearch = 0;
}

[[noreturn]] void fail(const char* what, const char* word) {
  dprintf(reportFd, "tarzo-fuzz: invariant broken after \"%s\": %s\n", word, what);
  std::abort();
}

int kingsOf(int code) {
  int kings = 0;
  for (int sq = 0; sq < 64; ++sq) kings += thePosition.board[sq] == code;
  return kings;
}

// After every word: a consistent record with one king a side; after a word that made a move, the side
// that moved is not left in check.
void checkInvariants(const char* word, int movesBefore) {
  if (thePosition.moveCount < 0 || thePosition.moveCount >= HISTORY_SIZE) fail("history count out of range", word);
  if (editMode) return;  // the editor works on the mailbox alone until "."
  const char* why = "";
  if (!positionIsConsistent(thePosition, &why)) fail(why, word);
  if (kingsOf(King) != 1 || kingsOf(-King) != 1) fail("not exactly one king of each colour", word);
  if (thePosition.moveCount > movesBefore && inCheck(thePosition, sideToMove ^ 1)) {
    fail("the side that moved is in check", word);
  }
}

// Hands the interpreter the word already read, then the rest of the input.
void runInterpreter(char* word) {
  do {
    const int movesBefore = thePosition.moveCount;
    const bool goOn = handleWord(word);
    checkInvariants(word, movesBefore);
    if (!goOn) break;
  } while (readInputWord(word, WORD_SIZE));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepareProcess();
  resetEngine();
  putOnStandardInput(data, size);
  // The first word decides, as in the engine: a whole word "uci" starts a UCI session.
  char word[WORD_SIZE];
  if (!readInputWord(word, WORD_SIZE)) return 0;
  if (std::strcmp(word, UciWord) == 0) {
    runUciSession();
    checkInvariants("(end of the UCI session)", thePosition.moveCount);
  } else {
    runInterpreter(word);
  }
  return 0;
}

#ifndef TARZO_LIBFUZZER

namespace {

// Sessions from the engine's own vocabulary, so that most words do something: commands with sound and
// unsound arguments, legal and illegal moves in every notation, positions good and bad.
class SessionMaker {
 public:
  explicit SessionMaker(std::uint32_t seed) : random_(seed) {}

  std::string session() {
    std::string text = chance(8) ? "uci\n" : (chance(2) ? "xboard\n" : "");
    const bool uci = text == "uci\n";
    if (!uci && chance(2)) text += "protover 2\n";
    const int words = 1 + pick(40);
    for (int i = 0; i < words; ++i) text += uci ? uciLine() : word() + "\n";
    return text;
  }

 private:
  bool chance(int oneIn) { return pick(oneIn) == 0; }
  int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  template <std::size_t N>
  const char* any(const char* const (&list)[N]) {
    return list[pick(static_cast<int>(N))];
  }

  std::string number() {
    static const char* const Numbers[] = {"0", "1", "2", "5", "40", "99", "100", "2999", "30000", "-1", "-30000",
                                          "999999999999", "1:30", "0:05", "0.5", "2.25", "x", ""};
    return any(Numbers);
  }

  std::string square() { return std::string(1, static_cast<char>('a' + pick(8))) + static_cast<char>('1' + pick(8)); }

  std::string fen() {
    static const char* const Fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/4P3/8/8/8/8/k7/4K3 w - - 0 1",
        "4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1",
        "k7/8/8/2Q5/8/8/8/7K w - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "4k1n1/8/8/8/8/8/8/4K1N1 w - - 96 80",
        "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
        "8/8/8/8/8/8/8/8 w - - 0 1",
        "Pk6/8/8/8/8/8/8/K7 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
        "4k3/8/8/8/8/8/8/4K2R w KQkq e3 0 1",
    };
    return any(Fens);
  }

  // Opening moves keep many games going; random squares, promotions and algebraic forms test the rest.
  std::string move() {
    static const char* const Common[] = {"e2e4", "e7e5", "d2d4", "d7d5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1",
                                         "e8g8", "e4d5", "d8d5", "c2c4", "e5d4", "d1d4", "f8c5", "b1c3", "e4e5"};
    static const char* const Odd[] = {"e7e8n", "a7a8r", "b2b1b", "Nf3", "exd5", "O-O", "0-0-0", "e8=Q", "Qxf7#",
                                      "Kxe8", "e2", "", "z9z9", "e2e4e", "e1c1", "h7h8q"};
    switch (pick(4)) {
      case 0: return any(Common);
      case 1: return any(Odd);
      case 2: {
        std::string text = square() + square();
        if (chance(4)) text += "qrbnkx"[pick(6)];
        return text;
      }
      default: return any(Common);
    }
  }

  std::string word() {
    static const char* const Plain[] = {"new", "force", "go", "undo", "remove", "white", "black", "analyze", "exit",
                                        "post", "nopost", "hard", "easy", "random", "?", ".", "computer", "draw",
                                        "hint", "bk", "edit", "help", "board", "d", "quit", "search modern",
                                        "search classic", "threads 2", "cores 3", "option Search=Modern",
                                        "option Search=Classic"};
    switch (pick(12)) {
      case 0: return std::string("setboard ") + fen();
      case 1: return "level " + number() + " " + number() + " " + number();
      case 2: return std::string(chance(2) ? "time " : "otim ") + number();
      case 3: return std::string(chance(2) ? "st " : "sd ") + number();
      case 4: return std::string("memory ") + (chance(2) ? "1" : number());
      case 5: return std::string("ping ") + number();
      case 6: return editSequence();
      case 7: return std::string(chance(2) ? "loadpos " : "createbookstart ") + fileName();
      case 8: return any(Plain);
      default: return move();
    }
  }

  std::string editSequence() {
    std::string text = "edit";
    for (int i = pick(8); i > 0; --i) {
      static const char* const Edits[] = {"#", "c", "Ke1", "Ke8", "Qd1", "Pa8", "Pe2", "xe1", "Rh1", "Nb1"};
      text += std::string("\n") + any(Edits);
    }
    return text + (chance(4) ? "" : "\n.");
  }

  std::string fileName() {
    static const char* const Names[] = {"/dev/null", "/nonexistent", ".", "book.bin", "position.txt"};
    if (chance(5)) return std::string(300, 'n');
    return any(Names);
  }

  std::string uciLine() {
    switch (pick(8)) {
      case 0: return "position startpos moves " + move() + " " + move() + "\n";
      case 1: return std::string("position fen ") + fen() + (chance(2) ? " moves " + move() : "") + "\n";
      case 2: return "go depth " + number() + "\n";
      case 3: return "go wtime " + number() + " btime " + number() + " winc " + number() + "\n";
      case 4: return chance(2) ? "go infinite\nisready\nstop\n" : "go movetime " + number() + "\n";
      case 5: {
        static const char* const Options[] = {"OwnBook value true", "Search value Modern", "Search value Classic",
                                              "Threads value 2"};
        return std::string("setoption name ") + (chance(2) ? "Hash value " + number() : any(Options)) + "\n";
      }
      case 6: return chance(2) ? "ucinewgame\n" : "isready\n";
      default: return "go searchmoves " + move() + " depth 2\n";
    }
  }

  std::mt19937 random_;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  long runs = 0;
  std::uint32_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    else {
      std::fprintf(stderr, "usage: tarzo-fuzz [--seconds S] [--runs N] [--seed K]\n");
      return 2;
    }
  }
  if (seconds <= 0 && runs <= 0) runs = 100;
  SessionMaker maker(seed);
  const auto start = std::chrono::steady_clock::now();
  long done = 0;
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if ((runs > 0 && done >= runs) || (seconds > 0 && elapsed >= seconds)) break;
    const std::string text = maker.session();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    ++done;
  }
  dprintf(reportFd, "tarzo-fuzz: %ld sessions, invariants held\n", done);
  return 0;
}

#endif
