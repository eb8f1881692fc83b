// The trainer's float network: its output as the format defines it, its gradient against finite differences, its quantised export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "nnue/network.h"
#include "nnue/trainer.h"
#include "nnue_fixture.h"
#include "transcript_util.h"

namespace {

using nnue_test::Bishop;
using nnue_test::King;
using nnue_test::Knight;
using nnue_test::makePosition;
using nnue_test::Pawn;
using nnue_test::Queen;
using nnue_test::Rook;

constexpr int G1 = 6, E1 = 4, E8 = 60, D4 = 27, H7 = 55, B8 = 57, C3 = 18, F6 = 45;

// A net whose output can be worked out by hand: every accumulator starts at 0.5, the side to move's output
// weights are 0.1 and the other side's -0.05, and one man feeds one hidden unit from each side's view.
nnue::FloatNetwork handNet() {
  nnue::FloatNetwork net = nnue::randomNetwork(NetworkHiddenStep, 1);
  std::fill(net.params.begin(), net.params.end(), 0.0f);
  const std::size_t h = net.hidden;
  for (std::size_t i = 0; i < h; i++) {
    net.params[net.featureBiasAt() + i] = 0.5f;
    net.params[net.outputWeightsAt() + i] = 0.1f;
    net.params[net.outputWeightsAt() + h + i] = -0.05f;
  }
  net.params[net.outputBiasAt()] = 0.01f;
  // The white knight on g1, seen by White (own man, square as it is) and by Black (other side's man, board turned).
  net.params[static_cast<std::size_t>(networkFeature(NetWhite, NetWhite, Knight, G1)) * h + 0] = 0.25f;
  net.params[static_cast<std::size_t>(networkFeature(NetBlack, NetWhite, Knight, G1)) * h + 1] = 0.5f;
  return net;
}

TEST(TrainerNetwork, OutputFollowsTheFormatFromEachSidesView) {
  const nnue::FloatNetwork net = handNet();
  const double restUs = 15 * 0.25 * 0.1;  // the other fifteen units at 0.5, screlu 0.25
  const double restThem = 15 * 0.25 * -0.05;
  struct Case {
    const char* what;
    bool knight, blackToMove;
    double output;
  };
  const Case cases[] = {
      {"kings only, White to move", false, false, 16 * 0.025 + 16 * 0.25 * -0.05 + 0.01},
      {"kings only, Black to move", false, true, 16 * 0.025 + 16 * 0.25 * -0.05 + 0.01},
      // unit 0 of White's view at 0.75 is the side to move's; unit 1 of Black's view at 1.0 the other side's
      {"knight, White to move", true, false, restUs + 0.5625 * 0.1 + restThem + 1.0 * -0.05 + 0.01},
      {"knight, Black to move", true, true, restUs + 1.0 * 0.1 + restThem + 0.5625 * -0.05 + 0.01},
  };
  for (const Case& c : cases) {
    std::vector<nnue_test::Man> men = {{NetWhite, King, E1}, {NetBlack, King, E8}};
    if (c.knight) men.push_back({NetWhite, Knight, G1});
    EXPECT_NEAR(nnue::evaluateCentipawns(net, makePosition(men, c.blackToMove)), c.output * NetworkScale, 1e-3)
        << c.what;
  }
}

TEST(TrainerNetwork, AColourFlippedPositionEvaluatesTheSame) {
  nnue::FloatNetwork net = nnue::randomNetwork(32, 7);
  // Larger weights than a fresh net's, so that accumulators spread over the whole of screlu's range.
  for (float& w : net.params) w *= 8;
  int differentFromNeighbour = 0;
  float previous = 0;
  for (const record::Position& p : nnue_test::materialPositions(200, 5)) {
    const float cp = nnue::evaluateCentipawns(net, p);
    EXPECT_NEAR(nnue::evaluateCentipawns(net, nnue_test::colourFlipped(p)), cp, 1e-2);
    if (std::fabs(cp - previous) > 1) differentFromNeighbour++;
    previous = cp;
  }
  EXPECT_GT(differentFromNeighbour, 150);  // the net does tell positions apart
}

TEST(TrainerNetwork, TargetBlendsTheResultAndTheScoreFromTheSideToMove) {
  const std::vector<nnue_test::Man> kings = {{NetWhite, King, E1}, {NetBlack, King, E8}};
  const double won = 1 / (1 + std::exp(-1.0));  // sigmoid(400 / 400)
  struct Case {
    bool blackToMove;
    int score;
    std::uint8_t result;
    double lambda, target;
  };
  const Case cases[] = {
      {false, 400, record::WhiteWon, 0.0, won},
      {true, 400, record::WhiteWon, 0.0, 1 - won},
      {false, 400, record::BlackWon, 1.0, 0.0},
      {true, 400, record::BlackWon, 1.0, 1.0},
      {true, -400, record::Drawn, 0.3, 0.3 * 0.5 + 0.7 * won},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(nnue::trainingTarget(makePosition(kings, c.blackToMove, c.score, c.result), c.lambda), c.target, 1e-12);
  }
}

// The backward pass against central differences of the loss, over every kind of parameter.
TEST(TrainerNetwork, GradientMatchesFiniteDifferences) {
  constexpr double Lambda = 0.3;
  constexpr float Step = 5e-3f;
  nnue::FloatNetwork net = nnue::randomNetwork(NetworkHiddenStep, 3);
  const std::size_t h = net.hidden;
  // Feature rows larger than at the start, and biases inside screlu's open range, so that units of both
  // views are on, off and in between.
  for (std::size_t i = 0; i < net.featureBiasAt(); i++) net.params[i] *= 6;
  for (std::size_t i = 0; i < h; i++) net.params[net.featureBiasAt() + i] = 0.3f;
  for (std::size_t i = net.outputWeightsAt(); i < net.outputBiasAt(); i++) net.params[i] *= 10;
  const std::vector<record::Position> positions = {
      makePosition({{NetWhite, King, E1}, {NetBlack, King, E8}, {NetWhite, Queen, D4}, {NetBlack, Pawn, H7}}, false,
                   350, record::WhiteWon),
      makePosition({{NetWhite, King, G1}, {NetBlack, King, B8}, {NetBlack, Rook, C3}, {NetWhite, Bishop, F6}}, true,
                   -120, record::Drawn),
      makePosition({{NetWhite, King, E1}, {NetBlack, King, E8}, {NetWhite, Knight, F6}}, true, 80, record::BlackWon),
  };
  nnue::Scratch scratch(net.hidden);
  std::vector<float> grad(net.params.size(), 0.0f);
  for (const record::Position& p : positions) nnue::addPositionGradient(net, p, Lambda, scratch, grad.data());
  const auto totalLoss = [&] {
    double sum = 0;
    for (const record::Position& p : positions) sum += nnue::positionLoss(net, p, Lambda, scratch);
    return sum;
  };
  // Rows of men on the board from both views, every bias and output weight, and a row no position uses.
  std::vector<std::size_t> checked;
  const std::size_t rows[] = {static_cast<std::size_t>(networkFeature(NetWhite, NetWhite, Queen, D4)),
                              static_cast<std::size_t>(networkFeature(NetBlack, NetWhite, Queen, D4)),
                              static_cast<std::size_t>(networkFeature(NetBlack, NetBlack, Rook, C3)),
                              static_cast<std::size_t>(networkFeature(NetWhite, NetBlack, King, B8))};
  for (const std::size_t row : rows) {
    for (std::size_t i = 0; i < h; i++) checked.push_back(row * h + i);
  }
  for (std::size_t i = net.featureBiasAt(); i < net.params.size(); i++) checked.push_back(i);
  int moving = 0;
  for (const std::size_t i : checked) {
    const float kept = net.params[i];
    net.params[i] = kept + Step;
    const double up = totalLoss();
    net.params[i] = kept - Step;
    const double down = totalLoss();
    net.params[i] = kept;
    const double numeric = (up - down) / (2.0 * Step);
    EXPECT_NEAR(grad[i], numeric, 2e-5 + 2e-2 * std::fabs(numeric)) << "parameter " << i;
    if (std::fabs(numeric) > 1e-4) moving++;
  }
  EXPECT_GT(moving, static_cast<int>(checked.size()) / 3);  // the check is not of a flat loss
  const std::size_t unused = static_cast<std::size_t>(networkFeature(NetWhite, NetWhite, Pawn, H7)) * h;
  for (std::size_t i = 0; i < h; i++) EXPECT_EQ(grad[unused + i], 0.0f);
}

TEST(TrainerNetwork, ExportQuantisesAsTheFileSaysAndReadsBack) {
  nnue::FloatNetwork net = nnue::randomNetwork(32, 11);
  for (float& w : net.params) w *= 40;  // well beyond a fresh net's range, as far as the clip allows
  for (float& w : net.params) w = std::fmax(std::fmin(w, nnue::WeightClip), -nnue::WeightClip);
  net.params[0] = nnue::WeightClip;
  net.params[1] = -nnue::WeightClip;
  net.params[net.outputWeightsAt()] = 1.5f / NetworkQB;  // exactly half a step: rounds away from zero
  net.params[net.outputWeightsAt() + 1] = -1.5f / NetworkQB;
  net.params[net.outputBiasAt()] = -0.7f;
  const std::string dir = makeTempDir();
  const std::string path = dir + "/net.nnue";
  std::string error;
  ASSERT_TRUE(nnue::exportNetwork(net, path, error)) << error;
  NetworkWeights read;
  ASSERT_TRUE(loadNetworkFile(path.c_str(), read, error)) << error;
  removeDir(dir);
  ASSERT_EQ(read.hidden, net.hidden);
  const auto rounded = [](float w, double scale) {
    return static_cast<long>(std::round(static_cast<double>(w) * scale));
  };
  for (std::size_t i = 0; i < read.featureWeights.size(); i++) {
    ASSERT_EQ(read.featureWeights[i], rounded(net.params[i], NetworkQA)) << i;
  }
  for (std::size_t i = 0; i < net.hidden; i++) {
    ASSERT_EQ(read.featureBias[i], rounded(net.params[net.featureBiasAt() + i], NetworkQA)) << i;
  }
  for (std::size_t i = 0; i < read.outputWeights.size(); i++) {
    ASSERT_EQ(read.outputWeights[i], rounded(net.params[net.outputWeightsAt() + i], NetworkQB)) << i;
  }
  EXPECT_EQ(read.outputBias, rounded(-0.7f, NetworkQA * NetworkQB));
  EXPECT_EQ(read.featureWeights[0], 505);
  EXPECT_EQ(read.featureWeights[1], -505);
  EXPECT_EQ(read.outputWeights[0], 2);
  EXPECT_EQ(read.outputWeights[1], -2);
}

}  // namespace
