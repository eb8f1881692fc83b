// The network file's reader and writer: a fixed header, the four weight blocks, a checksum of all before it.
#include "modern/netfile.h"

#include <cstring>
#include <fstream>

namespace {

// Start value and multiplier of 32-bit FNV-1a. Changing either would make every network file
// already written fail its checksum.
constexpr std::uint32_t FnvOffsetBasis = 2166136261u;
constexpr std::uint32_t FnvPrime = 16777619u;
constexpr std::size_t HeaderWords = 8;  // version, inputs, hidden, outputs, activation, QA, QB, scale
// 4 bytes of magic and 8 words of 4 bytes make 36, the offset at which the feature weights begin.
constexpr std::size_t HeaderSize = sizeof(NetworkMagic) + 4 * HeaderWords;

// Shifts put the low byte first whatever the machine's own byte order: 768 (0x300) is written as
// 00 03 00 00.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

// The cast to unsigned keeps the two's complement bits, low byte first: -2 becomes FE FF.
void putShorts(std::vector<std::uint8_t>& out, const std::vector<std::int16_t>& values) {
  for (const std::int16_t value : values) {
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
  }
}

// Each byte is widened to unsigned before its shift, since a top byte of 128 or more shifted by 24
// would not fit a signed int.
std::uint32_t readWord(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Answers the address just past the values read, so that calls can be chained block after block.
// It checks no bounds: 2 * count bytes must be there, which parseNetwork ensures by its size test.
const std::uint8_t* readShorts(const std::uint8_t* at, std::size_t count, std::vector<std::int16_t>& values) {
  values.resize(count);
  for (std::size_t i = 0; i < count; i++, at += 2) {
    values[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | at[1] << 8));
  }
  return at;
}

// The header's words after the magic, as a file for this hidden count must hold them.
void expectedHeader(std::uint32_t hidden, std::uint32_t (&words)[HeaderWords]) {
  // The order is the file's layout: HeaderFieldNames follows it index by index, and parseNetwork
  // reads the hidden count as the third word.
  const std::uint32_t expected[HeaderWords] = {NetworkVersion,
                                               NetworkInputs,
                                               hidden,
                                               NetworkOutputs,
                                               NetworkActivationScrelu,
                                               static_cast<std::uint32_t>(NetworkQA),
                                               static_cast<std::uint32_t>(NetworkQB),
                                               static_cast<std::uint32_t>(NetworkScale)};
  std::memcpy(words, expected, sizeof(words));
}

const char* const HeaderFieldNames[HeaderWords] = {"version", "input count", "hidden count", "output count",
                                                   "activation", "QA", "QB", "scale"};

}  // namespace

// The byte is mixed in before the multiplication, which wraps modulo 2^32. Empty input gives the
// offset basis.
std::uint32_t networkChecksum(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = FnvOffsetBasis;
  for (std::size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * FnvPrime;
  return hash;
}

std::size_t networkFileSize(std::uint32_t hidden) {
  // One row per input, one row of biases and two rows of output weights. A hidden size of 16 gives
  // 771 * 16 = 12336 shorts, so 36 + 24672 + 4 + 4 = 24716 bytes, the last two words being the
  // output bias and the checksum.
  const std::size_t shorts = (static_cast<std::size_t>(NetworkInputs) + 1 + 2) * hidden;
  return HeaderSize + 2 * shorts + 4 + 4;
}

std::vector<std::uint8_t> serialiseNetwork(const NetworkWeights& net) {
  std::vector<std::uint8_t> out(NetworkMagic, NetworkMagic + sizeof(NetworkMagic));
  std::uint32_t header[HeaderWords];
  expectedHeader(net.hidden, header);
  for (const std::uint32_t word : header) putWord(out, word);
  putShorts(out, net.featureWeights);
  putShorts(out, net.featureBias);
  putShorts(out, net.outputWeights);
  putWord(out, static_cast<std::uint32_t>(net.outputBias));
  // The data and size are taken before putWord appends, so the checksum covers everything ahead of
  // it and not itself.
  putWord(out, networkChecksum(out.data(), out.size()));
  return out;
}

bool parseNetwork(const std::uint8_t* data, std::size_t size, NetworkWeights& net, std::string& error) {
  // The size is tested first, so that the comparison and the header reads below stay inside the
  // data.
  if (size < HeaderSize || std::memcmp(data, NetworkMagic, sizeof(NetworkMagic)) != 0) {
    error = "not a Tarzo network file (no TZNN header)";
    return false;
  }
  // The hidden count is the one header word that may vary, so it is read ahead of the others, 8
  // bytes past the magic, to build the header to compare with.
  const std::uint32_t hidden = readWord(data + sizeof(NetworkMagic) + 8);
  // The bounds hold before any size is computed or memory taken from this number. A count of 24 is
  // refused because it is no multiple of 16.
  if (hidden == 0 || hidden > NetworkMaxHidden || hidden % NetworkHiddenStep != 0) {
    error = "unsupported hidden layer size " + std::to_string(hidden);
    return false;
  }
  std::uint32_t expected[HeaderWords];
  expectedHeader(hidden, expected);
  for (std::size_t i = 0; i < HeaderWords; i++) {
    const std::uint32_t found = readWord(data + sizeof(NetworkMagic) + 4 * i);
    if (found != expected[i]) {
      error = std::string("unsupported ") + HeaderFieldNames[i] + " " + std::to_string(found) + " (expected " +
              std::to_string(expected[i]) + ")";
      return false;
    }
  }
  // An exact match refuses both cut-off files and trailing bytes, and guarantees the lengths the
  // block reads below rely on.
  if (size != networkFileSize(hidden)) {
    error = "wrong file size " + std::to_string(size) + " for hidden size " + std::to_string(hidden) + " (expected " +
            std::to_string(networkFileSize(hidden)) + ")";
    return false;
  }
  if (networkChecksum(data, size - 4) != readWord(data + size - 4)) {
    error = "checksum mismatch (damaged file)";
    return false;
  }
  // Filled apart and moved into net only at the end, after the last check has passed.
  NetworkWeights read;
  read.hidden = hidden;
  const std::uint8_t* at = data + HeaderSize;
  at = readShorts(at, static_cast<std::size_t>(NetworkInputs) * hidden, read.featureWeights);
  at = readShorts(at, hidden, read.featureBias);
  at = readShorts(at, 2 * static_cast<std::size_t>(hidden), read.outputWeights);
  // The conversion back to signed restores a negative bias from its two's complement bits.
  read.outputBias = static_cast<std::int32_t>(readWord(at));
  net = std::move(read);
  return true;
}

bool loadNetworkFile(const char* path, NetworkWeights& net, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open ") + path;
    return false;
  }
  // No net is larger than the largest hidden layer's: read one byte past it, so that an endless or huge file is refused.
  std::vector<std::uint8_t> bytes(networkFileSize(NetworkMaxHidden) + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer is the normal case and sets the stream's fail bit, so the
  // length comes from gcount and only bad() counts as a read error. An oversized file fills the
  // buffer and then fails parseNetwork's size test.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    error = std::string("cannot read ") + path;
    return false;
  }
  return parseNetwork(bytes.data(), bytes.size(), net, error);
}
