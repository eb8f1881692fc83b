// Buffered standard input shared by the word reader, command arguments and the search's input poll.
#pragma once

#include <cstdint>

// True when a word is buffered or the channel has bytes (or has ended): the poll consumes nothing.
bool inputPending();
// Reads one whitespace-delimited word, cut to size - 1 characters (the rest of it is dropped); false at end of input.
bool readInputWord(char* word, int size);
// Reads a decimal integer like scanf("%d"); on a non-number returns false and leaves that word unread.
bool readInputInteger(std::int32_t& value);
// Discards up to maxChars characters of the current line, its newline included.
void discardInputLine(int maxChars);
// Reads the rest of the current line without its newline (which is consumed), cut to size - 1 characters
// (the rest of the line is dropped); false when the input ends before any character of it.
bool readInputLine(char* text, int size);
// True once standard input has ended and every buffered byte is consumed.
bool inputAtEnd();
// Forgets buffered input and the end-of-input mark; for tests that put a new stream on descriptor 0.
void resetInputBuffer();
