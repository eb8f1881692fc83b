// Buffered standard input: the word reader, command arguments and the check for pending input.
#include "frontend/inputreader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr int InputBufferSize = 4096;

// Everything read from standard input passes through this buffer, so the poll can see a word
// that the word reader has already fetched but not handed out yet.
struct InputBuffer {
  char bytes[InputBufferSize];
  int start = 0;       // first unconsumed byte
  int end = 0;         // one past the last byte read
  bool ended = false;  // standard input has ended (or broken)
};
InputBuffer buffer;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads more bytes after the ones held; false when none could be had (end of input or error).
bool fillBuffer() {
  if (buffer.ended) return false;
  if (buffer.start == buffer.end) {
    buffer.start = 0;
    buffer.end = 0;
  } else if (buffer.end == InputBufferSize) {
    std::memmove(buffer.bytes, buffer.bytes + buffer.start, static_cast<std::size_t>(buffer.end - buffer.start));
    buffer.end -= buffer.start;
    buffer.start = 0;
  }
  if (buffer.end == InputBufferSize) return false;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer.bytes + buffer.end, static_cast<std::size_t>(InputBufferSize - buffer.end));
    if (n > 0) {
      buffer.end += static_cast<int>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // A read error is treated like the end of input: nothing more will come.
    buffer.ended = true;
    return false;
  }
}

// Makes at least count bytes available unless the input ends first; count must be small.
bool ensureBuffered(int count) {
  while (buffer.end - buffer.start < count) {
    if (!fillBuffer()) return false;
  }
  return true;
}

// The byte at offset from the read position, or -1 at end of input.
int peekByte(int offset) {
  if (!ensureBuffered(offset + 1)) return -1;
  return static_cast<unsigned char>(buffer.bytes[buffer.start + offset]);
}

void skipBlanks() {
  int c;
  while ((c = peekByte(0)) >= 0 && isBlank(static_cast<char>(c))) ++buffer.start;
}

bool bufferHoldsWord() {
  for (int i = buffer.start; i < buffer.end; ++i) {
    if (!isBlank(buffer.bytes[i])) return true;
  }
  return false;
}

// Reads what has arrived on the channel without waiting for more; false when nothing could be added.
bool fillArrived() {
  if (buffer.ended) return false;
  pollfd request{STDIN_FILENO, POLLIN, 0};
  if (poll(&request, 1, 0) <= 0 || (request.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
  return fillBuffer();
}

// Index of the first newline at or after the read position, or -1.
int bufferedNewline() {
  for (int i = buffer.start; i < buffer.end; ++i) {
    if (buffer.bytes[i] == '\n') return i;
  }
  return -1;
}

// A newline is buffered, or the buffer is full without one: peekArrivedLine hands that out as a line too.
bool wholeLineBuffered() { return bufferedNewline() >= 0 || buffer.end - buffer.start == InputBufferSize; }

}  // namespace

bool peekArrivedLine(char* line, int size) {
  int end = bufferedNewline();
  while (end < 0 && fillArrived()) end = bufferedNewline();
  if (end < 0) {
    // A last line without its newline, or one longer than the buffer, is handed out as it is.
    const bool whole = buffer.ended || buffer.end - buffer.start == InputBufferSize;
    if (!whole || buffer.start == buffer.end) return false;
    end = buffer.end;
  }
  int length = 0;
  for (int i = buffer.start; i < end && length < size - 1; ++i) line[length++] = buffer.bytes[i];
  if (length > 0 && line[length - 1] == '\r') --length;
  line[length] = 0;
  return true;
}

void waitForWholeLine() {
  while (!wholeLineBuffered()) {
    if (!fillBuffer()) return;
  }
}

bool inputArrivesWithin(int milliseconds) {
  if (buffer.start < buffer.end || buffer.ended) return true;
  pollfd request{STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&request, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  return ready != 0;
}

bool inputPending() {
  if (bufferHoldsWord()) return true;
  // An ended or broken input stops the search, which then finds nothing more to wait for.
  if (buffer.ended) return true;
  pollfd request{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&request, 1, 0);
  if (ready < 0) return errno != EINTR;
  return ready > 0 && (request.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool readInputWord(char* word, int size) {
  skipBlanks();
  int c = peekByte(0);
  if (c < 0) {
    if (size > 0) word[0] = 0;
    return false;
  }
  int length = 0;
  while (c >= 0 && !isBlank(static_cast<char>(c))) {
    // Characters beyond the buffer are dropped with the rest of the word.
    if (length < size - 1) word[length++] = static_cast<char>(c);
    ++buffer.start;
    c = peekByte(0);
  }
  word[length] = 0;
  return true;
}

bool readInputInteger(std::int32_t& value) {
  skipBlanks();
  int c = peekByte(0);
  int signLength = 0;
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    signLength = 1;
  }
  c = peekByte(signLength);
  if (c < 0 || !isDigit(static_cast<char>(c))) return false;
  buffer.start += signLength;
  // Saturate instead of overflowing on absurdly long numbers.
  long long magnitude = 0;
  while ((c = peekByte(0)) >= 0 && isDigit(static_cast<char>(c))) {
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (c - '0');
    ++buffer.start;
  }
  if (negative) {
    value = magnitude > -static_cast<long long>(INT_MIN) ? INT_MIN : static_cast<std::int32_t>(-magnitude);
  } else {
    value = magnitude > INT_MAX ? INT_MAX : static_cast<std::int32_t>(magnitude);
  }
  return true;
}

void discardInputLine(int maxChars) {
  for (int i = 0; i < maxChars; ++i) {
    const int c = peekByte(0);
    if (c < 0) return;
    ++buffer.start;
    if (c == '\n') return;
  }
}

bool readInputLine(char* text, int size) {
  int length = 0;
  int c;
  while ((c = peekByte(0)) >= 0) {
    ++buffer.start;
    if (c == '\n') break;
    // Characters beyond the buffer are dropped with the rest of the line.
    if (length < size - 1) text[length++] = static_cast<char>(c);
  }
  if (size > 0) text[length] = 0;
  return length > 0 || c == '\n';
}

bool inputAtEnd() { return buffer.ended && buffer.start == buffer.end; }

void resetInputBuffer() {
  buffer.start = 0;
  buffer.end = 0;
  buffer.ended = false;
}
