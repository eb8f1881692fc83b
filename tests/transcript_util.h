// Helpers for end-to-end tests: run the built engine in a scratch directory, whole-session or line by line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What every start prints before the table line: the banner, two credit lines and a blank line.
const std::string BannerLines =
    "Tarzo v2.1.1\n"
    "Moteur d'echecs pour la console et les interfaces xboard/WinBoard.\n"
    "Par l'equipe Tarzo. Jouez vos coups sous la forme e2e4.\n"
    "\n";
// The table line of a size; and the whole start-up text with the default table of one megabyte.
inline std::string tableAnnouncement(long positions) {
  return "Tranposition: " + std::to_string(positions) + " positions\n";
}
const std::string Banner = BannerLines + tableAnnouncement(65536);

// The board picture "quit" journals for the initial position: one "%+2d" field per square, rank 8 first.
const std::string InitialPicture =
    "-4-2-3-5-6-3-2-4\n"
    "-1-1-1-1-1-1-1-1\n"
    "+0+0+0+0+0+0+0+0\n"
    "+0+0+0+0+0+0+0+0\n"
    "+0+0+0+0+0+0+0+0\n"
    "+0+0+0+0+0+0+0+0\n"
    "+1+1+1+1+1+1+1+1\n"
    "+4+2+3+5+6+3+2+4\n";

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The lines of an output without their newlines; an unfinished last line counts too.
inline std::vector<std::string> outputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What an interface speaking the second xboard protocol sends first.
inline const std::string XboardHandshake = "xboard\nprotover 2\n";

struct RunResult {
  int exitStatus;  // exit code, 128 + signal number when killed, -1 when it could not run
  std::string out, err, journal;
  bool timedOut;
};

// A running engine driven line by line.
struct EngineProcess {
  pid_t pid = -1;
  int toEngine = -1;    // its standard input
  int fromEngine = -1;  // its standard output
  std::string pending;  // output read but not yet matched by waitForOutput
  std::string seen;     // every byte of output so far, for failure messages
  bool outputEnded = false;
};

namespace transcript_detail {

inline long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writing to an engine that has already left must fail with EPIPE, not kill the test program.
inline void ignoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

inline int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// Starts the engine with the three pipes; stderrFd < 0 keeps the test's own standard error.
inline pid_t spawnEngine(const std::vector<std::string>& args, const std::string& workDir, int stdinFd,
                         int stdoutFd, int stderrFd) {
  std::vector<std::string> argvText{TARZO_BINARY};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argvPointers;
  for (std::string& a : argvText) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);

  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls from here on.
  if (chdir(workDir.c_str()) != 0) _exit(126);
  dup2(stdinFd, 0);
  dup2(stdoutFd, 1);
  if (stderrFd >= 0) dup2(stderrFd, 2);
  const int maxFd = static_cast<int>(sysconf(_SC_OPEN_MAX));
  for (int fd = 3; fd < maxFd && fd < 1024; ++fd) close(fd);
  signal(SIGPIPE, SIG_DFL);
  execv(argvPointers[0], argvPointers.data());
  _exit(127);
}

// Waits for the child up to timeoutMs, then kills it; returns its status.
inline int reap(pid_t pid, int timeoutMs, bool* killed) {
  const long long deadline = nowMs() + timeoutMs;
  int waitStatus = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &waitStatus, WNOHANG);
    if (r == pid) return statusOf(waitStatus);
    if (r < 0 && errno != EINTR) return -1;
    if (nowMs() >= deadline) break;
    usleep(2000);
  }
  if (killed) *killed = true;
  kill(pid, SIGKILL);
  while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  return statusOf(waitStatus);
}

inline void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Appends the next chunk of the engine's output to pending; false at its end or at the deadline.
inline bool readMore(EngineProcess& engine, long long deadline) {
  for (;;) {
    if (engine.outputEnded || engine.fromEngine < 0) return false;
    const long long left = deadline - nowMs();
    if (left <= 0) return false;
    pollfd request{engine.fromEngine, POLLIN, 0};
    const int ready = poll(&request, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t r = read(engine.fromEngine, chunk, sizeof chunk);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      engine.outputEnded = true;
      return false;
    }
    engine.pending.append(chunk, static_cast<std::size_t>(r));
    engine.seen.append(chunk, static_cast<std::size_t>(r));
    return true;
  }
}

}  // namespace transcript_detail

// The board picture that "quit" journals: the eight lines before "Command: quit", each rank as eight
// fields of "%+2d" (man codes) and a newline.
constexpr std::size_t PictureLineSize = 8 * 2 + 1;
inline std::string quitPicture(const std::string& journalContent) {
  const std::size_t end = journalContent.rfind("\nCommand: quit\n");
  if (end == std::string::npos || end < 8 * PictureLineSize) return "";
  return journalContent.substr(end - 8 * PictureLineSize, 8 * PictureLineSize);
}

// The picture "quit" journals for the placement field of a FEN ("rnbqkbnr/pppppppp/8/...").
inline std::string placementPicture(const std::string& placement) {
  const std::string letters = " PNBRQK";
  std::string picture;
  int file = 0;
  for (const char c : placement) {
    if (c == '/') continue;
    if (c >= '1' && c <= '8') {
      for (int i = 0; i < c - '0'; ++i, ++file) picture += "+0";
    } else {
      const bool white = c >= 'A' && c <= 'Z';
      const std::size_t kind = letters.find(static_cast<char>(white ? c : c - 'a' + 'A'));
      picture += (white ? "+" : "-") + std::to_string(kind);
      ++file;
    }
    if (file == 8) {
      picture += '\n';
      file = 0;
    }
  }
  return picture;
}

// The picture with a coordinate move carried out on it (no castling, capture en passant or promotion).
inline std::string pictureAfterMove(std::string picture, const std::string& move) {
  const auto field = [](const std::string& square) {
    return static_cast<std::size_t>('8' - square[1]) * PictureLineSize + 2 * static_cast<std::size_t>(square[0] - 'a');
  };
  const std::size_t from = field(move.substr(0, 2));
  const std::size_t to = field(move.substr(2, 2));
  picture.replace(to, 2, picture.substr(from, 2));
  picture.replace(from, 2, "+0");
  return picture;
}

// Result of one run of a command (the developer tool, an installed program).
struct ToolRun {
  int status;
  std::string out;
};

// Runs a shell command without input, standard output captured (standard error too when asked).
inline ToolRun runShell(const std::string& command, bool withErrors) {
  const std::string line = "(" + command + ")" + (withErrors ? " 2>&1" : " 2>/dev/null") + " </dev/null";
  ToolRun run{-1, ""};
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Runs tarzo-tool with the given arguments, standard output captured (standard error too when asked).
inline ToolRun runTool(const std::string& arguments, bool withErrors = false) {
  return runShell(std::string(TARZO_TOOL_BINARY) + " " + arguments, withErrors);
}

// The last non-empty line of a text.
inline std::string lastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const std::size_t cut = trimmed.rfind('\n');
  return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

// A fresh empty directory under the system's temporary directory.
inline std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarzo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

inline void removeDir(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Runs the engine with the whole input on its standard input, which is then closed; with errorsToOutput
// its standard error shares the output pipe, as on a terminal, and err stays empty.
inline RunResult runTarzo(const std::string& input, const std::vector<std::string>& args = {},
                          const std::string& workDir = "", int timeoutMs = 30000, bool errorsToOutput = false) {
  using namespace transcript_detail;
  ignoreBrokenPipes();
  RunResult result{-1, "", "", "", false};
  const bool ownDir = workDir.empty();
  const std::string dir = ownDir ? makeTempDir() : workDir;
  if (dir.empty()) return result;

  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0) return result;
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
  const pid_t pid = spawnEngine(args, dir, inPipe[0], outPipe[1], errorsToOutput ? outPipe[1] : errPipe[1]);
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  int toEngine = inPipe[1];
  int fromOut = outPipe[0];
  int fromErr = errPipe[0];
  fcntl(toEngine, F_SETFL, O_NONBLOCK);
  if (pid < 0) {
    closeFd(toEngine);
    closeFd(fromOut);
    closeFd(fromErr);
    return result;
  }

  // Feed the input and drain both outputs together so that no pipe fills up and blocks either side.
  std::size_t written = 0;
  if (input.empty()) closeFd(toEngine);
  const long long deadline = nowMs() + timeoutMs;
  while (fromOut >= 0 || fromErr >= 0) {
    const long long left = deadline - nowMs();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (toEngine >= 0) fds[n++] = {toEngine, POLLOUT, 0};
    if (fromOut >= 0) fds[n++] = {fromOut, POLLIN, 0};
    if (fromErr >= 0) fds[n++] = {fromErr, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == toEngine) {
        const ssize_t w = write(toEngine, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) closeFd(toEngine);
        continue;
      }
      char chunk[4096];
      const ssize_t r = read(fds[i].fd, chunk, sizeof chunk);
      if (r > 0) {
        (fds[i].fd == fromOut ? result.out : result.err).append(chunk, static_cast<std::size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        closeFd(fds[i].fd == fromOut ? fromOut : fromErr);
      }
    }
  }
  closeFd(toEngine);
  closeFd(fromOut);
  closeFd(fromErr);
  bool killed = false;
  result.exitStatus = reap(pid, result.timedOut ? 0 : 5000, &killed);
  result.timedOut = result.timedOut || killed;
  result.journal = readFile(dir + "/Tarzo.log");
  if (ownDir) removeDir(dir);
  return result;
}

// A fresh directory holding a book (book.bin, bookc.bin) whose only line is 1. a3 a6, a move no search
// of the initial position would choose: a2a3 there comes from the book.
inline std::string makeA3Book() {
  const std::string dir = makeTempDir();
  std::ofstream(dir + "/lines.txt") << "[Starting book]\n1. a3 a6\n";
  runTarzo("createbookstart lines.txt\nquit\n", {}, dir);
  return dir;
}

// Runs the engine with its address space capped (it inherits the cap), so that large tables cannot be
// allocated; false when the cap could not be set or restored.
inline bool runTarzoWithAddressSpaceCap(unsigned long long capBytes, const std::string& input,
                                        const std::vector<std::string>& args, RunResult& result) {
  rlimit saved{};
  if (getrlimit(RLIMIT_AS, &saved) != 0) return false;
  rlimit capped = saved;
  const rlim_t cap = static_cast<rlim_t>(capBytes);
  capped.rlim_cur = saved.rlim_max == RLIM_INFINITY || saved.rlim_max > cap ? cap : saved.rlim_max;
  if (setrlimit(RLIMIT_AS, &capped) != 0) return false;
  result = runTarzo(input, args);
  return setrlimit(RLIMIT_AS, &saved) == 0;
}

// Starts the engine in workDir (which must exist) with pipes on its standard input and output.
inline bool startEngine(EngineProcess& engine, const std::vector<std::string>& args, const std::string& workDir) {
  using namespace transcript_detail;
  ignoreBrokenPipes();
  int inPipe[2], outPipe[2];
  if (pipe(inPipe) != 0) return false;
  if (pipe(outPipe) != 0) {
    close(inPipe[0]);
    close(inPipe[1]);
    return false;
  }
  const pid_t pid = spawnEngine(args, workDir, inPipe[0], outPipe[1], -1);
  close(inPipe[0]);
  close(outPipe[1]);
  if (pid < 0) {
    close(inPipe[1]);
    close(outPipe[0]);
    return false;
  }
  engine = EngineProcess{};
  engine.pid = pid;
  engine.toEngine = inPipe[1];
  engine.fromEngine = outPipe[0];
  return true;
}

// Sends one line; the newline is added.
inline void sendLine(EngineProcess& engine, const std::string& line) {
  if (engine.toEngine < 0) return;
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t w = write(engine.toEngine, text.data() + written, text.size() - written);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    written += static_cast<std::size_t>(w);
  }
}

// Reads output until a line holding substring arrives (an unfinished last line, such as a prompt,
// counts too). Output up to and including that line is consumed; lineOut receives the line.
inline bool waitForOutput(EngineProcess& engine, const std::string& substring, int timeoutMs,
                          std::string* lineOut = nullptr) {
  const long long deadline = transcript_detail::nowMs() + timeoutMs;
  for (;;) {
    const std::size_t found = engine.pending.find(substring);
    if (found != std::string::npos) {
      const std::size_t newlineBefore = found == 0 ? std::string::npos : engine.pending.rfind('\n', found - 1);
      const std::size_t lineBegin = newlineBefore == std::string::npos ? 0 : newlineBefore + 1;
      const std::size_t newline = engine.pending.find('\n', found + substring.size());
      const std::size_t lineEnd = newline == std::string::npos ? engine.pending.size() : newline;
      if (lineOut) *lineOut = engine.pending.substr(lineBegin, lineEnd - lineBegin);
      engine.pending.erase(0, newline == std::string::npos ? found + substring.size() : newline + 1);
      return true;
    }
    if (!transcript_detail::readMore(engine, deadline)) return false;
  }
}

// Reads whole lines until one satisfies the test; false at the deadline or the end of output.
template <typename Test>
inline bool waitForLine(EngineProcess& engine, Test test, int timeoutMs, std::string* found = nullptr) {
  const long long deadline = transcript_detail::nowMs() + timeoutMs;
  for (;;) {
    std::size_t newline;
    while ((newline = engine.pending.find('\n')) != std::string::npos) {
      const std::string line = engine.pending.substr(0, newline);
      engine.pending.erase(0, newline + 1);
      if (test(line)) {
        if (found) *found = line;
        return true;
      }
    }
    if (!transcript_detail::readMore(engine, deadline)) return false;
  }
}

// Starts the engine in workDir and opens a UCI session: true once it has answered "uciok".
inline bool startUciEngine(EngineProcess& engine, const std::string& workDir) {
  if (!startEngine(engine, {}, workDir)) return false;
  sendLine(engine, "uci");
  return waitForOutput(engine, "uciok", 5000);
}

// Closes the engine's input, waits up to timeoutMs for it to leave (killing it after that) and
// returns its exit status; the rest of its output is kept in pending and seen.
inline int stopEngine(EngineProcess& engine, int timeoutMs = 10000) {
  using namespace transcript_detail;
  if (engine.pid < 0) return -1;
  closeFd(engine.toEngine);
  const long long deadline = nowMs() + timeoutMs;
  while (readMore(engine, deadline)) {
  }
  closeFd(engine.fromEngine);
  const long long left = deadline - nowMs();
  const int status = reap(engine.pid, left > 0 ? static_cast<int>(left) : 0, nullptr);
  engine.pid = -1;
  return status;
}

// Waits up to timeoutMs for the engine to leave by itself, its input left open, reading its output
// meanwhile; its exit status, or -1 when it did not leave (it is then killed).
inline int waitForEngineExit(EngineProcess& engine, int timeoutMs) {
  using namespace transcript_detail;
  if (engine.pid < 0) return -1;
  const long long deadline = nowMs() + timeoutMs;
  int status = -1;
  for (;;) {
    int waitStatus = 0;
    if (waitpid(engine.pid, &waitStatus, WNOHANG) == engine.pid) {
      status = statusOf(waitStatus);
      break;
    }
    if (nowMs() >= deadline) {
      reap(engine.pid, 0, nullptr);
      break;
    }
    if (!readMore(engine, nowMs() + 10)) usleep(2000);
  }
  engine.pid = -1;
  closeFd(engine.toEngine);
  closeFd(engine.fromEngine);
  return status;
}
