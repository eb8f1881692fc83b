// tarzo-tool datagen: the modern search plays itself from random starts, one process a core, and writes the
// training records of its quiet positions (tools/nnue/record.h) into a data directory, resumably.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "engine/draws.h"
#include "frontend/frontend.h"
#include "frontend/openings.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "nnue/record.h"
#include "tool.h"

namespace {

constexpr int DefaultSoftNodes = 5000;
// An iteration that overruns the soft count is cut at this many times it.
constexpr int HardNodesFactor = 20;
constexpr std::int32_t DatagenTableMegabytes = 16;
constexpr int MaxJobs = 256;
constexpr long long MaxPositions = 100000000000LL;
// Kept positions: past the opening, scores short of a decided game.
constexpr int FirstKeptPly = 16;
constexpr std::int32_t KeptScoreBound = 3000;
// Adjudication: both searches agree one side is this far ahead for so many plies; or the game is level
// for so many plies after so many.
constexpr std::int32_t WinScore = 2000;
constexpr int WinPlies = 6;
constexpr std::int32_t DrawScore = 10;
constexpr int DrawPlies = 12;
constexpr int DrawFromPly = 80;
constexpr int MaxGamePlies = 600;
constexpr int ProgressSeconds = 10;

struct DatagenOptions {
  std::string directory;
  long long positions = 0;  // 0: until stopped
  int jobs = 1;
  int softNodes = DefaultSoftNodes;
  int seed = 1;
  std::string eval = "Tuned";
  const char* openings = "data/openings.txt";
};

std::string workerPath(const DatagenOptions& options, int worker, const char* suffix) {
  return options.directory + "/worker-" + std::to_string(worker) + suffix;
}

long long fileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

long long readCount(const std::string& path) {
  long long count = 0;
  if (std::FILE* in = std::fopen(path.c_str(), "r")) {
    if (std::fscanf(in, "%lld", &count) != 1) count = 0;
    std::fclose(in);
  }
  return count;
}

void writeCount(const std::string& path, long long count) {
  const std::string temporary = path + ".new";
  if (std::FILE* out = std::fopen(temporary.c_str(), "w")) {
    std::fprintf(out, "%lld\n", count);
    std::fclose(out);
    std::rename(temporary.c_str(), path.c_str());
  }
}

// The game position as a record, with the search's score from White's view.
record::Position recordOf(std::uint8_t side, std::int32_t score) {
  record::Position r;
  record::placeMen(thePosition.board, r);
  const std::int32_t white = side == White ? score : -score;
  r.score = static_cast<std::int16_t>(white);
  r.blackToMove = side == White ? 0 : 1;
  r.ply = static_cast<std::uint16_t>(thePosition.moveCount);
  r.halfmoveClock = static_cast<std::uint8_t>(thePosition.fiftyCount > 255 ? 255 : thePosition.fiftyCount);
  return r;
}

struct Game {
  std::uint8_t result = record::Drawn;
  std::vector<record::Position> kept;
  long long nodes = 0;
  int searches = 0;
};

// Follows the plies of one side far ahead, and of a level game, for adjudication.
struct Adjudicator {
  int winStreak = 0;  // > 0 White ahead, < 0 Black ahead
  int drawStreak = 0;
  // The game's result once adjudicated, else -1.
  int update(std::int32_t whiteScore, int ply) {
    if (whiteScore >= WinScore) winStreak = winStreak > 0 ? winStreak + 1 : 1;
    else if (whiteScore <= -WinScore) winStreak = winStreak < 0 ? winStreak - 1 : -1;
    else winStreak = 0;
    drawStreak = (ply >= DrawFromPly && whiteScore >= -DrawScore && whiteScore <= DrawScore) ? drawStreak + 1 : 0;
    if (winStreak >= WinPlies) return record::WhiteWon;
    if (winStreak <= -WinPlies) return record::BlackWon;
    if (drawStreak >= DrawPlies) return record::Drawn;
    return -1;
  }
};

Game playGame(std::uint8_t side, int softNodes) {
  Game game;
  clearSearchTables();
  Adjudicator adjudicator;
  MoveList legal;
  for (int ply = 0; ply < MaxGamePlies; ply++) {
    gameLegalMoves(side, legal);
    if (legal.count == 0) {
      if (inCheck(thePosition, side)) game.result = side == White ? record::BlackWon : record::WhiteWon;
      return game;
    }
    if (gameDrawState(thePosition, side) != NoDraw) return game;
    const SearchResult result = quietSearch(side, softNodes * HardNodesFactor, softNodes);
    game.nodes += static_cast<long long>(result.nodes);
    game.searches++;
    ScoredMove best{result.best, result.score};
    if (result.best == 0 || findLegalMove(thePosition, RootPly, side, best.move, best) != MoveLookup::Legal) {
      best = legal.entries[0];
    }
    const bool quiet = !inCheck(thePosition, side) && moveCaptured(best.move) == 0 && movePromotion(best.move) == 0;
    if (quiet && thePosition.moveCount >= FirstKeptPly && result.score > -KeptScoreBound && result.score < KeptScoreBound) {
      game.kept.push_back(recordOf(side, result.score));
    }
    const int adjudicated = adjudicator.update(side == White ? result.score : -result.score, thePosition.moveCount);
    if (adjudicated >= 0) {
      game.result = static_cast<std::uint8_t>(adjudicated);
      return game;
    }
    makeGameMove(thePosition, best, side);
    side ^= 1;
  }
  return game;
}

// Half the games start from the opening text's lines and a few random plies, half from the start position
// and eight or nine random plies; a decided start is drawn again.
bool startGame(const std::vector<std::vector<std::string>>& lines, std::mt19937_64& random, std::uint8_t& side) {
  static const std::vector<std::string> noBook;
  if (lines.empty() || random() % 2 == 0) return randomStart(noBook, random, side);
  for (int attempt = 0; attempt < 100; attempt++) {
    const char* error = "";
    loadFen(thePosition, StartFen, side, &error);
    playOpeningLine(lines[random() % lines.size()], side);
    if (!playRandomPlies(randomPliesAfterBook(random), random, side)) continue;
    if (scoresUndecided(side)) return true;
  }
  return false;
}

// One worker: appends whole games to its file until its parent is gone; resumes where the file ends.
int runWorker(const DatagenOptions& options, int worker, pid_t parent) {
  const std::string dataPath = workerPath(options, worker, ".bin");
  const std::string gamesPath = workerPath(options, worker, ".games");
  // A record cut by a stop in the middle of a write is dropped.
  const long long size = fileSize(dataPath);
  if (size % record::Size != 0 && truncate(dataPath.c_str(), size - size % record::Size) != 0) return 1;
  std::FILE* out = std::fopen(dataPath.c_str(), "ab");
  if (out == nullptr) return 1;
  const std::vector<std::vector<std::string>> lines = readOpeningLines(options.openings);
  long long games = readCount(gamesPath);
  const OwnSearchTables tables(DatagenTableMegabytes);
  std::vector<std::uint8_t> buffer;
  while (getppid() == parent) {
    // Each game has a seed of its own: a resumed worker plays new games, not the ones it has written.
    std::mt19937_64 random(static_cast<std::uint64_t>(options.seed) * 1000003ULL + static_cast<std::uint64_t>(worker) * 7919ULL +
                           static_cast<std::uint64_t>(games) * 0x9E3779B97F4A7C15ULL);
    games++;
    writeCount(gamesPath, games);
    std::uint8_t side = White;
    if (!startGame(lines, random, side)) continue;
    const Game game = playGame(side, options.softNodes);
    buffer.clear();
    for (record::Position r : game.kept) {
      r.result = game.result;
      std::uint8_t bytes[record::Size];
      record::pack(r, bytes);
      buffer.insert(buffer.end(), bytes, bytes + record::Size);
    }
    if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size() || std::fflush(out) != 0) break;
    std::FILE* stats = std::fopen(workerPath(options, worker, ".nodes").c_str(), "a");
    if (stats != nullptr) {
      std::fprintf(stats, "%lld %d\n", game.nodes, game.searches);
      std::fclose(stats);
    }
  }
  std::fclose(out);
  return 0;
}

struct Totals {
  long long positions = 0;
  long long games = 0;
};

// Every worker file of the directory counts, also those of an earlier run with more jobs than this one.
Totals countTotals(const DatagenOptions& options) {
  Totals totals;
  for (int worker = 0; worker < MaxJobs; worker++) {
    totals.positions += fileSize(workerPath(options, worker, ".bin")) / record::Size;
    totals.games += readCount(workerPath(options, worker, ".games"));
  }
  return totals;
}

std::string duration(double seconds) {
  const long long s = static_cast<long long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

void printProgress(const DatagenOptions& options, const Totals& before, const Totals& now, double seconds) {
  const double rate = static_cast<double>(now.positions - before.positions) / seconds;
  std::string left = "until stopped";
  if (options.positions > 0) {
    left = now.positions >= options.positions ? "none" : rate > 0 ? duration(static_cast<double>(options.positions - now.positions) / rate) : "?";
  }
  std::fprintf(stderr, "games %lld, positions %lld, %.0f positions/s (%.0f a worker), time left %s\n", now.games,
               now.positions, rate, rate / options.jobs, left.c_str());
}

bool readOptions(int argc, char** argv, DatagenOptions& options) {
  for (int i = 0; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    int number = 0;
    if (name == "--dir") {
      options.directory = value;
    } else if (name == "--positions") {
      char* end = nullptr;
      options.positions = std::strtoll(value, &end, 10);
      if (end == value || *end != 0 || options.positions < 1 || options.positions > MaxPositions) return false;
    } else if (name == "--jobs" && parseWholeNumber(value, 1, MaxJobs, number)) {
      options.jobs = number;
    } else if (name == "--nodes" && parseWholeNumber(value, 1, 10000000, number)) {
      options.softNodes = number;
    } else if (name == "--seed" && parseWholeNumber(value, 0, 0x7FFFFFFF, number)) {
      options.seed = number;
    } else if (name == "--eval") {
      options.eval = value;
      if (!chooseModernEval(value)) return false;
    } else if (name == "--openings") {
      options.openings = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 0 && !options.directory.empty();
}

}  // namespace

int datagenCommand(int argc, char** argv) {
  chooseSearch("modern");
  chooseModernEval("Tuned");
  DatagenOptions options;
  if (!readOptions(argc, argv, options)) {
    return usageError(
        "datagen needs --dir DIRECTORY [--positions N] [--jobs J] [--nodes SOFT] [--seed S] [--eval NAME] [--openings FILE]");
  }
  if (mkdir(options.directory.c_str(), 0755) != 0 && errno != EEXIST) return usageError("cannot make the data directory");
  // One run at a time writes a directory: the lock is held by the workers too, until the last one is gone.
  const int lock = open((options.directory + "/datagen.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
    return usageError("another datagen run is writing to the data directory (or its lock cannot be taken)");
  }
  std::strcpy(journal.fileName, "/dev/null");
  resetFrontEnd();
  unloadBook();
  chooseModernEval(options.eval.c_str());

  const Totals before = countTotals(options);
  if (options.positions > 0 && before.positions >= options.positions) {
    std::fprintf(stderr, "datagen: %lld positions already in %s\n", before.positions, options.directory.c_str());
    return 0;
  }
  const pid_t parent = getpid();
  std::vector<pid_t> workers;
  for (int worker = 0; worker < options.jobs; worker++) {
    const pid_t child = fork();
    if (child == 0) _exit(runWorker(options, worker, parent));
    if (child > 0) workers.push_back(child);
  }
  const auto start = std::chrono::steady_clock::now();
  Totals now = before;
  for (int second = 1;; second++) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    now = countTotals(options);
    bool running = options.positions == 0 || now.positions < options.positions;
    for (const pid_t child : workers) {
      if (waitpid(child, nullptr, WNOHANG) == child) running = false;
    }
    if (running && second % ProgressSeconds != 0) continue;
    printProgress(options, before, now, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!running) break;
  }
  for (const pid_t child : workers) kill(child, SIGTERM);
  for (const pid_t child : workers) waitpid(child, nullptr, 0);
  std::fprintf(stderr, "datagen: %lld positions from %lld games in %s\n", now.positions, now.games, options.directory.c_str());
  return 0;
}
