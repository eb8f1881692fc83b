// Constant rotation maps, diagonal geometry, key seeds and the mirror table, all derived at compile time from their rules.
#include "board/board.h"

#include <array>

namespace {

using SquareTable = std::array<std::int32_t, 64>;

constexpr int absolute(int v) { return v < 0 ? -v : v; }
constexpr int smaller(int a, int b) { return a < b ? a : b; }

// Files become bytes: file h is byte 0, and the bit within a byte is the row.
constexpr SquareTable makeR90Bits() {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = 8 * (7 - sq % 8) + sq / 8;
  return t;
}

// a8-h1 diagonals (constant file - row) laid end to end from file - row = 7 down to -7, squares in increasing number.
constexpr SquareTable makeA8H1Bits() {
  SquareTable t{};
  int bit = 0;
  for (int diff = 7; diff >= -7; --diff) {
    for (int sq = 0; sq < 64; ++sq) {
      if (sq % 8 - sq / 8 == diff) t[sq] = bit++;
    }
  }
  return t;
}

// a1-h8 diagonals (constant file + row) laid end to end from 0 to 14, squares in decreasing number.
constexpr SquareTable makeA1H8Bits() {
  SquareTable t{};
  int bit = 0;
  for (int sum = 0; sum <= 14; ++sum) {
    for (int sq = 63; sq >= 0; --sq) {
      if (sq % 8 + sq / 8 == sum) t[sq] = bit++;
    }
  }
  return t;
}

constexpr SquareTable invert(const SquareTable& forward) {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[forward[sq]] = sq;
  return t;
}

constexpr SquareTable makeA8H1Lengths() {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = 8 - absolute(sq / 8 - sq % 8);
  return t;
}
constexpr SquareTable makeA8H1Indexes() {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = smaller(sq / 8, sq % 8);
  return t;
}
constexpr SquareTable makeA1H8Lengths() {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) {
    const int sum = sq / 8 + sq % 8;
    t[sq] = sum <= 7 ? sum + 1 : 15 - sum;
  }
  return t;
}
constexpr SquareTable makeA1H8Indexes() {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = smaller(sq % 8, 7 - sq / 8);
  return t;
}
constexpr SquareTable difference(const SquareTable& a, const SquareTable& b) {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = a[sq] - b[sq];
  return t;
}
// Where the inner squares of a diagonal start in its rotated set: the bit after its first square. A
// diagonal of one or two squares has none, and any index reads the same table entry (shift 0).
constexpr SquareTable innerShifts(const SquareTable& bits, const SquareTable& indexes, const SquareTable& lengths) {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = lengths[sq] > 2 ? bits[sq] - indexes[sq] + 1 : 0;
  return t;
}
constexpr SquareTable makeMirror() {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = mirrorSquare(sq);
  return t;
}

constexpr SquareTable R90Bits = makeR90Bits();
constexpr SquareTable A8H1Bits = makeA8H1Bits();
constexpr SquareTable A1H8Bits = makeA1H8Bits();
constexpr SquareTable A8H1Lengths = makeA8H1Lengths();
constexpr SquareTable A8H1Indexes = makeA8H1Indexes();
constexpr SquareTable A1H8Lengths = makeA1H8Lengths();
constexpr SquareTable A1H8Indexes = makeA1H8Indexes();


}  // namespace

#define TARZO_SQUARE_TABLE(name, value) \
  const std::int32_t name[64] = {      \
      value[0],  value[1],  value[2],  value[3],  value[4],  value[5],  value[6],  value[7],  \
      value[8],  value[9],  value[10], value[11], value[12], value[13], value[14], value[15], \
      value[16], value[17], value[18], value[19], value[20], value[21], value[22], value[23], \
      value[24], value[25], value[26], value[27], value[28], value[29], value[30], value[31], \
      value[32], value[33], value[34], value[35], value[36], value[37], value[38], value[39], \
      value[40], value[41], value[42], value[43], value[44], value[45], value[46], value[47], \
      value[48], value[49], value[50], value[51], value[52], value[53], value[54], value[55], \
      value[56], value[57], value[58], value[59], value[60], value[61], value[62], value[63]}

TARZO_SQUARE_TABLE(rotR90Bit, R90Bits);
TARZO_SQUARE_TABLE(rotR90Square, invert(R90Bits));
TARZO_SQUARE_TABLE(rotA8H1Bit, A8H1Bits);
TARZO_SQUARE_TABLE(rotA8H1Square, invert(A8H1Bits));
TARZO_SQUARE_TABLE(rotA1H8Bit, A1H8Bits);
TARZO_SQUARE_TABLE(rotA1H8Square, invert(A1H8Bits));
TARZO_SQUARE_TABLE(diagA8H1Length, A8H1Lengths);
TARZO_SQUARE_TABLE(diagA8H1Index, A8H1Indexes);
TARZO_SQUARE_TABLE(diagA8H1Shift, difference(A8H1Bits, A8H1Indexes));
TARZO_SQUARE_TABLE(diagA1H8Length, A1H8Lengths);
TARZO_SQUARE_TABLE(diagA1H8Index, A1H8Indexes);
TARZO_SQUARE_TABLE(diagA1H8Shift, difference(A1H8Bits, A1H8Indexes));
TARZO_SQUARE_TABLE(diagA8H1InnerShift, innerShifts(A8H1Bits, A8H1Indexes, A8H1Lengths));
TARZO_SQUARE_TABLE(diagA1H8InnerShift, innerShifts(A1H8Bits, A1H8Indexes, A1H8Lengths));
TARZO_SQUARE_TABLE(MirrorSquare, makeMirror());

#undef TARZO_SQUARE_TABLE

const std::uint32_t RandomSeeds[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
    0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
    0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
    0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
    0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
    0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15};
