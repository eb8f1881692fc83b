// Position files: the first line of a file holds a board field and a side letter ("rnbqkbnr/... w").
#pragma once

#include <cstdint>

#include "board/board.h"

// What loadPosition answers when the file cannot be read or holds no playable position.
constexpr int PositionNotLoaded = -1;
// Sets pos up from the file and answers the side to move it names (White or Black); PositionNotLoaded,
// pos unchanged, when it cannot. The caller keeps the side to move.
int loadPosition(Position& pos, const char* fileName);
// The front end implements it: one line in the journal (a file that cannot be read, a refused position).
void reportPositionFileLine(const char* line);
