// Command line of the engine: --help, --version, refusal of unknown options, and where the book files are read.
#include "frontend/frontend.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "search/search.h"

namespace {

constexpr const char* HelpOption = "--help";
constexpr const char* VersionOption = "--version";
constexpr const char* LogOption = "--log";
constexpr const char* NoLogOption = "--no-log";
constexpr int UsageStatus = 2;  // the conventional status of a command-line error
constexpr int ExecutablePathSize = 4096;

bool holdsFile(const std::string& directory, const char* name) {
  return access(pathIn(directory, name).c_str(), R_OK) == 0;
}

void printUsage(std::FILE* out) {
  const std::string installed = installedDataDirectory();
  std::fprintf(out,
               "Usage: tarzo [%s MEGABYTES] [%s FILE | %s]\n"
               "       tarzo %s | %s\n"
               "\n"
               "Tarzo is a chess engine. Started at a terminal it plays at its prompt: type your\n"
               "moves (e2e4, Nf3, O-O) and \"help\" for its commands. A chess interface drives it\n"
               "over standard input and output through the xboard/WinBoard protocol, versions 1\n"
               "and 2 (xboard -fcp tarzo -fd DIRECTORY), or through UCI when its first word is\n"
               "\"uci\" (options Hash, Clear Hash, OwnBook, BookFile, BookVariety, %s).\n"
               "\n"
               "Options:\n"
               "  %s MEGABYTES  transposition table size, 1 to %d (default %d; %d under UCI)\n"
               "  %s FILE    write the journal to FILE instead of %s\n"
               "  %s      keep no journal\n"
               "  %s        show this text and leave\n"
               "  %s     show the version and leave\n"
               "\n"
               "Files in the working directory:\n"
               "  %-12s  the journal of every run, appended to\n"
               "  %-12s  the opening book, read at start-up\n"
               "  %-12s  the hash keys the book was built with, read at start-up\n"
               "When the working directory holds neither book file, both are read from the\n"
               "installed data directory%s%s%s.\n",
               TableSizeOption, LogOption, NoLogOption, HelpOption, VersionOption, JournalOptionName,
               TableSizeOption, MAX_TABLE_MEGABYTES, DefaultTableMegabytes, UciDefaultTableMegabytes, LogOption,
               JournalFileName, NoLogOption, HelpOption, VersionOption, JournalFileName, BookFileName, KeyFileName,
               installed.empty() ? "" : " (", installed.c_str(), installed.empty() ? "" : ")");
}

int refuseUsage(const char* problem, const char* argument) {
  std::fprintf(stderr, "tarzo: %s %s\n", problem, argument);
  printUsage(stderr);
  return UsageStatus;
}

}  // namespace

std::string pathIn(const std::string& directory, const char* name) {
  return directory.empty() ? std::string(name) : directory + "/" + name;
}

std::string installedDataDirectory() {
  char executable[ExecutablePathSize];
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
  while (std::strncmp(relative, ParentStep, ParentStepLength) == 0 && directory.rfind('/') != std::string::npos &&
         directory.rfind('/') > 0) {
    directory.erase(directory.rfind('/'));
    relative += ParentStepLength;
  }
  return directory + "/" + relative;
}

std::string bookDirectory() {
  if (holdsFile("", BookFileName) || holdsFile("", KeyFileName)) return "";
  const std::string installed = installedDataDirectory();
  // A book matches only the keys it was built with: both files come from the same place.
  if (!installed.empty() && holdsFile(installed, BookFileName) && holdsFile(installed, KeyFileName)) return installed;
  return "";
}

bool commandLineEndsRun(int argc, char** argv, int& status) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, TableSizeOption) == 0) {
      ++i;  // the size, checked once the banner is out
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
