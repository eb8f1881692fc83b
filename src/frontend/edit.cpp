// Board editor: the edit words that place and remove men while edit mode is on.
#include "frontend/frontend.h"

void editBoard(Position&, const char*, char* reply) { reply[0] = 0; }
