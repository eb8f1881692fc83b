// The network file: its layout and constants, the feature numbering, reading a file with every check, and writing one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// (768 -> H) x 2 -> 1 with SCReLU: twelve kinds of men on 64 squares, seen from each side.
constexpr std::uint32_t NetworkInputs = 768;
constexpr std::uint32_t NetworkOutputs = 1;
constexpr std::uint32_t NetworkVersion = 1;
constexpr std::uint32_t NetworkActivationScrelu = 1;
constexpr std::uint32_t NetworkHiddenStep = 16;  // the hidden layer comes in multiples of this (SIMD lanes)
constexpr std::uint32_t NetworkMaxHidden = 1024;
// Quantisation: the first layer and the activation's ceiling scaled by QA, the output weights by QB; the
// output times NetworkScale is centipawns.
constexpr std::int32_t NetworkQA = 255;
constexpr std::int32_t NetworkQB = 64;
constexpr std::int32_t NetworkScale = 400;
constexpr char NetworkMagic[4] = {'T', 'Z', 'N', 'N'};

// Sides and kinds as the network numbers them: White 0, Black 1; pawn 0 ... king 5; squares a1 = 0 ... h8 = 63.
constexpr int NetWhite = 0;
constexpr int NetBlack = 1;
constexpr int NetKinds = 6;
constexpr int NetSideFeatures = NetKinds * 64;

// The input a man feeds from one side's view: that side's own men first, the board turned for Black.
constexpr int networkFeature(int perspective, int colour, int kind, int square) {
  return (colour == perspective ? 0 : NetSideFeatures) + 64 * kind + (perspective == NetWhite ? square : square ^ 56);
}

// The quantised weights of a net, as the file holds them.
struct NetworkWeights {
  std::uint32_t hidden = 0;
  std::vector<std::int16_t> featureWeights;  // NetworkInputs x hidden, feature-major
  std::vector<std::int16_t> featureBias;     // hidden
  std::vector<std::int16_t> outputWeights;   // 2 x hidden: the side to move's half, then the other side's
  std::int32_t outputBias = 0;
};

// 32-bit FNV-1a, the file's checksum.
std::uint32_t networkChecksum(const std::uint8_t* data, std::size_t size);
// The file's bytes for a net whose vectors have the sizes its hidden count gives.
std::vector<std::uint8_t> serialiseNetwork(const NetworkWeights& net);
// Reads a whole file's bytes into net; false with the reason (net untouched) when anything is off.
bool parseNetwork(const std::uint8_t* data, std::size_t size, NetworkWeights& net, std::string& error);
// The same from a file's path.
bool loadNetworkFile(const char* path, NetworkWeights& net, std::string& error);
// The file's size for a hidden count.
std::size_t networkFileSize(std::uint32_t hidden);
