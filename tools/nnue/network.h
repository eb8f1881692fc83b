// The trainer's float network: its parameters, the forward pass in centipawns, the loss's gradient and quantisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "modern/netfile.h"
#include "record.h"

namespace nnue {

// Every weight but the output bias stays inside this bound so that the quantised first layer fits int16
// with 32 men and the output layer's products do not overflow.
constexpr float WeightClip = 1.98f;
// The search's score is mapped to an expected result by sigmoid(score / ScoreScale), the net's output by
// sigmoid(output): the output times ScoreScale is centipawns.
constexpr double ScoreScale = NetworkScale;

// The parameters in one vector, in the file's order: the first layer feature-major, its bias, the output
// weights (the side to move's half first), the output bias.
struct FloatNetwork {
  std::uint32_t hidden = 0;
  std::vector<float> params;

  std::size_t featureBiasAt() const { return static_cast<std::size_t>(NetworkInputs) * hidden; }
  std::size_t outputWeightsAt() const { return featureBiasAt() + hidden; }
  std::size_t outputBiasAt() const { return outputWeightsAt() + 2 * static_cast<std::size_t>(hidden); }
};

// SplitMix64: the trainer's one source of random numbers, the same on every platform.
inline std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::size_t parameterCount(std::uint32_t hidden);
// Uniform in +-1/sqrt(fan-in) per layer, biases 0, from a seed: the same net for the same seed everywhere.
FloatNetwork randomNetwork(std::uint32_t hidden, std::uint64_t seed);

// The two feature lists of a position: the side to move's view and the other side's; returns the men's count.
int activeFeatures(const record::Position& position, std::uint16_t (&us)[record::MaxMen],
                   std::uint16_t (&them)[record::MaxMen]);
// The result and the search's expected result from the side to move's view, blended: lambda of the result.
double trainingTarget(const record::Position& position, double lambda);

// Per-thread room for one position's hidden values.
struct Scratch {
  explicit Scratch(std::uint32_t hidden) : us(hidden), them(hidden), gradUs(hidden), gradThem(hidden) {}
  std::vector<float> us, them, gradUs, gradThem;
};

// The net's raw output (before the sigmoid) for a position, from the side to move's view.
float networkOutput(const FloatNetwork& net, const record::Position& position, Scratch& scratch);
// The same in centipawns: what the engine's integer inference approximates.
float evaluateCentipawns(const FloatNetwork& net, const record::Position& position);
// The squared error of sigmoid(output) against the target.
double positionLoss(const FloatNetwork& net, const record::Position& position, double lambda, Scratch& scratch);
// The same, with its gradient added to grad (one entry per parameter).
double addPositionGradient(const FloatNetwork& net, const record::Position& position, double lambda, Scratch& scratch,
                           float* grad);

// round(w * QA) for the first layer and its bias, round(w * QB) for the output weights, round(b * QA * QB)
// for the output bias.
NetworkWeights quantiseNetwork(const FloatNetwork& net);

}  // namespace nnue
