// Command line of the engine: --help, --version, refusal of unknown options, and where the book files are read.
#include "frontend/frontend.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "frontend/openings.h"
#include "frontend/options.h"

namespace {

constexpr const char* HelpOption = "--help";
constexpr const char* VersionOption = "--version";
constexpr const char* LogOption = "--log";
constexpr const char* NoLogOption = "--no-log";
constexpr const char* SearchOption = "--search";
constexpr const char* BenchWord = "bench";
constexpr const char* GenfensWord = "genfens";
constexpr std::size_t GenfensWordCount = 6;
constexpr int UsageStatus = 2;  // the conventional status of a command-line error
constexpr int ExecutablePathSize = 4096;

// Tests for read permission, not mere existence. An empty directory stands for the working
// directory, as in pathIn.
bool holdsFile(const std::string& directory, const char* name) {
  return access(pathIn(directory, name).c_str(), R_OK) == 0;
}

void printUsage(std::FILE* out) {
  const std::string installed = installedDataDirectory();
  std::fprintf(out,
               "Usage: tarzo [%s MEGABYTES] [%s classic|modern] [%s FILE | %s]\n"
               "       tarzo [%s classic|modern] %s [DEPTH]\n"
               "       tarzo %s | %s\n"
               "\n"
               "Tarzo is a chess engine. Started at a terminal it plays at its prompt: type your\n"
               "moves (e2e4, Nf3, O-O) and \"help\" for its commands. A chess interface drives it\n"
               "over standard input and output through the xboard/WinBoard protocol, versions 1\n"
               "and 2 (xboard -fcp tarzo -fd DIRECTORY), or through UCI when its first word is\n"
               "\"uci\".\n"
               "%s\n"
               "\n"
               "Options:\n"
               "  %s MEGABYTES      table size in megabytes, 1 to %d (default %d; %d under UCI)\n"
               "  %s NAME     the search: classic (default) or modern (UCI's default)\n"
               "  %s FILE        write the journal to FILE instead of %s\n"
               "  %s          keep no journal\n"
               "  %s [DEPTH]     search fixed positions with UCI's search, print the speed\n"
               "  %s            show this text and leave\n"
               "  %s         show the version and leave\n"
               "\n"
               "Files in the working directory:\n"
               "  %-12s  the journal of every run, appended to\n"
               "  %-12s  the opening book, read at start-up\n"
               "  %-12s  the hash keys the book was built with, read at start-up\n"
               "When the working directory holds neither book file, both are read from the\n"
               "installed data directory%s%s%s.\n"
               "\n"
               "UCI options:\n",
               TableSizeOption, SearchOption, LogOption, NoLogOption, SearchOption, BenchWord, HelpOption,
               VersionOption, StrongSearchLine, TableSizeOption, MAX_TABLE_MEGABYTES, DefaultTableMegabytes,
               UciDefaultTableMegabytes, SearchOption, LogOption, JournalFileName, NoLogOption, BenchWord, HelpOption,
               VersionOption, JournalFileName, BookFileName, KeyFileName,
               installed.empty() ? "" : " (", installed.c_str(), installed.empty() ? "" : ")");
  for (int i = 0; i < optionCount(); ++i) {
    const OptionRow& row = optionRows()[i];
    // Its kind and range beside the name, its help below: every line fits a terminal's 80 columns.
    if (isAnnounced(row, ReachUci)) {
      std::fprintf(out, "  %-17s  %s\n  %-17s  %s\n", row.name, usageLine(row).c_str(), "", row.help.c_str());
    }
  }
}

int refuseUsage(const char* problem, const char* argument) {
  std::fprintf(stderr, "tarzo: %s %s\n", problem, argument);
  printUsage(stderr);
  return UsageStatus;
}

}  // namespace

// An empty directory gives the bare name, since a leading "/" would turn it into a path from the
// root.
std::string pathIn(const std::string& directory, const char* name) {
  return directory.empty() ? std::string(name) : directory + "/" + name;
}

// Answers an empty string when the executable's path cannot be read. The directory is only
// computed; whether it exists is left to the caller. With the program at /opt/x/bin/tarzo and a
// relative path of "../share/t", the result is /opt/x/share/t.
std::string installedDataDirectory() {
  char executable[ExecutablePathSize];
  // readlink writes no terminating zero, so one byte is kept back for it.
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length <= 0) return "";
  executable[length] = 0;
  std::string directory = executable;
  if (directory.rfind('/') == std::string::npos) return "";
  directory.erase(directory.rfind('/'));  // the program's own name
  const char* relative = TARZO_DATA_FROM_BIN;
  // Each leading "../" climbs one folder, so that the path reads plainly.
  constexpr const char* ParentStep = "../";
  constexpr std::size_t ParentStepLength = 3;
  // The climb stops at a folder directly under the root. From "/bin" the "../" stays in the
  // result, and "/bin/../share" still names the right place.
  while (std::strncmp(relative, ParentStep, ParentStepLength) == 0 && directory.rfind('/') != std::string::npos &&
         directory.rfind('/') > 0) {
    directory.erase(directory.rfind('/'));
    relative += ParentStepLength;
  }
  return directory + "/" + relative;
}

// A single book file in the working directory is enough to keep to that directory, even if the
// other is absent. The installed directory is taken only when both files can be read there. An
// empty answer means the working directory.
std::string bookDirectory() {
  if (holdsFile("", BookFileName) || holdsFile("", KeyFileName)) return "";
  const std::string installed = installedDataDirectory();
  // A book matches only the keys it was built with: both files come from the same place.
  if (!installed.empty() && holdsFile(installed, BookFileName) && holdsFile(installed, KeyFileName)) return installed;
  return "";
}

namespace {

bool refuse(const char* message, const char* argument, int& status) {
  status = refuseUsage(message, argument);
  return true;
}

// "bench [DEPTH]": the bench with the chosen search, its last line the nodes and the speed.
bool runBenchWord(int argc, char** argv, int i, int& status) {
  int depth = defaultBenchDepth();
  // A following word that starts with a dash is taken as an option, not a depth, so "bench
  // --search modern" runs at the default depth.
  if (i + 1 < argc && argv[i + 1][0] != '-') {
    char* end = nullptr;
    const long parsed = std::strtol(argv[i + 1], &end, 10);
    // The whole word must be a number: "12x" leaves end on the x and is refused, and a word
    // without digits leaves end at its start. A number too large for long comes back as the
    // largest long and fails the MAX_PLY test.
    if (end == argv[i + 1] || *end != 0 || parsed < 1 || parsed > MAX_PLY) return refuse("bad bench depth", argv[i + 1], status);
    depth = static_cast<int>(parsed);
  }
  // No callback is given, so only the totals are printed. runBench keeps the milliseconds at 1 or
  // more, which makes the division for the speed valid.
  const BenchTotals totals = runBench(depth, nullptr);
  std::printf("%lld nodes %lld nps\n", totals.nodes, benchNodesPerSecond(totals));
  status = 0;
  return true;
}

// The words of OpenBench's "genfens N seed S book FILE|None", given as one argument or as separate ones, from
// argument i on.
std::vector<std::string> genfensWords(int argc, char** argv, int i) {
  std::vector<std::string> words;
  if (std::strchr(argv[i], ' ') != nullptr) {
    std::istringstream in(argv[i]);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }
  for (int k = i; k < argc && words.size() < GenfensWordCount; ++k) words.push_back(argv[k]);
  return words;
}

bool startsWithWord(const char* argument, const char* word) {
  const std::size_t length = std::strlen(word);
  return std::strncmp(argument, word, length) == 0 && (argument[length] == 0 || argument[length] == ' ');
}

}  // namespace

const char* applySearchOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], SearchOption) != 0) continue;
    if (i + 1 >= argc) return "nothing";
    if (!chooseSearch(argv[i + 1])) return argv[i + 1];
    ++i;
  }
  return nullptr;
}

bool commandLineEndsRun(int argc, char** argv, int& status) {
  // The search is chosen first, wherever the option stands, so that a bench uses it.
  if (const char* refused = applySearchOption(argc, argv)) {
    return refuse("--search takes classic or modern, not", refused, status);
  }
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // The bench benches what UCI plays by default, unless the command line chose a search.
    if (std::strcmp(argument, BenchWord) == 0) {
      applyUciDefaults();
      applySearchOption(argc, argv);
      return runBenchWord(argc, argv, i, status);
    }
    // Starting positions for data generation on a testing network; the words after them ("quit") are done.
    if (startsWithWord(argument, GenfensWord)) {
      status = runGenfens(genfensWords(argc, argv, i), stdout, stderr) ? 0 : UsageStatus;
      return true;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, TableSizeOption) == 0 || std::strcmp(argument, SearchOption) == 0) {
      ++i;  // the size is checked once the banner is out; the search is chosen above
    } else if (std::strcmp(argument, LogOption) == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == 0) {
        status = refuseUsage("missing journal file after", argument);
        return true;
      }
      if (std::strlen(argv[++i]) >= JournalNameSize) {
        status = refuseUsage("journal file name too long:", argv[i]);
        return true;
      }
    } else if (std::strcmp(argument, NoLogOption) == 0) {
      // applied with the journal's file, below
    } else if (std::strcmp(argument, HelpOption) == 0) {
      printUsage(stdout);
      status = 0;
      return true;
    } else if (std::strcmp(argument, VersionOption) == 0) {
      std::printf("Tarzo %s\n", TarzoVersion);
      status = 0;
      return true;
    } else if (argument[0] == '-') {
      status = refuseUsage("unknown option", argument);
      return true;
    }
  }
  return false;
}

void applyJournalOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], TableSizeOption) == 0) {
      ++i;
    } else if (std::strcmp(argv[i], LogOption) == 0 && i + 1 < argc) {
      setJournalFile(argv[++i]);
    } else if (std::strcmp(argv[i], NoLogOption) == 0) {
      setJournalFile("");
    }
  }
}
