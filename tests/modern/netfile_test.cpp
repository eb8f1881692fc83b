// The network file: a written net reads back equal, and every kind of damaged or foreign file is refused.
#include "modern/netfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Builds the smallest net of one hidden step, with values patterned so that a shifted or misread
// field compares unequal.
NetworkWeights smallNet() {
  NetworkWeights net;
  net.hidden = NetworkHiddenStep;
  net.featureWeights.resize(NetworkInputs * net.hidden);
  // The values run from -500 to 500. As 37 shares no factor with 1001, any 1001 weights in a row
  // all differ: the first are -500, -463 and -426.
  for (std::size_t i = 0; i < net.featureWeights.size(); i++) net.featureWeights[i] = static_cast<std::int16_t>(i * 37 % 1001 - 500);
  net.featureBias.assign(net.hidden, -7);
  net.outputWeights.resize(2 * net.hidden);
  for (std::size_t i = 0; i < net.outputWeights.size(); i++) net.outputWeights[i] = static_cast<std::int16_t>(127 - i);
  // Negative and too large for 16 bits, so both the sign and the full width must survive the file.
  net.outputBias = -123456;
  return net;
}

// Writes the low byte first: 769 becomes 1, 3, 0, 0. Nothing is resized, so at + 3 must lie inside
// the vector.
void putWordAt(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t word) {
  for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

// Re-signs a changed file, so that a check other than the checksum has to refuse it.
void resign(std::vector<std::uint8_t>& bytes) {
  // The last four bytes hold the checksum of all the bytes before them, so the file must be at
  // least four bytes long.
  putWordAt(bytes, bytes.size() - 4, networkChecksum(bytes.data(), bytes.size() - 4));
}

// The size is checked against networkFileSize first, then each field on its own, so a failure
// names the part that was lost.
TEST(NetworkFile, AWrittenNetReadsBackEqual) {
  const NetworkWeights net = smallNet();
  const std::vector<std::uint8_t> bytes = serialiseNetwork(net);
  ASSERT_EQ(bytes.size(), networkFileSize(net.hidden));
  NetworkWeights read;
  std::string error;
  ASSERT_TRUE(parseNetwork(bytes.data(), bytes.size(), read, error)) << error;
  EXPECT_EQ(read.hidden, net.hidden);
  EXPECT_EQ(read.featureWeights, net.featureWeights);
  EXPECT_EQ(read.featureBias, net.featureBias);
  EXPECT_EQ(read.outputWeights, net.outputWeights);
  EXPECT_EQ(read.outputBias, net.outputBias);
}

TEST(NetworkFile, DamagedOrForeignFilesAreRefusedAndLeaveTheNetAlone) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    // Text the error must contain, which proves that the intended check refused the file and not
    // another one.
    const char* reason;
  };
  // Header changes are signed again to get past the checksum, while the changed weight is left
  // unsigned so that the checksum catches it. Size 24 is refused as a hidden size; 32 is an
  // accepted one, but the file is then too short for it.
  const Case cases[] = {
      {"another magic", [](auto& b) { b[0] = 'X'; resign(b); }, "no TZNN header"},
      {"another version", [](auto& b) { putWordAt(b, 4, 2); resign(b); }, "version 2"},
      {"another input count", [](auto& b) { putWordAt(b, 8, 769); resign(b); }, "input count 769"},
      {"a hidden size off the SIMD step", [](auto& b) { putWordAt(b, 12, 24); resign(b); }, "hidden layer size 24"},
      {"a larger hidden size than the weights", [](auto& b) { putWordAt(b, 12, 32); resign(b); }, "wrong file size"},
      {"another activation", [](auto& b) { putWordAt(b, 20, 0); resign(b); }, "activation 0"},
      {"another quantisation", [](auto& b) { putWordAt(b, 28, 128); resign(b); }, "QB 128"},
      {"a weight changed", [](auto& b) { b[100] ^= 1; }, "checksum"},
      {"a byte cut off", [](auto& b) { b.pop_back(); }, "wrong file size"},
      {"a byte too many", [](auto& b) { b.push_back(0); }, "wrong file size"},
      {"only a header's start", [](auto& b) { b.resize(6); }, "no TZNN header"},
  };
  const NetworkWeights original = smallNet();
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = serialiseNetwork(original);
    c.damage(bytes);
    // Starts as a full copy, so a parser that wrote weights before refusing the file would leave a
    // visible difference.
    NetworkWeights kept = original;
    std::string error;
    EXPECT_FALSE(parseNetwork(bytes.data(), bytes.size(), kept, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(kept.featureWeights, original.featureWeights) << c.what;
  }
}

// A file that cannot be opened must give false and a reason, not an exception or an empty net.
TEST(NetworkFile, AMissingFileIsReported) {
  NetworkWeights net;
  std::string error;
  EXPECT_FALSE(loadNetworkFile("/nonexistent/tarzo.nnue", net, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(NetworkFile, FeaturesSeeEachSideFromItsOwnEnd) {
  // A White pawn on e2 (square 12) is White's own pawn on e2 and Black's opponent's pawn on e7 (52).
  EXPECT_EQ(networkFeature(NetWhite, NetWhite, 0, 12), 12);
  // The rank flips and the file stays: 12 ^ 56 = 52. The opponent's men fill the second half of
  // the inputs, hence the added NetSideFeatures.
  EXPECT_EQ(networkFeature(NetBlack, NetWhite, 0, 12), NetSideFeatures + 52);
  // Colour flipped and board turned: the same input from the other side's view.
  for (int kind = 0; kind < NetKinds; kind++) {
    for (int square = 0; square < 64; square++) {
      EXPECT_EQ(networkFeature(NetWhite, NetBlack, kind, square), networkFeature(NetBlack, NetWhite, kind, square ^ 56));
      // An opponent's man lands in the upper half, and one's own in the lower; neither index may
      // reach past the inputs.
      EXPECT_LT(networkFeature(NetBlack, NetBlack, kind, square), static_cast<int>(NetworkInputs));
    }
  }
}

}  // namespace
