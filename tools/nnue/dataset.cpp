// Loading the data files: directories expanded, every record checked and filtered, blocks held out for validation.
#include "dataset.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "modern/netfile.h"
#include "network.h"

namespace nnue {

namespace {

namespace fs = std::filesystem;

// Turns the named inputs into one flat store of 32-byte records plus two lists of indices into it.
// loadDataset expands the inputs to files, reserves memory from their sizes and hands each file to
// loadFile. That streams chunks, unpacks and checks every record, applies the score bound and the
// position limit, and appends what is left. heldOut then picks the index list. The indices count
// records, not bytes, in the order the files are read, so file order matters to whatever shuffles
// them later.
constexpr int PawnKind = 0;
constexpr int KingKind = 5;
constexpr std::uint64_t OuterRanks = 0xFF000000000000FFull;  // ranks 1 and 8, a1 = bit 0
// A multiple of the record size: 4194304 bytes are 131072 whole records.
constexpr std::size_t ReadChunk = std::size_t{1} << 22;      // bytes read at a time
// The share is compared in millionths: 0.02 becomes 20000, and a share below one millionth becomes
// 0.
constexpr std::uint32_t ShareResolution = 1000000;

bool expandInputs(const std::vector<std::string>& inputs, std::vector<fs::path>& files, std::string& error) {
  for (const std::string& input : inputs) {
    std::error_code failure;
    if (fs::is_directory(input, failure)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(input, failure)) {
        if (entry.is_regular_file() && entry.path().extension() == ".bin") found.push_back(entry.path());
      }
      if (failure) {
        error = "cannot read the directory " + input + ": " + failure.message();
        return false;
      }
      if (found.empty()) {
        error = "no .bin data files in " + input;
        return false;
      }
      // Directory iteration has no specified order; sorting makes the record indices the same on
      // each load of the same files.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(input, failure)) {
      files.emplace_back(input);
    } else {
      error = "no such data file or directory: " + input;
      return false;
    }
  }
  return true;
}

// Mixes the file's name hash (upper half) with the block number, so no random state is carried
// from one block to the next. Record 600 lies in block 600 / 256 = 2 and shares its side with
// records 512 to 767.
bool heldOut(std::uint32_t nameHash, std::size_t block, double share) {
  std::uint64_t key = (static_cast<std::uint64_t>(nameHash) << 32) ^ block;
  const std::uint64_t hash = splitMix(key);
  return hash % ShareResolution < static_cast<std::uint64_t>(share * ShareResolution);
}

struct FileCounts {
  // firstBad is a zero-based record number and means something only when bad is not 0.
  std::size_t read = 0, bad = 0, filtered = 0, firstBad = 0;
};

// Appends the file's usable records; false when it cannot be read.
bool loadFile(const fs::path& path, const DataFilter& filter, Dataset& data, FileCounts& counts, std::size_t& tail) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string name = path.filename().string();
  const std::uint32_t nameHash = networkChecksum(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  std::vector<std::uint8_t> chunk(ReadChunk);
  std::size_t carry = 0;
  record::Position position;
  // The last, short read sets the stream's fail state, but the bytes it delivered are still
  // handled before the loop ends.
  while (in) {
    in.read(reinterpret_cast<char*>(chunk.data() + carry), static_cast<std::streamsize>(chunk.size() - carry));
    const std::size_t have = carry + static_cast<std::size_t>(in.gcount());
    const std::size_t whole = have / record::Size * record::Size;
    for (std::size_t at = 0; at < whole; at += record::Size) {
      // Bad and filtered records take a number too, so a record's block depends on its place in
      // the file and not on the filters.
      const std::size_t index = counts.read++;
      if (!record::unpack(chunk.data() + at, position) || !plausiblePosition(position)) {
        if (counts.bad++ == 0) counts.firstBad = index;
        continue;
      }
      if (std::abs(position.score) > filter.maxScore) {
        counts.filtered++;
        continue;
      }
      // The limit counts both lists over all files; records beyond it are still read, checked and
      // counted.
      if (filter.maxPositions != 0 && data.training.size() + data.validation.size() >= filter.maxPositions) continue;
      const auto kept = static_cast<std::uint32_t>(data.records.size() / record::Size);
      data.records.insert(data.records.end(), chunk.data() + at, chunk.data() + at + record::Size);
      (heldOut(nameHash, index / ValidationBlock, filter.validationShare) ? data.validation : data.training)
          .push_back(kept);
    }
    carry = have - whole;
    // Moves a record cut by the chunk's end to the front, where the next read completes it: 100
    // bytes give 96 whole and 4 carried.
    std::copy(chunk.data() + whole, chunk.data() + have, chunk.data());
  }
  tail = carry;
  // Reaching the end of the file is the normal way out; only a read error counts as failure.
  return !in.bad();
}

}  // namespace

// Walks the occupied squares from the lowest bit up, in step with men, so it needs a position that
// unpack has accepted.
bool plausiblePosition(const record::Position& position) {
  int kings[2] = {0, 0};
  int count = 0;
  for (std::uint64_t left = position.occupancy; left != 0; left &= left - 1, count++) {
    const int square = __builtin_ctzll(left);
    const std::uint8_t man = position.men[count];
    const int kind = man & 7;
    if (kind == KingKind) kings[(man & record::BlackBit) ? 1 : 0]++;
    if (kind == PawnKind && ((OuterRanks >> square) & 1)) return false;
  }
  return kings[0] == 1 && kings[1] == 1;
}

bool loadDataset(const std::vector<std::string>& inputs, const DataFilter& filter, Dataset& data, std::ostream& report,
                 std::string& error) {
  std::vector<fs::path> files;
  if (inputs.empty()) {
    error = "no data named";
    return false;
  }
  if (!expandInputs(inputs, files, error)) return false;
  std::uintmax_t bytes = 0;
  for (const fs::path& path : files) {
    std::error_code ignored;
    const std::uintmax_t size = fs::file_size(path, ignored);
    // The sizes only serve the reservation below; a file whose size cannot be had is still opened
    // later.
    if (!ignored) bytes += size;
  }
  const std::size_t expected = static_cast<std::size_t>(bytes / record::Size) * record::Size;
  data.records.reserve(filter.maxPositions != 0 ? std::min(expected, filter.maxPositions * record::Size) : expected);
  for (const fs::path& path : files) {
    FileCounts counts;
    std::size_t tail = 0;
    if (!loadFile(path, filter, data, counts, tail)) {
      error = "cannot read " + path.string();
      return false;
    }
    if (tail != 0) report << path.string() << ": the last " << tail << " bytes are no whole record and are ignored\n";
    if (counts.bad != 0) {
      report << path.string() << ": " << counts.bad << " of " << counts.read
             << " records hold no position and are skipped (the first is record " << counts.firstBad << ")\n";
    }
    data.read += counts.read;
    data.bad += counts.bad;
    data.filtered += counts.filtered;
  }
  // Only an empty training list is an error; the validation list may be empty.
  if (data.training.empty()) {
    error = "no usable training positions in the data (" + std::to_string(data.read) + " records read)";
    return false;
  }
  return true;
}

}  // namespace nnue
