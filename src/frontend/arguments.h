// Argument readers of the xboard and console commands: the rest of a command's line, its words, numbers and times.
#pragma once

#include <cstdint>

// Commands read their arguments from the rest of their own line, so that a missing one never takes
// the next line's words. Longest argument line kept: a FEN with its six fields fits easily.
constexpr int ArgumentLineSize = 256;
// The rest of the current line into line (ArgumentLineSize bytes), blanks and a carriage return trimmed
// at both ends; answers where the trimmed text starts.
const char* readArgumentLine(char* line);
// The next blank-separated word of an argument line, cut to size - 1 characters; false when none is left.
bool nextArgumentWord(const char*& rest, char* word, int size);
// Reads a file-name argument into a buffer of size bytes; false when the input ends first, or, with the
// reason on standard error and in the journal, when the name fills the buffer: a cut name would name
// another file.
bool readFileNameArgument(char* name, int size);

bool isDigitChar(char c);
// Value of the leading decimal digits of a word; no digit gives 0, and a huge value saturates.
std::int64_t leadingDigitsValue(const char* word);
// Seconds with up to two decimals, as centiseconds; false when the text does not start with a digit.
bool readSeconds(const char* text, std::int32_t& centiseconds);
// A base time in minutes, or with seconds read minutes and seconds as "m:ss", as centiseconds.
std::int32_t readBaseTime(const char* text, bool readsSeconds);

// The protocol's error reply: "Error (kind): command argument".
void replyError(char* reply, const char* kind, const char* command, const char* argument);
