// Fuzz target: arbitrary command streams through the console/xboard interpreter or a UCI session, the position's invariants checked after every word, and every move word played or refused.
//
// Built with libFuzzer (clang, -DTARZO_LIBFUZZER=ON) it is coverage-guided; built plainly it is its own
// driver, making random sessions from a grammar of the engine's words, moves and positions:
//   tarzo-fuzz [--seconds S] [--runs N] [--seed K]
// A finding replays from its input alone: every search is bounded by nodes, and the node count from which
// it sees the input waiting (its interruption) is drawn from the input's own bytes, never from the clock.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "frontend/frontend.h"
#include "frontend/options.h"
#include "frontend/inputreader.h"
#include "makeunmake/makeunmake.h"
#include "modern/modern.h"
#include "modern/tablebase.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

// Every search stops after a few hundred evaluations (seen at the search's next poll), so that an input
// with several searches costs milliseconds.
constexpr std::int32_t FewestSearchNodes = 128;
constexpr std::int32_t SearchNodeSpread = 512;
// Only a backstop: processor time after which a search is stopped as the interrupt signal stops it (a
// search that runs this long is itself worth a look). libFuzzer keeps the real-time alarm for its time-outs.
constexpr int BackstopMicroseconds = 250000;
constexpr int TableMegabytes = 1;
constexpr const char* UciWord = "uci";
constexpr const char* NullDevice = "/dev/null";
// The deepest "go perft" a fuzzed session counts: a few thousand leaves at most.
constexpr int FuzzPerftDepth = 3;
constexpr std::size_t OutputBufferSize = 1 << 16;
// The engine's output runs into a pipe that the fuzzer empties after every word, to see how a word was
// answered; room for far more than one word's answer, so that the engine never waits on it.
constexpr int OutputPipeSize = 1 << 20;
constexpr const char* RefusedMoveReply = "Illegal move";

// The fuzzer's own messages; the engine's standard error goes nowhere.
int reportFd = STDERR_FILENO;
// The reading end of the pipe that holds the engine's output since the last word.
int outputFd = -1;
// The entries of the fuzzer's table, to see whether a session replaced it.
std::int32_t tableEntries = 0;
// The keys as the process made them: a session may load others with a book's key file.
std::uint64_t generatedKeys[12][64];
// The initial position as set-up builds it, copied back before every input: cheaper than building its
// tables again. About a megabyte: never on the stack.
Position initialPosition;

void stopSearch(int) { abortSearch = 1; }

void installBackstop() {
  struct sigaction action {};
  action.sa_handler = stopSearch;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGVTALRM, &action, nullptr);
}

// One shot per search: a signal left over from an earlier search is cleared as the next one starts.
void armBackstop() {
  itimerval slice{};
  slice.it_value.tv_usec = BackstopMicroseconds;
  setitimer(ITIMER_VIRTUAL, &slice, nullptr);
}

// The searches' bounds come from a generator seeded by the input's bytes: the input's FNV-1a hash, then
// splitmix64 steps.
constexpr std::uint64_t FnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t FnvPrime = 0x100000001b3ULL;
constexpr std::uint64_t SplitmixGamma = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t SplitmixMix1 = 0xbf58476d1ce4e5b9ULL;
constexpr std::uint64_t SplitmixMix2 = 0x94d049bb133111ebULL;
std::uint64_t diceState = 0;

void seedDice(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = FnvOffsetBasis;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * FnvPrime;
  diceState = hash;
}

std::uint64_t rollDice() {
  std::uint64_t z = (diceState += SplitmixGamma);
  z = (z ^ (z >> 30)) * SplitmixMix1;
  z = (z ^ (z >> 27)) * SplitmixMix2;
  return z ^ (z >> 31);
}

// A node bound for each search, and the count from which the input waiting is seen: at once (input that
// was there when the search began), never before the bound (an interface that waits), or, in the other
// half of the searches, in between (input that arrives mid-search: the next move, "?", "stop", "isready",
// a take-back).
enum InputArrival : std::uint64_t { ArrivesAtOnce, ArrivesNever, ArrivalKinds = 4 };

// The legal moves at the root of every search the input started, in order: a UCI session answers each
// with one bestmove, "0000" only where there was none.
std::vector<int> searchRootMoves;

int legalMovesOfSideToMove() {
  MoveList list;
  generateAllMoves(thePosition, RootPly, game.sideToMove, list);
  filterLegalMoves(list, thePosition, RootPly, game.sideToMove);
  return list.count;
}

ReplayBounds boundsOfNextSearch() {
  searchRootMoves.push_back(legalMovesOfSideToMove());
  armBackstop();
  const std::uint64_t roll = rollDice();
  const std::int32_t nodes = FewestSearchNodes + static_cast<std::int32_t>(roll % SearchNodeSpread);
  std::int32_t inputFrom = static_cast<std::int32_t>((roll >> 32) % static_cast<std::uint64_t>(nodes));
  const std::uint64_t arrival = (roll >> 20) % ArrivalKinds;
  if (arrival == ArrivesAtOnce) inputFrom = 0;
  if (arrival == ArrivesNever) inputFrom = nodes;
  return ReplayBounds{nodes, inputFrom};
}

// Files a session writes (books, their keys) land in a scratch directory, emptied before every input.
void emptyScratchDirectory() {
  DIR* directory = opendir(".");
  if (directory == nullptr) return;
  while (const dirent* entry = readdir(directory)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || std::strcmp(name, JournalFileName) == 0) continue;
    if (unlink(name) != 0) rmdir(name);
  }
  closedir(directory);
}

// Folders of endgame tables the sessions name: the repository's 3-man tables, a folder with none, and one
// whose files are named as tables but hold no table; made again in the scratch directory for every input.
#ifndef TARZO_FUZZ_TABLES
#define TARZO_FUZZ_TABLES "tables"
#endif
constexpr const char* EmptyTableFolder = "notables";
constexpr const char* BadTableFolder = "badtables";
constexpr const char* BadTableFiles[] = {"badtables/KQvK.rtbw", "badtables/KQvK.rtbz"};
// The length the library accepts of a file before it reads the file's header.
constexpr std::size_t BadTableLength = 80;

void makeTableFolders() {
  mkdir(EmptyTableFolder, 0755);
  mkdir(BadTableFolder, 0755);
  const std::string junk(BadTableLength, 'x');
  for (const char* name : BadTableFiles) {
    if (FILE* file = std::fopen(name, "wb")) {
      std::fwrite(junk.data(), 1, junk.size(), file);
      std::fclose(file);
    }
  }
}

// Engine output goes nowhere, the journal too; the process-wide settings are made once.
void prepareProcess() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  reportFd = dup(STDERR_FILENO);
#ifndef TARZO_LIBFUZZER
  // libFuzzer reports on standard error; the plain driver keeps only its own lines.
  const int sink = open(NullDevice, O_WRONLY);
  if (sink >= 0) {
    dup2(sink, STDERR_FILENO);
    close(sink);
  }
#endif
  // Neither end ever blocks: a word's answer is read once the word is done.
  int ends[2];
  if (pipe2(ends, O_NONBLOCK) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) std::abort();
  fcntl(STDOUT_FILENO, F_SETPIPE_SZ, OutputPipeSize);
  close(ends[1]);
  outputFd = ends[0];
  // The output is read once a word is done: a full buffer saves a write for every line.
  static char outputBuffer[OutputBufferSize];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  char pattern[] = "/tmp/tarzo-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  // The journal's name is a directory here: each line's opening fails at once (an unwritable journal
  // is no fault), rather than costing a file's opening, writing and closing, and nothing grows.
  if (mkdir(JournalFileName, S_IRWXU) != 0) std::abort();
  std::memcpy(generatedKeys, ZobristKeys, sizeof generatedKeys);
  resetPosition(initialPosition);
  setupPosition(initialPosition);
  transTable = new TTableTrans(TableMegabytes);
  tableEntries = transTable->entryCount();
  installBackstop();
  replayBoundsOfNextSearch = boundsOfNextSearch;
  // A deep "go perft" counts for minutes: the sessions keep to shallow ones.
  perftDepthLimit = FuzzPerftDepth;
}

void putOnStandardInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fflush(file);
  if (lseek(fileno(file), 0, SEEK_SET) != 0 || dup2(fileno(file), STDIN_FILENO) < 0) std::abort();
  std::fclose(file);
}

// A fresh transposition table of the fuzzer's size: "memory" and "setoption name Hash" replace it.
void restoreTable() {
  // The modern table of a new process: the size a session gave it would change the next input's node counts.
  if (modernTableMegabytes() > TableMegabytes) modernResizeTable(TableMegabytes);
  if (transTable != nullptr && transTable->entryCount() == tableEntries) {
    transTable->clear();
    return;
  }
  delete transTable;
  transTable = new TTableTrans(TableMegabytes);
}

// Every piece of state the engine keeps between words, as a new process has it, so that an input
// behaves alike whatever ran before it:
//   the generated hash keys (a book's key file replaces them), the book in memory with its build section
//   and move generator, the position record whole (men, history, killers, table moves, lines), the
//   front end's records in one reset (the game with its clocks and the result waiting, the session, the
//   editor, the analysis record, the UCI session, the input buffer), the table's size and contents, the search's globals and its
//   stop flag, the chosen search with the modern one's settings and table, the journal's file name and the
//   files of the scratch directory.
void resetEngine(const std::uint8_t* data, std::size_t size) {
  std::memcpy(ZobristKeys, generatedKeys, sizeof generatedKeys);
  unloadBook();
  thePosition = initialPosition;
  resetFrontEnd();
  restoreTable();
  searchLimits = SearchLimits{};
  resetSearchProgress();
  resetSearchStatistics();
  // A session may have named another journal with the option Log File; the next input starts with the usual one.
  setJournalFile(JournalFileName);
  emptyScratchDirectory();
  makeTableFolders();
  // No endgame tables and their probes' defaults, as a new process has them.
  TablebaseLoad none;
  loadTablebases("", none);
  tablebaseSettings() = TablebaseSettings{};
  // Every input starts with the classic search; sessions choose the modern one (and its threads) with
  // "setoption name Search value Modern" (UCI), "option Search=Modern" (xboard) or "search modern".
  resetSearchChoice();
  searchRootMoves.clear();
  // A limited strength draws its moves from this seed: the same input plays the same moves.
  seedStrength(0);
  seedDice(data, size);
}

[[noreturn]] void fail(const char* what, const char* word) {
  std::fflush(stdout);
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
  if (editor.active) return;  // the editor works on the mailbox alone until "."
  const char* why = "";
  if (!positionIsConsistent(thePosition, &why)) fail(why, word);
  if (kingsOf(King) != 1 || kingsOf(-King) != 1) fail("not exactly one king of each colour", word);
  if (thePosition.moveCount > movesBefore && inCheck(thePosition, game.sideToMove ^ 1)) {
    fail("the side that moved is in check", word);
  }
}

// The engine's answer to the last word: what it wrote since the word before.
const std::string& answerToLastWord() {
  static std::string answer;
  answer.clear();
  std::fflush(stdout);
  std::clearerr(stdout);
  char chunk[4096];
  ssize_t n;
  while ((n = read(outputFd, chunk, sizeof chunk)) > 0) answer.append(chunk, static_cast<std::size_t>(n));
  return answer;
}

// A word the interpreter reads as a move: squares in coordinates, or the shape of an algebraic move. The
// second square is read only when the first stands, so a short word is never read past its end.
bool isMoveWord(const char* word) {
  const bool coordinates = squareFromText(word) != NO_SQUARE && squareFromText(word + 2) != NO_SQUARE;
  return coordinates || isAlgebraicMoveText(word);
}

// A move word is played (the game grows) or refused with the protocol's reply, never silently dropped.
void checkMoveWordAnswered(const char* word, bool moveWord, int movesBefore) {
  const std::string& answer = answerToLastWord();
  if (!moveWord || thePosition.moveCount > movesBefore) return;
  if (answer.find(RefusedMoveReply) == std::string::npos) fail("a move word was neither played nor refused", word);
}

// The blanks between a UCI line's words, and the input reader's between any words.
bool isUciBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isWordBlank(char c) { return isUciBlank(c) || c == '\v' || c == '\f'; }

// The index-th word of a line as the UCI session reads it (0 the first; the line cut to its buffer, up to a
// NUL), "" past its last.
std::string uciWordOf(const std::string& line, int index) {
  const std::string text = line.substr(0, std::min(line.find('\0'), static_cast<std::size_t>(UciLineSize - 1)));
  std::size_t start = 0;
  std::size_t end = 0;
  for (int word = 0; word <= index; ++word) {
    start = end;
    while (start < text.size() && isUciBlank(text[start])) ++start;
    end = start;
    while (end < text.size() && !isUciBlank(text[end])) ++end;
  }
  return text.substr(start, end - start);
}

std::string firstUciWord(const std::string& line) { return uciWordOf(line, 0); }

// The "go" lines that start a search a UCI session reads before "quit" or the end: the rest of the line of its first word "uci",
// then every line.
long goLinesOfUciInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at < input.size() && isWordBlank(input[at])) ++at;
  at += std::strlen(UciWord);
  long goLines = 0;
  while (at <= input.size()) {
    const std::size_t end = std::min(input.find('\n', at), input.size());
    const std::string line = input.substr(at, end - at);
    const std::string word = firstUciWord(line);
    if (word == "quit") break;
    // "go perft N" counts leaves and starts no search.
    if (word == "go" && uciWordOf(line, 1) != "perft") ++goLines;
    at = end + 1;
  }
  return goLines;
}

// A UCI session answers every go line with a search, every search with one bestmove, and names no move
// ("0000") only in a position without one. Output lost to a full pipe leaves nothing to compare.
void checkUciAnswers(const std::uint8_t* data, std::size_t size) {
  std::fflush(stdout);
  const bool outputLost = std::ferror(stdout) != 0;
  const std::string& output = answerToLastWord();
  if (outputLost) return;
  std::vector<std::string> moves;
  const std::string mark = "bestmove ";
  for (std::size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
    if (at > 0 && output[at - 1] != '\n') continue;
    const std::size_t end = output.find_first_of(" \n", at + mark.size());
    moves.push_back(output.substr(at + mark.size(), end - at - mark.size()));
  }
  if (goLinesOfUciInput(data, size) != static_cast<long>(searchRootMoves.size())) {
    fail("a go line started no search", "(UCI session)");
  }
  if (moves.size() != searchRootMoves.size()) fail("a search ended without one bestmove", "(UCI session)");
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if ((moves[i] == "0000") != (searchRootMoves[i] == 0)) fail("bestmove 0000 where a legal move exists, or a move where none does", "(UCI session)");
  }
}

// Hands the interpreter the word already read, then the rest of the input.
void runInterpreter(char* word) {
  do {
    const int movesBefore = thePosition.moveCount;
    const bool moveWord = !editor.active && isMoveWord(word);
    const bool goOn = handleWord(word);
    checkInvariants(word, movesBefore);
    checkMoveWordAnswered(word, moveWord, movesBefore);
    if (!goOn) break;
  } while (readInputWord(word, WORD_SIZE));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepareProcess();
  // The input first: the engine's reset empties the input reader's buffer for it.
  putOnStandardInput(data, size);
  resetEngine(data, size);
  // The first word decides, as in the engine: a whole word "uci" starts a UCI session.
  char word[WORD_SIZE];
  if (!readInputWord(word, WORD_SIZE)) return 0;
  if (std::strcmp(word, UciWord) == 0) {
    runUciSession();
    checkInvariants("(end of the UCI session)", thePosition.moveCount);
    checkUciAnswers(data, size);  // reads the output, so that the next input starts with an empty pipe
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
    if (chance(3)) return analysisSession();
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
    // The 32-bit limits too: an interface may send any clock, and arithmetic on it must not overflow.
    static const char* const Numbers[] = {"0", "1", "2", "5", "40", "99", "100", "2999", "30000", "-1", "-30000",
                                          "2147483647", "-2147483648", "999999999999", "1:30", "0:05", "0.5",
                                          "1.5", "2.25", "x", ""};
    return any(Numbers);
  }

  std::string square() { return std::string(1, static_cast<char>('a' + pick(8))) + static_cast<char>('1' + pick(8)); }

  std::string fen() {
    static const char* const Fens[] = {
        StartFen,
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
        // Chess960: X-FEN (KQkq read so after the choice), Shredder-FEN, a rook shielding the king's square,
        // the king on its castling square, and a field naming one right twice.
        "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
        "1r2k3/8/8/8/8/8/8/qRK4R w HB - 0 1",
        "rk4r1/8/8/8/8/8/8/RK4R1 b GAga - 0 1",
        "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1",
        "4k3/8/8/8/8/8/8/5KR1 w GK - 0 1",
        // A capture into the 3-man tables, and a table position.
        "8/8/8/3k4/8/8/3n4/3RK3 w - - 0 1",
        "8/8/4k3/8/8/8/3K4/R7 b - - 0 1",
    };
    return any(Fens);
  }

  // Opening moves keep many games going; random squares, promotions and algebraic forms test the rest.
  std::string move() {
    static const char* const Common[] = {"e2e4", "e7e5", "d2d4", "d7d5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1",
                                         "e8g8", "e4d5", "d8d5", "c2c4", "e5d4", "d1d4", "f8c5", "b1c3", "e4e5"};
    static const char* const Odd[] = {"e7e8n", "a7a8r", "b2b1b", "Nf3", "exd5", "O-O", "0-0-0", "e8=Q", "Qxf7#",
                                      "Kxe8", "e2", "", "z9z9", "e2e4e", "e1c1", "h7h8q", "O-O-O", "e1h1",
                                      "b1a1", "g1h1", "f1g1", "b8a8", "g8h8", "Kh1"};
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
    // Small tables only: a table of gigabytes costs a second to clear and proves nothing more.
    static const char* const TableSizes[] = {"1", "2", "0", "4096", "-1", "x", "1x", ""};
    static const char* const Plain[] = {"new", "force", "go", "undo", "remove", "white", "black", "analyze", "exit",
                                        "post", "nopost", "hard", "easy", "random", "?", ".", "computer", "draw",
                                        "hint", "bk", "edit", "help", "board", "d", "quit", "search modern",
                                        "search classic", "threads 2", "cores 3", "option Search=Modern",
                                        "option Search=Classic", "strength 1200", "strength off", "strength 99",
                                        "option MultiPV=3", "option Strength=1500", "option Strength=0",
                                        "variant fischerandom", "variant normal", "variant crazyhouse",
                                        "chess960 0", "chess960 518", "chess960 random", "chess960 960", "chess960",
                                        "option ModernEval=Network", "option EvalFile=/nonexistent",
                                        "syzygy " TARZO_FUZZ_TABLES, "syzygy /nonexistent", "syzygy notables",
                                        "syzygy badtables", "syzygy", "egtpath syzygy " TARZO_FUZZ_TABLES,
                                        "egtpath syzygy badtables", "egtpath syzygy notables", "egtpath nalimov x"};
    switch (pick(12)) {
      case 0: return std::string("setboard ") + fen();
      case 1: return "level " + number() + " " + number() + " " + number();
      case 2: return std::string(chance(2) ? "time " : "otim ") + number();
      case 3: return std::string(chance(2) ? "st " : "sd ") + number();
      case 4: return std::string("memory ") + any(TableSizes);
      case 5: return std::string("ping ") + number();
      case 6: return editSequence();
      case 7: return std::string(chance(2) ? "loadpos " : "createbookstart ") + fileName();
      case 8: return any(Plain);
      default: return move();
    }
  }

  // Analysis under an interface, mostly protocol 2: moves, take-backs refused and made, positions set up
  // and edited, status and move-now requests, all arriving while the analysis searches.
  std::string analysisSession() {
    std::string text = chance(4) ? "xboard\n" : "xboard\nprotover 2\n";
    if (chance(2)) text += std::string("setboard ") + fen() + "\n";
    text += "analyze\n";
    for (int i = 1 + pick(30); i > 0; --i) {
      static const char* const During[] = {"undo", "remove", ".", "?", "exit\nanalyze", "new", "force", "post", "hint",
                                           "variant fischerandom"};
      switch (pick(6)) {
        case 0: text += std::string(any(During)) + "\n"; break;
        case 1: text += "setboard " + fen() + "\n"; break;
        case 2: text += editSequence() + "\n"; break;
        default: text += move() + "\n"; break;
      }
    }
    return text + (chance(2) ? "exit\n" : "");
  }

  std::string editSequence() {
    std::string text = "edit";
    for (int i = pick(8); i > 0; --i) {
      static const char* const Edits[] = {"#", "c", "Ke1", "Ke8", "Qd1", "Pa8", "Pe2", "xe1", "Rh1", "Nb1",
                                          "Ra1", "Ra8", "Rh8", "xa1", "xh1", "xa8", "xh8"};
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
    static const char* const Options[] = {"Hash value 1", "Hash value 2", "Hash value x", "OwnBook value true",
                                          "OwnBook value false", "Search value Classic",
                                          "Search value Modern", "BookFile value /nonexistent", "Threads value 2",
                                          "MultiPV value 3", "MultiPV value 0", "UCI_LimitStrength value true",
                                          "UCI_Elo value 1000", "UCI_Elo value x", "UCI_Chess960 value true",
                                          "UCI_Chess960 value false", "ModernEval value Network",
                                          "ModernEval value Tuned", "EvalFile value /nonexistent",
                                          "EvalFile value <empty>", "SyzygyPath value " TARZO_FUZZ_TABLES,
                                          "SyzygyPath value /nonexistent", "SyzygyPath value notables",
                                          "SyzygyPath value badtables", "SyzygyPath value <empty>",
                                          "SyzygyProbeDepth value 4", "SyzygyProbeLimit value 0",
                                          "Syzygy50MoveRule value false"};
    switch (pick(8)) {
      case 0: return "position startpos moves " + move() + " " + move() + "\n";
      case 1: return std::string("position fen ") + fen() + (chance(2) ? " moves " + move() : "") + "\n";
      case 2: return "go depth " + number() + "\n";
      case 3: return "go wtime " + number() + " btime " + number() + " winc " + number() + "\n";
      case 4: return chance(2) ? "go infinite\nisready\nstop\n" : "go movetime " + number() + "\n";
      // Now and then an option of the table by its bare name: a button pressed, or a value missing.
      case 5: return std::string("setoption name ") + (chance(4) ? optionRows()[pick(optionCount())].name : any(Options)) + "\n";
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
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  dprintf(reportFd, "tarzo-fuzz: %ld sessions in %.1f s (%.0f a second), invariants held\n", done, elapsed,
          elapsed > 0 ? done / elapsed : 0.0);
  return 0;
}

#endif
