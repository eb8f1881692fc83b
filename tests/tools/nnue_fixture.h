// Positions for the trainer's tests: built from a list of men, or random ones scored by their material.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "modern/netfile.h"
#include "nnue/dataset.h"
#include "nnue/record.h"

namespace nnue_test {

struct Man {
  int colour;  // NetWhite or NetBlack
  int kind;    // 0 pawn ... 5 king
  int square;  // a1 = 0 ... h8 = 63
};

constexpr int Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5;

inline record::Position makePosition(std::vector<Man> men, bool blackToMove, int score = 0,
                                     std::uint8_t result = record::Drawn) {
  std::sort(men.begin(), men.end(), [](const Man& a, const Man& b) { return a.square < b.square; });
  record::Position p;
  for (std::size_t i = 0; i < men.size(); i++) {
    p.occupancy |= std::uint64_t{1} << men[i].square;
    p.men[i] = static_cast<std::uint8_t>(men[i].kind + (men[i].colour == NetBlack ? record::BlackBit : 0));
  }
  p.blackToMove = blackToMove ? 1 : 0;
  p.score = static_cast<std::int16_t>(score);
  p.result = result;
  return p;
}

// The men of a position, read back.
inline std::vector<Man> menOf(const record::Position& p) {
  std::vector<Man> men;
  int i = 0;
  for (std::uint64_t left = p.occupancy; left != 0; left &= left - 1, i++) {
    men.push_back({(p.men[i] & record::BlackBit) ? NetBlack : NetWhite, p.men[i] & 7, __builtin_ctzll(left)});
  }
  return men;
}

// The same position with the colours swapped and the board turned: the side to move sees the same thing.
inline record::Position colourFlipped(const record::Position& p) {
  std::vector<Man> men = menOf(p);
  for (Man& man : men) {
    man.colour ^= 1;
    man.square ^= 56;
  }
  const std::uint8_t result = static_cast<std::uint8_t>(record::WhiteWon - p.result);
  return makePosition(men, !p.blackToMove, -p.score, result);
}

// Two kings and up to twelve other men on random squares; the score is the material from White's view
// and the result follows it, so that a net has something simple to learn.
inline std::vector<record::Position> materialPositions(std::size_t count, std::uint32_t seed) {
  static const int Values[] = {100, 300, 300, 500, 900};
  std::mt19937 random(seed);
  std::vector<record::Position> positions;
  while (positions.size() < count) {
    std::vector<int> squares(64);
    for (int s = 0; s < 64; s++) squares[s] = s;
    for (int i = 0; i < 14; i++) std::swap(squares[i], squares[i + random() % (64 - i)]);
    std::vector<Man> men = {{NetWhite, King, squares[0]}, {NetBlack, King, squares[1]}};
    int material = 0;
    const int others = static_cast<int>(random() % 13);
    for (int i = 0; i < others; i++) {
      const int colour = static_cast<int>(random() % 2);
      const int square = squares[2 + i];
      int kind = static_cast<int>(random() % 5);
      if (kind == Pawn && (square < 8 || square >= 56)) kind = Knight;
      men.push_back({colour, kind, square});
      material += colour == NetWhite ? Values[kind] : -Values[kind];
    }
    const std::uint8_t result = material > 200 ? record::WhiteWon : material < -200 ? record::BlackWon : record::Drawn;
    positions.push_back(makePosition(men, random() % 2 == 1, material, result));
  }
  return positions;
}

inline void appendRecord(std::vector<std::uint8_t>& bytes, const record::Position& p) {
  std::uint8_t packed[record::Size];
  record::pack(p, packed);
  bytes.insert(bytes.end(), packed, packed + record::Size);
}

// A dataset in memory with every fifth position held out.
inline nnue::Dataset datasetOf(const std::vector<record::Position>& positions) {
  constexpr std::size_t HeldOutEvery = 5;
  nnue::Dataset data;
  for (std::size_t i = 0; i < positions.size(); i++) {
    appendRecord(data.records, positions[i]);
    (i % HeldOutEvery == 0 ? data.validation : data.training).push_back(static_cast<std::uint32_t>(i));
  }
  data.read = positions.size();
  return data;
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace nnue_test
