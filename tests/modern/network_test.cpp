// The network evaluation: incremental accumulators against fresh ones, the integer output against a float model, colour symmetry, the vector kernels and the choice of net.
#include "modern/network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "modern/embeddednet.h"
#include "modern/moves.h"
#include "moves/moves.h"
#include "positions.h"

namespace {

// Weights of a trained net's magnitudes: accumulators spread over the activation's range and beyond it,
// evaluations over thousands of centipawns, the output weights within the clipping.
NetworkWeights randomWeights(std::uint32_t hidden, unsigned seed) {
  std::mt19937 generator(seed);
  auto uniform = [&generator](int low, int high) {
    return static_cast<std::int16_t>(std::uniform_int_distribution<int>(low, high)(generator));
  };
  NetworkWeights net;
  net.hidden = hidden;
  net.featureWeights.resize(static_cast<std::size_t>(NetworkInputs) * hidden);
  for (std::int16_t& w : net.featureWeights) w = uniform(-60, 60);
  net.featureBias.resize(hidden);
  for (std::int16_t& b : net.featureBias) b = uniform(-100, 200);
  net.outputWeights.resize(2 * static_cast<std::size_t>(hidden));
  for (std::int16_t& w : net.outputWeights) w = uniform(-127, 127);
  net.outputBias = std::uniform_int_distribution<int>(-60000, 60000)(generator);
  return net;
}

void loadOrFail(const std::string& fen, std::uint8_t& side) {
  const char* error = "";
  ASSERT_TRUE(loadFen(thePosition, fen.c_str(), side, &error)) << fen << ": " << error;
}

// The trainer's float model over the dequantised weights, written from the format's definition.
double floatEvaluation(const NetworkWeights& net, const Position& pos, std::uint8_t sideToMove) {
  const std::size_t hidden = net.hidden;
  std::vector<double> acc[2];
  for (auto& view : acc) {
    view.resize(hidden);
    for (std::size_t i = 0; i < hidden; ++i) view[i] = net.featureBias[i] / double(NetworkQA);
  }
  for (int sq = 0; sq < 64; ++sq) {
    const int code = pos.board[sq];
    if (code == 0) continue;
    const int colour = code > 0 ? 0 : 1;  // the net's White and Black
    const int kind = (code > 0 ? code : -code) - 1;
    const int a1Square = fileOf(sq) + 8 * (7 - rowOf(sq));
    for (int view = 0; view < 2; ++view) {
      const int feature = (colour == view ? 0 : 384) + 64 * kind + (view == 0 ? a1Square : a1Square ^ 56);
      for (std::size_t i = 0; i < hidden; ++i) acc[view][i] += net.featureWeights[feature * hidden + i] / double(NetworkQA);
    }
  }
  auto screlu = [](double x) { return x < 0 ? 0 : (x > 1 ? 1 : x * x); };
  const int us = sideToMove == White ? 0 : 1;
  double y = net.outputBias / (double(NetworkQA) * NetworkQB);
  for (std::size_t i = 0; i < hidden; ++i) {
    y += screlu(acc[us][i]) * net.outputWeights[i] / NetworkQB;
    y += screlu(acc[us ^ 1][i]) * net.outputWeights[hidden + i] / NetworkQB;
  }
  return y * NetworkScale;
}

class NetworkTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::string error;
    chooseNetworkFile("", error);
    resetPosition(thePosition);
    setupPosition(thePosition);
  }
};

// Castling both ways, en passant at once, promotions with and without capture on both sides.
const char* const WalkStarts[] = {
    StartFen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};

struct WalkCounts {
  int captures = 0, promotions = 0, enPassant = 0, castles = 0, passes = 0, takeBacks = 0, checks = 0;
};

// Random lines down and up, as a search walks them: moves, passes and take-backs, the accumulators
// compared with fresh ones now and then, so that several plies are often brought up to date at once.
void walkRandomLines(NetworkEvaluator& evaluator, const Network& net, const char* fen, std::mt19937& generator,
                     WalkCounts& counts) {
  constexpr int Steps = 300;
  constexpr int MaxDepth = 40;
  std::uint8_t side = White;
  loadOrFail(fen, side);
  evaluator.newRoot(thePosition);
  struct Made {
    Move move;
    bool pass;
  };
  std::vector<Made> line;
  for (int step = 0; step < Steps; ++step) {
    const int ply = RootPly + static_cast<int>(line.size());
    MoveList& list = thePosition.moveLists[ply];
    list.count = 0;
    generateAllMovesEveryPromotion(thePosition, ply, side, list);
    filterLegalMoves(list, thePosition, ply, side);
    const unsigned roll = generator() % 10;
    const bool deepest = static_cast<int>(line.size()) >= MaxDepth;
    if (!line.empty() && (roll < 3 || deepest || list.count == 0)) {
      const Made last = line.back();
      line.pop_back();
      side ^= 1;
      if (!last.pass) unmakeMove(thePosition, ply - 1, last.move, side);
      evaluator.undone();
      ++counts.takeBacks;
    } else if (roll == 3 && !inCheck(thePosition, side)) {
      // A pass as the search makes it: no en-passant chance after it, the castling rights carried over.
      epSquaresOf(thePosition, side)[ply + 1] = NO_SQUARE;
      thePosition.castleLost[ply + 1] = thePosition.castleLost[ply];
      evaluator.passed();
      line.push_back({0, true});
      side ^= 1;
      ++counts.passes;
    } else if (list.count > 0) {
      const ScoredMove chosen = list.entries[generator() % static_cast<unsigned>(list.count)];
      const Move move = chosen.move;
      makeMove(thePosition, ply, chosen, side);
      evaluator.played(thePosition, move, side);
      line.push_back({move, false});
      side ^= 1;
      counts.captures += moveCaptured(move) != NoKind && !moveIsEnPassant(move);
      counts.promotions += movePromotion(move) != NoKind;
      counts.enPassant += moveIsEnPassant(move);
      counts.castles += moveIsCastle(move);
    }
    ASSERT_EQ(evaluator.top(), static_cast<int>(line.size()));
    if (generator() % 3 != 0) continue;
    ++counts.checks;
    AlignedShorts fresh;
    fresh.assign(2 * net.hidden);
    refreshAccumulators(net, thePosition, fresh.data(), fresh.data() + net.hidden);
    for (int view = 0; view < 2; ++view) {
      ASSERT_EQ(std::memcmp(evaluator.accumulator(view), fresh.data() + view * net.hidden, net.hidden * sizeof(std::int16_t)), 0)
          << fen << " after " << line.size() << " plies, view " << view << ": " << fenOf(thePosition, side);
    }
    ASSERT_EQ(evaluator.evaluate(thePosition, side), evaluateNetworkFresh(net, thePosition, side)) << fenOf(thePosition, side);
  }
}

TEST_F(NetworkTest, IncrementalAccumulatorsEqualFreshOnesAfterRandomLines) {
  // 48 hidden values: a multiple of the vector width that is no power of two.
  useNetwork(makeNetwork(randomWeights(48, 11), "random"));
  const std::shared_ptr<const Network> net = networkInUse();
  NetworkEvaluator evaluator;
  std::mt19937 generator(20270104);
  WalkCounts counts;
  for (const char* fen : WalkStarts) {
    for (int walk = 0; walk < 40; ++walk) {
      walkRandomLines(evaluator, *net, fen, generator, counts);
      if (HasFatalFailure()) return;
    }
  }
  // Every kind of change was made and taken back often enough to count.
  EXPECT_GT(counts.captures, 1000);
  EXPECT_GT(counts.promotions, 100);
  EXPECT_GE(counts.enPassant, 5);
  EXPECT_GT(counts.castles, 30);
  EXPECT_GT(counts.passes, 1000);
  EXPECT_GT(counts.takeBacks, 10000);
  EXPECT_GT(counts.checks, 10000);
}

TEST_F(NetworkTest, IntegerOutputMatchesTheFloatModelWithinTheQuantisationError) {
  const NetworkWeights weights = randomWeights(128, 5);
  const std::shared_ptr<const Network> net = makeNetwork(weights, "random");
  const std::vector<std::string> fens = randomGamePositions(20270104, 25, 160);
  ASSERT_GT(fens.size(), 3000u);
  // The output's truncation (under one unit of the output, 400 / (QA QB) centipawns) and the last one to
  // whole centipawns, toward zero; double rounding is far below either.
  const double bound = 1.0 + double(NetworkScale) / (NetworkQA * NetworkQB) + 1e-6;
  double largest = 0;
  for (const std::string& fen : fens) {
    std::uint8_t side = White;
    loadOrFail(fen, side);
    const double expected = floatEvaluation(weights, thePosition, side);
    const std::int32_t found = evaluateNetworkFresh(*net, thePosition, side);
    ASSERT_LE(std::fabs(found - expected), bound) << fen << ": " << found << " against " << expected;
    largest = std::max(largest, std::fabs(expected));
  }
  EXPECT_GT(largest, 500.0);  // the positions spread the output wide enough to show a wrong term
}

TEST_F(NetworkTest, FlippingTheColoursKeepsTheSideToMovesEvaluation) {
  const std::shared_ptr<const Network> net = makeNetwork(randomWeights(64, 9), "random");
  const std::vector<std::string> fens = randomGamePositions(1234, 20, 120);
  int differentFromMirrorImage = 0;
  for (const std::string& fen : fens) {
    std::uint8_t side = White;
    loadOrFail(fen, side);
    const std::int32_t own = evaluateNetworkFresh(*net, thePosition, side);
    const std::int32_t otherMover = evaluateNetworkFresh(*net, thePosition, side ^ 1);
    std::uint8_t flippedSide = White;
    loadOrFail(flippedFen(fen), flippedSide);
    ASSERT_EQ(evaluateNetworkFresh(*net, thePosition, flippedSide), own) << fen;
    differentFromMirrorImage += own != otherMover;
  }
  // The side to move matters: the two halves of the output are not one.
  EXPECT_GT(differentFromMirrorImage, static_cast<int>(fens.size()) / 2);
}

#if TARZO_NETWORK_AVX2
TEST(NetworkKernels, VectorAndPortableKernelsGiveTheSameNumbers) {
  std::mt19937 generator(77);
  auto fill = [&generator](AlignedShorts& block, int low, int high) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      block.data()[i] = static_cast<std::int16_t>(std::uniform_int_distribution<int>(low, high)(generator));
    }
  };
  for (const std::uint32_t hidden : {16u, 128u, 1024u}) {
    AlignedShorts in, rows, vector, portable, weights;
    in.assign(hidden);
    rows.assign(4 * static_cast<std::size_t>(hidden));
    vector.assign(hidden);
    portable.assign(hidden);
    weights.assign(2 * static_cast<std::size_t>(hidden));
    // The whole int16 range, so that sums wrap.
    fill(in, -32768, 32767);
    fill(rows, -32768, 32767);
    const std::int16_t* row[4];
    for (int r = 0; r < 4; ++r) row[r] = rows.data() + r * hidden;
    for (int adds = 0; adds <= 2; ++adds) {
      for (int removes = 0; removes <= 2; ++removes) {
        updateRowsAvx2(vector.data(), in.data(), row, adds, row + 2, removes, hidden);
        updateRowsPortable(portable.data(), in.data(), row, adds, row + 2, removes, hidden);
        ASSERT_EQ(std::memcmp(vector.data(), portable.data(), hidden * sizeof(std::int16_t)), 0)
            << hidden << " hidden, " << adds << " added, " << removes << " removed";
      }
    }
    // Accumulators below, inside and above the activation's range; then the largest sum the lanes must hold.
    AlignedShorts us, them;
    us.assign(hidden);
    them.assign(hidden);
    for (int trial = 0; trial < 20; ++trial) {
      fill(us, -300, 600);
      fill(them, -300, 600);
      fill(weights, -128, 128);
      ASSERT_EQ(outputSumAvx2(us.data(), them.data(), weights.data(), hidden),
                outputSumPortable(us.data(), them.data(), weights.data(), hidden));
    }
    for (const int sign : {1, -1}) {
      for (std::size_t i = 0; i < hidden; ++i) us.data()[i] = them.data()[i] = NetworkQA;
      for (std::size_t i = 0; i < 2 * hidden; ++i) weights.data()[i] = static_cast<std::int16_t>(128 * sign);
      const std::int64_t extreme = outputSumPortable(us.data(), them.data(), weights.data(), hidden);
      EXPECT_EQ(extreme, sign * 2LL * hidden * NetworkQA * NetworkQA * 128);
      EXPECT_EQ(outputSumAvx2(us.data(), them.data(), weights.data(), hidden), extreme) << hidden;
    }
  }
}
#else
TEST(NetworkKernels, VectorAndPortableKernelsGiveTheSameNumbers) {
  GTEST_SKIP() << "built without AVX2: only the portable kernels exist";
}
#endif

// A net whose output weights exceed what the vector output multiplies in int16 takes the portable output.
TEST_F(NetworkTest, OutputWeightsBeyondTheClippingStillEvaluateExactly) {
  NetworkWeights weights = randomWeights(32, 3);
  weights.outputWeights[5] = 3000;
  weights.outputWeights[40] = -32768;
  const std::shared_ptr<const Network> net = makeNetwork(weights, "wide");
  EXPECT_FALSE(net->outputFitsShorts);
  EXPECT_TRUE(makeNetwork(randomWeights(32, 3), "clipped")->outputFitsShorts);
  for (const char* fen : WalkStarts) {
    std::uint8_t side = White;
    loadOrFail(fen, side);
    EXPECT_NEAR(evaluateNetworkFresh(*net, thePosition, side), floatEvaluation(weights, thePosition, side), 1.03) << fen;
  }
}

std::string writeNetFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("tarzo-network-test-" + name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

TEST_F(NetworkTest, TheBuiltInNetServesUntilAFileIsChosenAndARefusedFileChangesNothing) {
  NetworkWeights builtIn;
  std::string error;
  ASSERT_TRUE(parseNetwork(EmbeddedNetworkBytes, EmbeddedNetworkSize, builtIn, error)) << error;
  ASSERT_TRUE(chooseNetworkFile(builtInNetworkName(), error));
  EXPECT_EQ(networkInUse()->name, builtInNetworkName());
  EXPECT_EQ(networkInUse()->hidden, builtIn.hidden);

  const std::vector<std::uint8_t> good = serialiseNetwork(randomWeights(32, 1));
  const std::string goodPath = writeNetFile("good.nnue", good);
  ASSERT_TRUE(chooseNetworkFile(goodPath.c_str(), error)) << error;
  const std::shared_ptr<const Network> chosen = networkInUse();
  EXPECT_EQ(chosen->name, goodPath);
  EXPECT_EQ(chosen->hidden, 32u);

  std::vector<std::uint8_t> damaged = good;
  damaged[100] ^= 1;
  const std::string damagedPath = writeNetFile("damaged.nnue", damaged);
  EXPECT_FALSE(chooseNetworkFile(damagedPath.c_str(), error));
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
  EXPECT_FALSE(chooseNetworkFile("/nonexistent/net.nnue", error));
  EXPECT_NE(error.find("cannot open /nonexistent/net.nnue"), std::string::npos) << error;
  EXPECT_EQ(networkInUse(), chosen);

  // A search started on the chosen net keeps it whatever is chosen after.
  NetworkEvaluator evaluator;
  evaluator.newRoot(thePosition);
  ASSERT_TRUE(chooseNetworkFile("", error));
  EXPECT_EQ(networkInUse()->name, builtInNetworkName());
  EXPECT_EQ(&evaluator.network(), chosen.get());
  std::filesystem::remove(goodPath);
  std::filesystem::remove(damagedPath);
}

}  // namespace
