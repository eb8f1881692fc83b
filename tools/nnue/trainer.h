// The training run: options, Adam with clipping, the learning rate's schedule, checkpoints, and the export of each epoch's net.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "dataset.h"
#include "network.h"

namespace nnue {

struct TrainOptions {
  std::vector<std::string> inputs;  // data files or directories
  std::string outDir;               // checkpoint, nets and log
  DataFilter filter;
  std::uint32_t hidden = 128;
  int epochs = 10;
  std::size_t batchSize = 16384;
  double rate = 1e-3;       // the learning rate at the start, decayed along a cosine ...
  double finalRate = 1e-5;  // ... to this at the end of the last epoch
  double lambda = 0.3;      // the game result's weight in the target
  double weightDecay = 0;   // AdamW's decoupled decay, per unit of learning rate
  int gridEpochs = 1;      // the last epochs hold the output weights on their quantisation grid (not all epochs)
  int threads = 1;
  std::uint64_t seed = 1;
  double checkpointSeconds = 300;    // within an epoch; every epoch's end writes one as well
  double reportSeconds = 10;         // between progress lines
  std::size_t stopAfterBatches = 0;  // stop (with a checkpoint) after this many batches of this run; 0 never
  const std::atomic<bool>* stopRequest = nullptr;  // set by a signal: stop at the next batch with a checkpoint
};

struct TrainResult {
  bool ok = false;
  bool finished = false;  // every epoch done (else stopped by a request, with a checkpoint to resume from)
  std::string error;
  int epochsDone = 0;
  std::vector<double> trainingLoss;    // per epoch finished in this run
  std::vector<double> validationLoss;  // before the first epoch of this run, then after each epoch
  FloatNetwork net;
};

// The file names under the output directory.
std::string checkpointPath(const std::string& outDir);
std::string epochNetPath(const std::string& outDir, int epoch);
std::string latestNetPath(const std::string& outDir);

// Mean loss of a net over the records named by indices, on threads.
double meanLoss(const FloatNetwork& net, const Dataset& data, const std::vector<std::uint32_t>& indices, double lambda,
                int threads);

// Loads the data and trains; resumes from outDir's checkpoint when there is one (it must be of the same
// hidden size, seed and batch size). Progress and epoch lines go to log.
TrainResult train(const TrainOptions& options, std::ostream& log);

// The same on data already in memory.
TrainResult trainOn(const Dataset& data, const TrainOptions& options, std::ostream& log);

// The float net of a checkpoint (for comparing the engine's integer inference with it); false with the reason.
bool loadCheckpointNetwork(const std::string& path, FloatNetwork& net, std::string& error);

// Writes the quantised net atomically (a temporary file renamed); false with the reason.
bool exportNetwork(const FloatNetwork& net, const std::string& path, std::string& error);

}  // namespace nnue
