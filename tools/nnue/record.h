// The training data's 32-byte position record: a packed board, the search's score and the game's result.
#pragma once

#include <cstdint>
#include <cstring>

namespace record {

constexpr int Size = 32;
constexpr int MaxMen = 32;
constexpr std::uint8_t BlackBit = 8;  // in a man's nibble, above its kind 0..5
// The result byte, from White's view.
constexpr std::uint8_t BlackWon = 0;
constexpr std::uint8_t Drawn = 1;
constexpr std::uint8_t WhiteWon = 2;

// One position, unpacked: squares a1 = 0 ... h8 = 63, men as kind (0..5) + BlackBit.
struct Position {
  std::uint64_t occupancy = 0;
  std::uint8_t men[MaxMen] = {};  // the men of the occupied squares, ascending square order
  std::int16_t score = 0;         // centipawns, White's view
  std::uint8_t result = Drawn;
  std::uint8_t blackToMove = 0;
  std::uint16_t ply = 0;
  std::uint8_t halfmoveClock = 0;
};

inline void pack(const Position& p, std::uint8_t (&out)[Size]) {
  std::memset(out, 0, Size);
  for (int i = 0; i < 8; i++) out[i] = static_cast<std::uint8_t>(p.occupancy >> (8 * i));
  const int count = __builtin_popcountll(p.occupancy);
  for (int i = 0; i < count && i < MaxMen; i++) out[8 + i / 2] |= static_cast<std::uint8_t>((p.men[i] & 0xF) << (4 * (i % 2)));
  const auto score = static_cast<std::uint16_t>(p.score);
  out[24] = static_cast<std::uint8_t>(score);
  out[25] = static_cast<std::uint8_t>(score >> 8);
  out[26] = p.result;
  out[27] = p.blackToMove;
  out[28] = static_cast<std::uint8_t>(p.ply);
  out[29] = static_cast<std::uint8_t>(p.ply >> 8);
  out[30] = p.halfmoveClock;
}

// The men of a board in the engine's numbering (a8 = 0, codes +kind for White and -kind for Black, kinds 1..6)
// as the record holds them; the other fields are left as they are.
inline void placeMen(const std::int8_t (&board)[64], Position& p) {
  p.occupancy = 0;
  int count = 0;
  for (int a1 = 0; a1 < 64; a1++) {
    const int man = board[a1 ^ 56];
    if (man == 0) continue;
    p.occupancy |= 1ULL << a1;
    const int kind = (man > 0 ? man : -man) - 1;
    p.men[count++] = static_cast<std::uint8_t>(kind + (man < 0 ? BlackBit : 0));
  }
}

// False for a record no generator writes (too many men, a result or side out of range).
inline bool unpack(const std::uint8_t* in, Position& p) {
  p.occupancy = 0;
  for (int i = 0; i < 8; i++) p.occupancy |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  const int count = __builtin_popcountll(p.occupancy);
  if (count > MaxMen || in[26] > WhiteWon || in[27] > 1) return false;
  for (int i = 0; i < MaxMen; i++) {
    p.men[i] = i < count ? static_cast<std::uint8_t>((in[8 + i / 2] >> (4 * (i % 2))) & 0xF) : 0;
    if (i < count && (p.men[i] & 7) > 5) return false;
  }
  p.score = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[24] | in[25] << 8));
  p.result = in[26];
  p.blackToMove = in[27];
  p.ply = static_cast<std::uint16_t>(in[28] | in[29] << 8);
  p.halfmoveClock = in[30];
  return true;
}

}  // namespace record
