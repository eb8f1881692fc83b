// tarzo-train: trains the (768 -> H) x 2 -> 1 network on data files of 32-byte records and exports each epoch's net.
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "trainer.h"

namespace {

// Turns the command line into TrainOptions, runs the training and maps its outcome to the exit
// status. readOptions rejects the whole command on the first thing it cannot accept, and main then
// prints the usage text. The signal handlers and the training loop share one atomic flag: a signal
// sets it, and the loop polls it between batches, saves and returns unfinished.
constexpr const char* UsageText =
    "usage: tarzo-train DATA... --out DIR [--hidden H] [--epochs N] [--batch N] [--lr R] [--final-lr R]\n"
    "         [--lambda L] [--weight-decay D] [--threads N] [--seed S] [--max-score CP] [--validation SHARE]\n"
    "         [--grid-epochs K] [--limit N] [--checkpoint-minutes M] [--report-seconds S]\n"
    "  DATA: data files, or directories whose *.bin files are read. Each epoch writes DIR/epoch-N.nnue,\n"
    "  DIR/latest.nnue and DIR/checkpoint.bin; the same command again resumes a stopped run.\n"
    "  Exit status: 0 all epochs done, 1 an error, 2 bad arguments, 3 stopped by a signal (resumable).\n";
constexpr int MaxThreads = 256;
constexpr int StoppedStatus = 3;

std::atomic<bool> stopRequested{false};

// Does nothing but the atomic store, since little else is allowed in a signal handler; saving is
// left to the training loop.
void requestStop(int) { stopRequested.store(true); }

// The whole text must be a number within the inclusive range: "12x" and an empty text fail, "1e3"
// passes, and NaN fails both comparisons.
bool number(const char* text, double low, double high, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value >= low && value <= high;
}

// Reads the options after the data; false on anything unknown or out of range.
bool readOptions(int argc, char** argv, nnue::TrainOptions& options) {
  for (int i = 1; i < argc; i++) {
    const std::string name = argv[i];
    // Anything without a leading "--" is data, wherever it stands among the options.
    if (name.rfind("--", 0) != 0) {
      options.inputs.push_back(name);
      continue;
    }
    // Every option takes a value, so one at the very end is an error.
    if (i + 1 >= argc) return false;
    const char* text = argv[++i];
    double value = 0;
    if (name == "--out") {
      options.outDir = text;
    } else if (name == "--hidden" && number(text, NetworkHiddenStep, NetworkMaxHidden, value) &&
               static_cast<std::uint32_t>(value) % NetworkHiddenStep == 0) {
      options.hidden = static_cast<std::uint32_t>(value);
    } else if (name == "--epochs" && number(text, 1, 100000, value)) {
      options.epochs = static_cast<int>(value);
    } else if (name == "--batch" && number(text, 1, 1 << 24, value)) {
      options.batchSize = static_cast<std::size_t>(value);
    } else if (name == "--lr" && number(text, 1e-9, 10, value)) {
      options.rate = value;
    } else if (name == "--final-lr" && number(text, 0, 10, value)) {
      options.finalRate = value;
    } else if (name == "--lambda" && number(text, 0, 1, value)) {
      options.lambda = value;
    } else if (name == "--weight-decay" && number(text, 0, 1, value)) {
      options.weightDecay = value;
    } else if (name == "--threads" && number(text, 1, MaxThreads, value)) {
      options.threads = static_cast<int>(value);
    } else if (name == "--seed" && number(text, 0, 1e15, value)) {
      // The bound of 1e15 lies below 2^53, so each whole seed passes through the double unchanged.
      options.seed = static_cast<std::uint64_t>(value);
    } else if (name == "--max-score" && number(text, 0, 32767, value)) {
      options.filter.maxScore = static_cast<int>(value);
    } else if (name == "--validation" && number(text, 0, 0.5, value)) {
      options.filter.validationShare = value;
    } else if (name == "--grid-epochs" && number(text, 0, 100000, value)) {
      options.gridEpochs = static_cast<int>(value);
    } else if (name == "--limit" && number(text, 1, 4e9, value)) {
      options.filter.maxPositions = static_cast<std::size_t>(value);
    } else if (name == "--checkpoint-minutes" && number(text, 0, 1e6, value)) {
      // With 0 a checkpoint is due after every batch.
      options.checkpointSeconds = value * 60;
    } else if (name == "--report-seconds" && number(text, 0, 1e6, value)) {
      options.reportSeconds = value;
    } else {
      // Also reached by a known option whose value is out of range, because its branch tests both
      // together.
      return false;
    }
  }
  return !options.inputs.empty() && !options.outDir.empty();
}

}  // namespace

int main(int argc, char** argv) {
  nnue::TrainOptions options;
  if (!readOptions(argc, argv, options)) {
    std::cerr << UsageText;
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = requestStop;
  // Installed before training starts, so a signal that arrives while the data loads is remembered
  // and acted on once a batch is done.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  options.stopRequest = &stopRequested;
  const nnue::TrainResult result = nnue::train(options, std::cout);
  if (!result.ok) {
    std::cerr << "tarzo-train: " << result.error << "\n";
    return 1;
  }
  // A stopped run is ok but not finished; the separate status lets a script tell it from an error
  // and start it again.
  return result.finished ? 0 : StoppedStatus;
}
