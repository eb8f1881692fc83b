// Journal: one appended line per event in Tarzo.log, file opened and closed per line.
#include "frontend/frontend.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Most messages fit here; longer ones are formatted again into a buffer of their own size.
constexpr int MessageBufferSize = 256;

// Appends text and a newline; a journal that cannot be opened loses the line silently.
void appendLine(TJournal& j, const char* text) {
  // A line written during static construction may come before the constructor has named the file.
  if (j.fileName[0] == 0) formFileName(j);
  std::FILE* file = std::fopen(j.fileName, "a");
  if (file == nullptr) return;
  std::fputs(text, file);
  std::fputc('\n', file);
  std::fclose(file);
}

}  // namespace

TJournal journal;

TJournal::TJournal() : fileName{} { formFileName(*this); }

// Every run and every game share the one file, so no sequence number is needed in the name.
void formFileName(TJournal& j) {
  std::snprintf(j.fileName, sizeof j.fileName, "%s", JournalFileName);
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
