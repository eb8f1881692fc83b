// The float network's forward and backward pass over a position's sparse features, its start and its quantisation.
#include "network.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace nnue {

namespace {

// Sixteen floats: one AVX-512 register, two AVX2 ones, or whatever the target has; the compiler's vector
// type keeps the hot loops vectorised on every target, and the hidden size is a multiple of it.
typedef float Vec __attribute__((vector_size(64)));
// Evaluates a position and, for training, adds up the loss's gradient. activeFeatures lists the
// men as feature indices from both sides' views, accumulate sums the matching first-layer rows
// into Scratch, and screluDot weighs the two halves into one output. addPositionGradient runs the
// same forward pass and then reads the accumulators and feature lists it left behind, so the two
// steps must use the same Scratch without another evaluation between them. Both views share one
// first layer, and its gradient is therefore the sum of two contributions. quantiseNetwork turns
// the finished floats into integers.
constexpr std::size_t Lanes = sizeof(Vec) / sizeof(float);
static_assert(NetworkHiddenStep % Lanes == 0, "the hidden layer must come in whole vectors");

// Copying through memcpy asks for no 64-byte alignment, which the parameter vectors do not
// promise.
Vec load(const float* at) {
  Vec v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void store(float* at, Vec v) { std::memcpy(at, &v, sizeof v); }
// The comparisons work lane by lane; a NaN lane fails the first one and becomes 0.
Vec clampUnit(Vec x) {
  const Vec zero = {};
  const Vec one = zero + 1.0f;
  x = x > zero ? x : zero;
  return x < one ? x : one;
}

// Uniform in [-bound, bound) from the top 24 bits, the same on every platform.
float uniform(std::uint64_t& state, float bound) {
  // A float holds any 24-bit integer exactly, so unit cannot round up to 1.
  const float unit = static_cast<float>(splitMix(state) >> 40) / static_cast<float>(1 << 24);
  return (2 * unit - 1) * bound;
}

double sigmoid(double x) { return 1 / (1 + std::exp(-x)); }

// acc = bias + the rows of the features, a vector at a time so that it stays in a register over the rows.
void accumulate(const FloatNetwork& net, const std::uint16_t* features, int count, float* acc) {
  // Feature f's row starts at f * h. The loops step by whole vectors, so h must be a multiple of
  // Lanes or they would run past the row.
  const std::size_t h = net.hidden;
  const float* weights = net.params.data();
  const float* bias = weights + net.featureBiasAt();
  for (std::size_t i = 0; i < h; i += Lanes) {
    Vec sum = load(bias + i);
    for (int f = 0; f < count; f++) sum += load(weights + static_cast<std::size_t>(features[f]) * h + i);
    store(acc + i, sum);
  }
}

// sum screlu(acc) * weights.
float screluDot(const float* acc, const float* weights, std::size_t h) {
  Vec part = {};
  for (std::size_t i = 0; i < h; i += Lanes) {
    const Vec a = clampUnit(load(acc + i));
    part += a * a * load(weights + i);
  }
  // The lanes are added up only once, after the loop.
  float sum = 0;
  for (std::size_t j = 0; j < Lanes; j++) sum += part[j];
  return sum;
}

// Besides the output it leaves both accumulators in scratch and the feature lists in us and them,
// which the backward pass needs.
float forward(const FloatNetwork& net, const record::Position& position, Scratch& scratch,
              std::uint16_t (&us)[record::MaxMen], std::uint16_t (&them)[record::MaxMen], int& count) {
  count = activeFeatures(position, us, them);
  accumulate(net, us, count, scratch.us.data());
  accumulate(net, them, count, scratch.them.data());
  const float* outputWeights = net.params.data() + net.outputWeightsAt();
  return screluDot(scratch.us.data(), outputWeights, net.hidden) +
         screluDot(scratch.them.data(), outputWeights + net.hidden, net.hidden) + net.params[net.outputBiasAt()];
}

// One perspective's share of the backward pass: the output weights' gradient and the accumulator's
// (screlu's slope 2x inside (0, 1), 0 outside).
void backHalf(const float* acc, const float* weights, float dy, std::size_t h, float* gradWeights, float* gradAcc) {
  const Vec zero = {};
  const Vec one = zero + 1.0f;
  for (std::size_t i = 0; i < h; i += Lanes) {
    const Vec x = load(acc + i);
    const Vec a = clampUnit(x);
    // The weights' gradient is added to what earlier positions left, while gradAcc below is
    // overwritten, so the scratch needs no clearing between positions.
    store(gradWeights + i, load(gradWeights + i) + dy * a * a);
    // At x = 0.5 the slope is 1; at exactly 0 or 1, and outside, nothing flows back.
    const Vec slope = (x > zero && x < one) ? 2.0f * x : zero;
    store(gradAcc + i, slope * dy * load(weights + i));
  }
}

void addVectors(const float* from, std::size_t h, float* to) {
  for (std::size_t i = 0; i < h; i += Lanes) store(to + i, load(to + i) + load(from + i));
}

// An active feature is an input of 1, so its row's gradient is the accumulator's gradient itself.
// Rows of absent features are not touched, which keeps the cost tied to the men on the board.
void addRows(const std::uint16_t* features, int count, const float* gradAcc, std::size_t h, float* grad) {
  for (int f = 0; f < count; f++) addVectors(gradAcc, h, grad + static_cast<std::size_t>(features[f]) * h);
}

}  // namespace

// One row per input, then the first layer's bias (H) and the output weights (2H), hence the 3, and
// one output bias. With 768 inputs and H = 256 that is 771 * 256 + 1 = 197377.
std::size_t parameterCount(std::uint32_t hidden) { return (static_cast<std::size_t>(NetworkInputs) + 3) * hidden + 1; }

FloatNetwork randomNetwork(std::uint32_t hidden, std::uint64_t seed) {
  FloatNetwork net;
  net.hidden = hidden;
  net.params.assign(parameterCount(hidden), 0.0f);
  std::uint64_t state = seed;
  const float firstBound = 1.0f / std::sqrt(static_cast<float>(NetworkInputs));
  // The output neuron sees both halves, so its fan-in is twice the hidden size.
  const float outputBound = 1.0f / std::sqrt(2.0f * static_cast<float>(hidden));
  // The first layer is drawn before the output weights from one state; swapping the loops would
  // give another net for the same seed.
  for (std::size_t i = 0; i < net.featureBiasAt(); i++) net.params[i] = uniform(state, firstBound);
  for (std::size_t i = net.outputWeightsAt(); i < net.outputBiasAt(); i++) net.params[i] = uniform(state, outputBound);
  return net;
}

int activeFeatures(const record::Position& position, std::uint16_t (&us)[record::MaxMen],
                   std::uint16_t (&them)[record::MaxMen]) {
  const int own = position.blackToMove ? NetBlack : NetWhite;
  // Works only while the two colour constants differ in nothing but the lowest bit.
  const int other = own ^ 1;
  int count = 0;
  for (std::uint64_t left = position.occupancy; left != 0 && count < record::MaxMen; left &= left - 1) {
    const int square = __builtin_ctzll(left);
    // men is packed in ascending square order, so the running count is also the index of this
    // square's man.
    const std::uint8_t man = position.men[count];
    const int colour = (man & record::BlackBit) ? NetBlack : NetWhite;
    const int kind = man & 7;
    us[count] = static_cast<std::uint16_t>(networkFeature(own, colour, kind, square));
    them[count] = static_cast<std::uint16_t>(networkFeature(other, colour, kind, square));
    count++;
  }
  return count;
}

// Result and score are stored from White's view and both are turned for Black. With White having
// won, score 0, Black to move and lambda 0.5, the target is 0.5 * 0 + 0.5 * 0.5 = 0.25.
double trainingTarget(const record::Position& position, double lambda) {
  const double whiteResult = position.result / 2.0;
  const double result = position.blackToMove ? 1 - whiteResult : whiteResult;
  const double score = position.blackToMove ? -position.score : position.score;
  return lambda * result + (1 - lambda) * sigmoid(score / ScoreScale);
}

float networkOutput(const FloatNetwork& net, const record::Position& position, Scratch& scratch) {
  std::uint16_t us[record::MaxMen];
  std::uint16_t them[record::MaxMen];
  int count = 0;
  return forward(net, position, scratch, us, them, count);
}

// Allocates its own Scratch on each call; loops over many positions are better served by
// networkOutput with a reused one.
float evaluateCentipawns(const FloatNetwork& net, const record::Position& position) {
  Scratch scratch(net.hidden);
  return networkOutput(net, position, scratch) * static_cast<float>(ScoreScale);
}

double positionLoss(const FloatNetwork& net, const record::Position& position, double lambda, Scratch& scratch) {
  const double error = sigmoid(networkOutput(net, position, scratch)) - trainingTarget(position, lambda);
  return error * error;
}

double addPositionGradient(const FloatNetwork& net, const record::Position& position, double lambda, Scratch& scratch,
                           float* grad) {
  std::uint16_t us[record::MaxMen];
  std::uint16_t them[record::MaxMen];
  int count = 0;
  const double predicted = sigmoid(forward(net, position, scratch, us, them, count));
  const double error = predicted - trainingTarget(position, lambda);
  // The loss's derivative by the raw output, through the sigmoid. Predicting 0.5 for a target of 1
  // gives 2 * -0.5 * 0.25 = -0.25, so a step against the gradient raises the output.
  const auto dy = static_cast<float>(2 * error * predicted * (1 - predicted));
  const std::size_t h = net.hidden;
  const float* outputWeights = net.params.data() + net.outputWeightsAt();
  float* gradOutput = grad + net.outputWeightsAt();
  backHalf(scratch.us.data(), outputWeights, dy, h, gradOutput, scratch.gradUs.data());
  backHalf(scratch.them.data(), outputWeights + h, dy, h, gradOutput + h, scratch.gradThem.data());
  grad[net.outputBiasAt()] += dy;
  // Both views went through the same bias and rows, so each adds its part.
  addVectors(scratch.gradUs.data(), h, grad + net.featureBiasAt());
  addVectors(scratch.gradThem.data(), h, grad + net.featureBiasAt());
  addRows(us, count, scratch.gradUs.data(), h, grad);
  addRows(them, count, scratch.gradThem.data(), h, grad);
  return error * error;
}

NetworkWeights quantiseNetwork(const FloatNetwork& net) {
  const auto toShort = [](float weight, int scale) {
    // The bound is symmetric: a scaled value of -40000 is stored as -32767, not -32768.
    const double limit = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::clamp(std::round(static_cast<double>(weight) * scale), -limit, limit));
  };
  NetworkWeights out;
  out.hidden = net.hidden;
  const float* p = net.params.data();
  for (std::size_t i = 0; i < net.featureBiasAt(); i++) out.featureWeights.push_back(toShort(p[i], NetworkQA));
  for (std::size_t i = net.featureBiasAt(); i < net.outputWeightsAt(); i++)
    out.featureBias.push_back(toShort(p[i], NetworkQA));
  for (std::size_t i = net.outputWeightsAt(); i < net.outputBiasAt(); i++)
    out.outputWeights.push_back(toShort(p[i], NetworkQB));
  // Scaled by both factors because it is added to products of a first-layer value and an output
  // weight; double keeps the large product precise before rounding.
  const double bias = std::round(static_cast<double>(p[net.outputBiasAt()]) * NetworkQA * NetworkQB);
  const double limit = std::numeric_limits<std::int32_t>::max();
  out.outputBias = static_cast<std::int32_t>(std::clamp(bias, -limit, limit));
  return out;
}

}  // namespace nnue
