// Position files: a board field and a side letter on a file's first line, as the front end's loadpos reads them.
#include "notation/positionfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A position file holds its board field and side letter on its first line; a longer line is read this far.
constexpr int PositionLineSize = 256;

// A pipe or a device may never end or answer, and a pipe without a writer blocks a plain open for good.
constexpr const char* NotRegularFault = " is not a regular file";

// Opens a regular file for reading without waiting on a pipe or a device; null otherwise, with
// NotRegularFault in why when the file is there but no regular file.
std::FILE* openRegularFile(const char* fileName, const char*& why) {
  const int descriptor = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  // Non-blocking changes nothing for a regular file; fdopen takes the descriptor over.
  std::FILE* file = regular ? fdopen(descriptor, "rb") : nullptr;
  if (file == nullptr) close(descriptor);
  if (!regular) why = NotRegularFault;
  return file;
}

// The first line of a file without its end, cut to PositionLineSize - 1 characters (length counts them,
// NUL bytes too); false when the file cannot be opened or read, with why when there is more to say.
bool readFirstLine(const char* fileName, char* line, int& length, const char*& why) {
  std::FILE* file = openRegularFile(fileName, why);
  if (file == nullptr) return false;
  length = 0;
  for (int c = 0; length < PositionLineSize - 1 && (c = std::getc(file)) != EOF && c != '\n';) {
    line[length++] = static_cast<char>(c);
  }
  const bool readable = std::ferror(file) == 0;
  std::fclose(file);
  return readable;
}

}  // namespace

int loadPosition(Position& pos, const char* fileName) {
  char line[PositionLineSize];
  int length = 0;
  const char* fault = "";
  if (!readFirstLine(fileName, line, length, fault)) {
    reportPositionFileLine((std::string("Position file cannot be read: ") + fileName + fault).c_str());
    return PositionNotLoaded;
  }
  static Position previous;  // over a megabyte: never on the stack
  previous = pos;
  clearPosition(pos);
  int square = 0;
  bool ok = true;
  int at = 0;
  for (; ok && at < length && line[at] != ' '; ++at) {
    const char c = line[at];
    if (c >= '0' && c <= '9') {
      square += c - '0';
      ok = square <= 64;  // a run past h1 names no square
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      const char* kinds = "PNBRQK";
      const char* kind = std::strchr(kinds, c >= 'a' ? c - 'a' + 'A' : c);
      ok = kind != nullptr && square < 64;
      if (ok) {
        const int code = static_cast<int>(kind - kinds) + 1;
        pos.board[square++] = static_cast<std::int8_t>(c >= 'a' ? -code : code);
      }
    } else if (c == '/') {
      square = (square + 7) / 8 * 8;
    }
  }
  // The side letter follows the one blank that ends the board field.
  const char sideLetter = ok && at + 1 < length ? line[at + 1] : 0;
  ok = ok && (sideLetter == 'w' || sideLetter == 'b');
  const std::uint8_t side = sideLetter == 'w' ? White : Black;
  if (ok) {
    setupPosition(pos);
    const char* why = nullptr;
    ok = placementIsPlayable(pos.board, side, &why);
    if (!ok) reportPositionFileLine((std::string("Position refusee: ") + (why != nullptr ? why : "(null)")).c_str());
  }
  if (!ok) {
    pos = previous;
    return PositionNotLoaded;
  }
  return side;
}
