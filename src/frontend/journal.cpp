// Journal: one appended line per event in Tarzo.log (or the file the user names, or none), opened and closed per line.
#include "frontend/frontend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "notation/positionfile.h"

namespace {

// Most messages fit here; longer ones are formatted again into a buffer of their own size.
constexpr int MessageBufferSize = 256;
constexpr mode_t JournalFileMode = 0644;

// The journal file of this process; empty for none. A function's own variable, so that it is there
// for a line written during static construction.
std::string& journalPath() {
  static std::string path = JournalFileName;
  return path;
}

// Appends text and a newline in one write, so that the lines of several engines sharing the file never
// interleave; a journal that cannot be opened or written loses the line silently.
void appendLine(TJournal& j, const char* text) {
  // A line written during static construction may come before the constructor has named the file.
  if (j.fileName[0] == 0) formFileName(j);
  if (j.fileName[0] == 0) return;
  const int file = open(j.fileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, JournalFileMode);
  if (file < 0) return;
  std::string line = text;
  line += '\n';
  ssize_t written;
  do {
    written = write(file, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  close(file);
}

}  // namespace

TJournal journal;

TJournal::TJournal() : fileName{} { formFileName(*this); }

// Every run and every game share the one file, so no sequence number is needed in the name.
void formFileName(TJournal& j) {
  std::snprintf(j.fileName, sizeof j.fileName, "%s", journalPath().c_str());
}

bool setJournalFile(const char* path) {
  if (std::strlen(path) >= sizeof journal.fileName) return false;
  journalPath() = path;
  formFileName(journal);
  return true;
}

void journalPrintf(TJournal& j, const char* format, ...) {
  char message[MessageBufferSize];
  std::va_list args;
  va_start(args, format);
  std::va_list retry;
  va_copy(retry, args);
  const int length = std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (length < 0) {
    va_end(retry);
    return;
  }
  if (length < MessageBufferSize) {
    va_end(retry);
    appendLine(j, message);
    return;
  }
  // Never cut a message: an input word alone may take 255 characters of it.
  std::vector<char> longMessage(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(longMessage.data(), longMessage.size(), format, retry);
  va_end(retry);
  appendLine(j, longMessage.data());
}

void journalText(TJournal& j, const char* text) { appendLine(j, text); }

// The lower layers' journal lines: the book's, the move-text parser's and the position-file loader's.
void reportBookLine(const char* line) { journalText(journal, line); }

void reportPositionFileLine(const char* line) { journalText(journal, line); }

void reportMoveTextFault(MoveTextFault fault, const char* text) {
  switch (fault) {
    case MoveTextFault::Unrecognizable:
      journalPrintf(journal, "Illegal move (unrecognizable): %s\n", text);
      break;
    case MoveTextFault::NoSuchMove:
      journalPrintf(journal, "Illegal move: %s\n", text);
      break;
    case MoveTextFault::Ambiguous:
      journalPrintf(journal, "Illegal move (ambiguous): %s\n", text);
      break;
  }
}
