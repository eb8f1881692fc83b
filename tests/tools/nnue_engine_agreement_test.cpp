// The trainer's float network and the engine's integer inference of its export agree: the same features, views,
// activation and output, so that what is trained is what plays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/board.h"
#include "modern/network.h"
#include "modern/positions.h"
#include "nnue/network.h"
#include "nnue/record.h"

namespace {

// Weights on the quantisation's grid: the export is then exact, and only the engine's integer divisions differ.
nnue::FloatNetwork netOnTheGrid(std::uint32_t hidden, std::uint64_t seed) {
  nnue::FloatNetwork net = nnue::randomNetwork(hidden, seed);
  const auto snap = [](float value, double step) { return static_cast<float>(std::round(value * step) / step); };
  for (std::size_t i = 0; i < net.outputWeightsAt(); i++) net.params[i] = snap(net.params[i], NetworkQA);
  for (std::size_t i = net.outputWeightsAt(); i < net.outputBiasAt(); i++) net.params[i] = snap(net.params[i], NetworkQB);
  // A bias that makes the output lean one way, on the output bias's own grid.
  net.params[net.outputBiasAt()] = snap(0.1f, static_cast<double>(NetworkQA) * NetworkQB);
  return net;
}

TEST(TrainerAndEngine, TheEnginesIntegerOutputIsTheTrainersFloatOutput) {
  const nnue::FloatNetwork trained = netOnTheGrid(64, 11);
  const std::shared_ptr<const Network> engine = makeNetwork(nnue::quantiseNetwork(trained), "grid");
  // SCReLU's square and the two truncating divisions keep the integer output within a centipawn and a bit.
  const double tolerance = 1.0 + static_cast<double>(NetworkScale) / (NetworkQA * NetworkQB) + 0.01;
  const std::vector<std::string> fens = randomGamePositions(23, 60, 80);
  ASSERT_GT(fens.size(), 2000u);
  double largest = 0;
  int distinct = 0;
  std::int32_t previous = 0;
  for (const std::string& fen : fens) {
    std::uint8_t side = White;
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, fen.c_str(), side, &error)) << fen;
    record::Position position;
    record::placeMen(thePosition.board, position);
    position.blackToMove = side == White ? 0 : 1;
    const std::int32_t integer = evaluateNetworkFresh(*engine, thePosition, side);
    const double difference = std::fabs(integer - nnue::evaluateCentipawns(trained, position));
    largest = std::max(largest, difference);
    EXPECT_LE(difference, tolerance) << fen;
    distinct += integer != previous ? 1 : 0;
    previous = integer;
  }
  // The positions tell the net's views apart: a feature read the wrong way round would show.
  EXPECT_GT(distinct, static_cast<int>(fens.size()) / 2);
  RecordProperty("largest_difference_cp", std::to_string(largest));
}

}  // namespace
