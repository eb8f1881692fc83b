// Argument readers of the xboard and console commands: the rest of a command's line, its words, numbers and times.
#include "frontend/arguments.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "frontend/frontend.h"
#include "frontend/inputreader.h"

namespace {

// Parses command text into buffers the caller owns. readArgumentLine takes the line from the input
// once, and nextArgumentWord then moves a pointer through it word by word. Both time readers build
// on leadingDigitsValue and hold their results within 32 bits. readFileNameArgument reads from the
// input itself, not from a line already taken.
constexpr std::int32_t CentisecondsPerMinute = 60 * CentisecondsPerSecond;
// A time is stored in centiseconds in 32 bits; longer times are cut to this many seconds.
constexpr std::int64_t MaxMoveSeconds = 20000000;

}  // namespace

std::int64_t leadingDigitsValue(const char* word) {
  std::int64_t value = 0;
  for (const char* c = word; *c >= '0' && *c <= '9'; ++c) {
    value = value * 10 + (*c - '0');
    // Checked after each digit, so value is still within 32 bits before the next multiplication
    // and the 64-bit sum cannot overflow, however long the word.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  }
  return value;
}

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

bool readSeconds(const char* text, std::int32_t& centiseconds) {
  if (!isDigitChar(text[0])) return false;
  std::int64_t seconds = leadingDigitsValue(text);
  // Cut before scaling: 20,000,000 s gives 2,000,000,000 cs, which leaves room for the 99 cs a
  // fraction can add.
  if (seconds > MaxMoveSeconds) seconds = MaxMoveSeconds;
  std::int64_t value = seconds * CentisecondsPerSecond;
  const char* rest = text;
  while (isDigitChar(*rest)) ++rest;
  if (*rest == '.') {
    // The first decimal counts tenths: "1.5" gives 150 and "1.05" gives 105. Further digits are
    // dropped, so "2.349" gives 234.
    if (isDigitChar(rest[1])) value += 10 * (rest[1] - '0');
    if (isDigitChar(rest[1]) && isDigitChar(rest[2])) value += rest[2] - '0';
  }
  centiseconds = static_cast<std::int32_t>(value);
  return true;
}

std::int32_t readBaseTime(const char* text, bool readsSeconds) {
  std::int64_t clock = leadingDigitsValue(text) * CentisecondsPerMinute;
  const char* colon = readsSeconds ? std::strchr(text, ':') : nullptr;
  // "2:30" gives 12000 + 3000 = 15000; without readsSeconds the part from the colon on is ignored.
  if (colon != nullptr) clock += leadingDigitsValue(colon + 1) * CentisecondsPerSecond;
  return static_cast<std::int32_t>(
      clock > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max() : clock);
}

const char* readArgumentLine(char* line) {
  readInputLine(line, ArgumentLineSize);
  std::size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t' || line[length - 1] == '\r')) {
    line[--length] = 0;
  }
  const char* start = line;
  while (*start == ' ' || *start == '\t') ++start;
  return start;
}

bool nextArgumentWord(const char*& rest, char* word, int size) {
  while (*rest == ' ' || *rest == '\t') ++rest;
  int length = 0;
  for (; *rest != 0 && *rest != ' ' && *rest != '\t'; ++rest) {
    // Characters that do not fit are still passed over, so the tail of a long word is not taken
    // for the next one.
    if (length < size - 1) word[length++] = *rest;
  }
  word[length] = 0;
  return length > 0;
}

bool readFileNameArgument(char* name, int size) {
  if (!readInputWord(name, size)) return false;
  // A name of exactly size - 1 characters could be whole or cut, so it is refused too; hence the
  // size - 2 in the messages.
  if (static_cast<int>(std::strlen(name)) < size - 1) return true;
  std::fprintf(stderr, "File name too long (at most %d characters): %s...\n", size - 2, name);
  journalPrintf(journal, "File name too long (at most %d characters): %s...", size - 2, name);
  return false;
}

void replyError(char* reply, const char* kind, const char* command, const char* argument) {
  std::snprintf(reply, REPLY_SIZE, "Error (%s): %s %s", kind, command, argument);
}
