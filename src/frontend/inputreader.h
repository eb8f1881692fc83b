// Buffered standard input shared by the word reader, command arguments and the search's input poll.
#pragma once

#include <cstdint>

// Waits up to that long for input (or its end); true when some is there. Nothing is consumed.
bool inputArrivesWithin(int milliseconds);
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
// The next line, if all of it has arrived (read without waiting), copied without its newline and cut to
// size - 1 characters; it stays unread. False when no whole line is there yet.
bool peekArrivedLine(char* line, int size);
// Waits until a whole line has arrived (as peekArrivedLine sees one) or the input has ended; nothing is consumed.
void waitForWholeLine();
// True once standard input has ended and every buffered byte is consumed.
bool inputAtEnd();
// Forgets buffered input and the end-of-input mark; for tests that put a new stream on descriptor 0.
void resetInputBuffer();
