// Program start-up, the read-process-answer loop and the signal handler.
#include "frontend/frontend.h"

int runEngine(int, char**) { return 0; }
void handleInterrupt(int) {}
bool readWord(char*) { return false; }
