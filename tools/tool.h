// Subcommands of tarzo-tool, the developer's tool for testing and tuning the engine.
#pragma once

// Each subcommand gets the arguments after its name and returns the exit status (2 for bad arguments).
int perftCommand(int argc, char** argv);
int evalCommand(int argc, char** argv);
int seeCommand(int argc, char** argv);
int searchCommand(int argc, char** argv);
int benchCommand(int argc, char** argv);

// Prints a one-line error and the usage line to standard error; returns 2.
int usageError(const char* message);
