// Constant rotation maps and diagonal geometry used by the rotated occupancy sets and sliding attacks.
#include "board/board.h"

const std::int32_t rotR90Bit[64] = {};
const std::int32_t rotR90Square[64] = {};
const std::int32_t rotA8H1Bit[64] = {};
const std::int32_t rotA8H1Square[64] = {};
const std::int32_t rotA1H8Bit[64] = {};
const std::int32_t rotA1H8Square[64] = {};
const std::int32_t diagA8H1Length[64] = {};
const std::int32_t diagA8H1Index[64] = {};
const std::int32_t diagA8H1Shift[64] = {};
const std::int32_t diagA1H8Length[64] = {};
const std::int32_t diagA1H8Index[64] = {};
const std::int32_t diagA1H8Shift[64] = {};
const std::uint32_t RandomSeeds[55] = {};
const std::int32_t MirrorSquare[64] = {};
