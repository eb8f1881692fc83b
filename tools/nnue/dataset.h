// The training data in memory: every record of the data files that passes the filters, split into training and validation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "record.h"

namespace nnue {

struct DataFilter {
  int maxScore = 3000;            // records whose |score| is above this are left out (decided positions, mates)
  double validationShare = 0.02;  // of the blocks of consecutive records, this share is held out
  std::size_t maxPositions = 0;   // stop reading after this many kept records; 0 reads everything
};

// Records are held out a block of consecutive records at a time, so that the neighbouring positions of one
// game rarely sit on both sides; a block's side depends only on its file's name and its place in the file,
// so it stays the same while the files grow.
constexpr std::size_t ValidationBlock = 256;

struct Dataset {
  std::vector<std::uint8_t> records;  // record::Size bytes each, as in the files
  std::vector<std::uint32_t> training;
  std::vector<std::uint32_t> validation;
  std::size_t read = 0;      // records read
  std::size_t bad = 0;       // records that hold no legal-looking position
  std::size_t filtered = 0;  // records left out by the score bound

  void position(std::uint32_t index, record::Position& out) const {
    record::unpack(records.data() + static_cast<std::size_t>(index) * record::Size, out);
  }
};

// False for a record that unpacks but cannot be a position: not one king a side, a pawn on the first or last rank.
bool plausiblePosition(const record::Position& position);

// Reads the files named, or every *.bin file of a directory named, in name order. A missing or unreadable
// input, or no usable record at all, fails with the reason; a partial record at a file's end and records that
// hold no position are reported on report and skipped.
bool loadDataset(const std::vector<std::string>& inputs, const DataFilter& filter, Dataset& data, std::ostream& report,
                 std::string& error);

}  // namespace nnue
