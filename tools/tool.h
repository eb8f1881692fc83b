// Subcommands of tarzo-tool, the developer's tool for testing and tuning the engine.
#pragma once

#include <cstdint>

// Each subcommand gets the arguments after its name and returns the exit status (2 for bad arguments).
int perftCommand(int argc, char** argv);
int evalCommand(int argc, char** argv);
int seeCommand(int argc, char** argv);
int searchCommand(int argc, char** argv);
int benchCommand(int argc, char** argv);
int epdCommand(int argc, char** argv);
int selfplayCommand(int argc, char** argv);
int datagenCommand(int argc, char** argv);
int tbverifyCommand(int argc, char** argv);
int spsaCommand(int argc, char** argv);

// Loads a FEN, or the initial position for "startpos", into the global position; on failure reports through usageError.
bool loadPositionArgument(const char* text, std::uint8_t& side);
// A whole number from low to high with nothing after it.
bool parseWholeNumber(const char* text, int low, int high, int& value);

// Prints a one-line error and the usage line to standard error; returns 2.
int usageError(const char* message);

