// The training loop: shuffled batches split over threads, Adam with clipping, a cosine schedule, checkpoints and exports.
#include "trainer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace nnue {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Trains the network over shuffled epochs and keeps enough on disk to go on after a stop. Run::go
// starts fresh or from a checkpoint, then for each epoch rebuilds the order, runs trainBatch over
// it and lets finishEpoch validate, export and save. trainBatch uses the worker pool twice: first
// the threads gather gradients into buffers of their own while the net is only read, then they
// share out Adam's step over separate parameter ranges. TrainingState holds what must survive a
// stop; gradients are zero between batches and need no saving.
constexpr float AdamBeta1 = 0.9f;
constexpr float AdamBeta2 = 0.999f;
constexpr float AdamEpsilon = 1e-8f;
constexpr double Pi = 3.14159265358979323846;
constexpr char CheckpointMagic[4] = {'T', 'Z', 'T', 'C'};
// Progress goes to disk byte for byte, so a change to its fields must come with a new version, or
// old files would be misread.
constexpr std::uint32_t CheckpointVersion = 1;
constexpr std::size_t PositionPiece = 256;    // positions a thread takes at a time
constexpr std::size_t ParameterPiece = 8192;  // parameters of Adam's step a thread takes at a time

// The caller is worker 0; the others wait for each job and the caller waits for them all.
class WorkerPool {
 public:
  // With one thread no worker is started and run simply calls the job on the caller.
  explicit WorkerPool(int threads) {
    for (int i = 1; i < threads; i++) workers_.emplace_back([this, i] { loop(i); });
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the lock, so that a worker between testing the condition and falling asleep
      // cannot miss it.
      quit_ = true;
    }
    start_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  int size() const { return static_cast<int>(workers_.size()) + 1; }
  // Keeps only a pointer to the job. That holds because run does not return before every worker
  // has finished with it. Calls must not overlap: one job, one pending count and one generation
  // are shared by all.
  void run(const std::function<void(int)>& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      pending_ = static_cast<int>(workers_.size());
      // The new number is what tells each worker that this job is one it has not done yet.
      generation_++;
    }
    start_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    // Taking the mutex after the workers' last decrement also makes all their writes visible to
    // the caller.
    done_.wait(lock, [this] { return pending_ == 0; });
  }

 private:
  void loop(int index) {
    // Starts at 0 like generation_, so a thread that gets going only after the first run call
    // still finds that job.
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition covers spurious wake-ups and a notification sent before the wait began.
        start_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        job = job_;
      }
      (*job)(index);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* job_ = nullptr;
  std::uint64_t generation_ = 0;
  int pending_ = 0;
  bool quit_ = false;
};

// Part `part` of `parts` of [0, count).
std::size_t partStart(std::size_t count, int part, int parts) {
  // Neighbouring parts meet exactly and differ by at most one item: 10 items in 3 parts start at
  // 0, 3 and 6 and end at 10.
  return count * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
}

// The epoch's order: a Fisher-Yates shuffle seeded by the run's seed and the epoch, so a resumed run repeats it.
std::vector<std::uint32_t> epochOrder(const std::vector<std::uint32_t>& training, std::uint64_t seed, int epoch) {
  // Shuffles a fresh copy of the same list each time, so any epoch's order can be rebuilt without
  // going through the earlier ones.
  std::vector<std::uint32_t> order = training;
  std::uint64_t state = seed * 0x2545F4914F6CDD1Dull + static_cast<std::uint64_t>(epoch) + 1;
  // Position i - 1 is swapped with one of the first i entries; a list of one entry or none is left
  // alone.
  for (std::size_t i = order.size(); i > 1; i--) std::swap(order[i - 1], order[splitMix(state) % i]);
  return order;
}

// Cosine from the first rate to the final one over the whole run, by the share of batches done.
double rateAt(const TrainOptions& options, int epoch, std::size_t batch, std::size_t batchesPerEpoch) {
  // Halfway through the run the cosine is 0 and the rate lies midway: from 0.001 down to 0, epoch
  // 5 of 10 starts at 0.0005.
  const double done = (epoch + static_cast<double>(batch) / static_cast<double>(batchesPerEpoch)) / options.epochs;
  return options.finalRate + (options.rate - options.finalRate) * 0.5 * (1 + std::cos(Pi * std::min(done, 1.0)));
}

std::string clockText(double seconds) {
  const long total = std::lround(std::max(seconds, 0.0));
  char text[32];
  // 3725 seconds print as 1:02:05; a negative time is shown as 0:00:00.
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

// The counters of a run, written as they are at the head of its checkpoint.
struct Progress {
  char magic[4];
  std::uint32_t version, hidden, epochs;
  std::uint64_t seed, batchSize;
  std::uint64_t step;           // Adam's steps so far
  std::uint64_t batch;          // batches finished of the current epoch
  std::uint64_t lossCount;      // positions of the current epoch so far ...
  std::uint64_t trainingCount;  // training positions when it was written
  std::int32_t epoch;           // epochs finished
  // Fills the gap before the 8-byte lossSum, so the 80 bytes hold no padding with undefined
  // content that would enter the checksum.
  std::int32_t reserved;
  double lossSum;  // ... and the sum of their losses
};

// Everything a stopped run needs to go on as if it had not stopped.
struct TrainingState {
  FloatNetwork net;
  // Both run parallel to net.params: entry j belongs to parameter j.
  std::vector<float> mean, square;  // Adam's moments
  Progress progress{};
};

template <typename T>
void append(std::vector<std::uint8_t>& out, const T* values, std::size_t count) {
  // Copies the raw memory, so T must be trivially copyable and the file has the byte order of this
  // machine.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(values);
  out.insert(out.end(), bytes, bytes + sizeof(T) * count);
}

bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  // Written beside the target and then renamed over it, so a reader finds the old file or the new
  // one, and a failed write leaves the old one in place.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings a buffered write's failure to light before the rename. A stream that could
    // not be opened fails here too.
    if (!out.flush()) {
      error = "cannot write " + temporary;
      return false;
    }
  }
  std::error_code failure;
  fs::rename(temporary, path, failure);
  if (failure) {
    error = "cannot rename " + temporary + " to " + path + ": " + failure.message();
    return false;
  }
  return true;
}

// Fills in the fields that identify the run; the counters are already kept up to date by training.
// The file holds the header, parameters, means, squares and a checksum over all of that. It must
// be called between batches, when the counters and the parameters agree.
bool saveCheckpoint(TrainingState& state, const TrainOptions& options, std::string& error) {
  Progress& progress = state.progress;
  std::memcpy(progress.magic, CheckpointMagic, sizeof(progress.magic));
  progress.version = CheckpointVersion;
  progress.hidden = state.net.hidden;
  progress.epochs = static_cast<std::uint32_t>(options.epochs);
  progress.seed = options.seed;
  progress.batchSize = options.batchSize;
  std::vector<std::uint8_t> bytes;
  append(bytes, &progress, 1);
  append(bytes, state.net.params.data(), state.net.params.size());
  append(bytes, state.mean.data(), state.mean.size());
  append(bytes, state.square.data(), state.square.size());
  const std::uint32_t checksum = networkChecksum(bytes.data(), bytes.size());
  append(bytes, &checksum, 1);
  return writeAtomically(checkpointPath(options.outDir), bytes, error);
}

// False with the reason for a file that is no whole checkpoint.
bool readCheckpoint(const std::string& path, TrainingState& state, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Progress header{};
  // Ensures that the header and the 4-byte checksum can be copied out before anything in them is
  // looked at.
  if (bytes.size() < sizeof(header) + 4) {
    error = path + " is no checkpoint (too short)";
    return false;
  }
  std::memcpy(&header, bytes.data(), sizeof(header));
  const std::size_t count = parameterCount(header.hidden);
  std::uint32_t checksum = 0;
  std::memcpy(&checksum, bytes.data() + bytes.size() - 4, 4);
  // The size must match the hidden size the header claims: with 768 inputs and hidden 256 it is 80
  // + 12 * 197377 + 4 = 2368608 bytes. The checksum over the file comes last, after the cheap
  // tests.
  if (std::memcmp(header.magic, CheckpointMagic, 4) != 0 || header.version != CheckpointVersion || header.hidden == 0 ||
      header.hidden > NetworkMaxHidden || bytes.size() != sizeof(header) + 3 * 4 * count + 4 ||
      checksum != networkChecksum(bytes.data(), bytes.size() - 4)) {
    error = path + " is damaged or no checkpoint of this trainer";
    return false;
  }
  // state is changed only from here on, after every test has passed.
  state.net.hidden = header.hidden;
  const auto* floats = reinterpret_cast<const float*>(bytes.data() + sizeof(header));
  state.net.params.assign(floats, floats + count);
  state.mean.assign(floats + count, floats + 2 * count);
  state.square.assign(floats + 2 * count, floats + 3 * count);
  state.progress = header;
  return true;
}

// The same, refusing a checkpoint of another run.
bool loadCheckpoint(const std::string& path, const TrainOptions& options, TrainingState& state, std::ostream& log,
                    std::string& error) {
  if (!readCheckpoint(path, state, error)) return false;
  const Progress& header = state.progress;
  // The scratch buffers are sized by the options' hidden count, and seed and batch size decide
  // which positions a batch number stands for. The other options are not stored and may change
  // between runs.
  if (header.hidden != options.hidden || header.seed != options.seed || header.batchSize != options.batchSize) {
    error = path + " belongs to another run (hidden " + std::to_string(header.hidden) + ", seed " +
            std::to_string(header.seed) + ", batch " + std::to_string(header.batchSize) +
            "): give those options to resume it, or another output directory";
    return false;
  }
  // Only noted: the saved counters stay valid, but rateAt and outputHeld both work from the total
  // number of epochs.
  if (header.epochs != static_cast<std::uint32_t>(options.epochs)) {
    log << "note: the checkpoint was of a run of " << header.epochs << " epochs, this one has " << options.epochs
        << ": the learning rate's schedule changes\n";
  }
  return true;
}

// Adam's step over parameters [begin, end): the threads' gradients summed (and cleared), clipped after.
// With the output weights held, those keep their values.
void adamStep(TrainingState& state, std::vector<std::vector<float>>& grads, std::size_t begin, std::size_t end,
              float scale, float rate, float decay, bool outputHeld) {
  const auto step = static_cast<double>(state.progress.step);
  // The step must already be counted, since step 0 would divide by zero. In step 1 the mean is 0.1
  // g and stepSize about 10 times the rate, while the corrected root of the square is about |g|,
  // so the parameter moves by about the rate whatever the gradient's size.
  const auto stepSize = static_cast<float>(rate / (1 - std::pow(AdamBeta1, step)));
  const auto squareCorrection = static_cast<float>(1 / (1 - std::pow(AdamBeta2, step)));
  float* __restrict params = state.net.params.data();
  float* __restrict mean = state.mean.data();
  float* __restrict square = state.square.data();
  // The output bias is the last parameter and is not clipped; a piece holding nothing else makes
  // the clipping loop empty.
  const std::size_t clippedEnd = std::min(end, state.net.outputBiasAt());
  // The other threads' gradients into the first's, one plain loop each so that they vectorise.
  float* __restrict sum = grads.front().data();
  // Calls for separate ranges touch separate elements of every buffer, so several threads can do
  // this at once without a lock.
  for (std::size_t t = 1; t < grads.size(); t++) {
    float* __restrict part = grads[t].data();
    for (std::size_t j = begin; j < end; j++) {
      sum[j] += part[j];
      part[j] = 0;
    }
  }
  const auto update = [&](std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to; j++) {
      // The scale is one over the batch's positions, which makes this the mean gradient.
      const float g = sum[j] * scale;
      mean[j] = AdamBeta1 * mean[j] + (1 - AdamBeta1) * g;
      square[j] = AdamBeta2 * square[j] + (1 - AdamBeta2) * g * g;
      // The decay acts on the parameter directly and does not enter the moments, so Adam's scaling
      // does not distort it.
      params[j] -=
          stepSize * mean[j] / (std::sqrt(square[j] * squareCorrection) + AdamEpsilon) + rate * decay * params[j];
    }
  };
  if (outputHeld) {
    // Clamping to the piece covers each way it can overlap the held range. For a piece [0, 100)
    // and held weights [60, 80), [0, 60) and [80, 100) are updated; a piece wholly inside updates
    // nothing. The output bias lies after the held range and goes on learning.
    const std::size_t heldBegin = std::clamp(state.net.outputWeightsAt(), begin, end);
    const std::size_t heldEnd = std::clamp(state.net.outputBiasAt(), begin, end);
    update(begin, heldBegin);
    update(heldEnd, end);
  } else {
    update(begin, end);
  }
  // Covers the held range as well, where gradients were gathered but not used; otherwise they
  // would pile up in the next batch.
  std::fill(sum + begin, sum + end, 0.0f);
  for (std::size_t j = begin; j < clippedEnd; j++) params[j] = std::clamp(params[j], -WeightClip, WeightClip);
}

// The output weights on the quantisation grid: what the engine's net holds, so the float net's output
// differs from the engine's only by the first layer's rounding.
void snapOutputWeights(FloatNetwork& net) {
  // Snapping weights already on the grid changes nothing, so it may be repeated at the start of
  // each held epoch.
  for (std::size_t i = net.outputWeightsAt(); i < net.outputBiasAt(); i++) {
    net.params[i] = static_cast<float>(std::round(static_cast<double>(net.params[i]) * NetworkQB) / NetworkQB);
  }
}

// One training run from start to result. It keeps references to the data, options and log, which
// must outlive it, and owns one gradient buffer, one Scratch and one loss slot for each pool
// thread, all indexed by the worker's number. Outside the pool's jobs only the calling thread
// touches its state.
class Run {
 public:
  Run(const Dataset& data, const TrainOptions& options, std::ostream& log)
      : data_(data),
        options_(options),
        log_(log),
        pool_(options.threads),
        grads_(static_cast<std::size_t>(options.threads)),
        scratch_(static_cast<std::size_t>(options.threads), Scratch(options.hidden)),
        losses_(static_cast<std::size_t>(options.threads)) {}

  TrainResult go();

 private:
  bool start(std::string& error);
  void trainBatch(const std::vector<std::uint32_t>& order, std::size_t begin, std::size_t count, double rate);
  bool finishEpoch(TrainResult& result, std::string& error);
  // The last epochs fit the first layer to output weights held on their quantisation grid.
  bool outputHeld() const {
    // With 10 epochs and gridEpochs 3 this holds once 7 epochs are done, that is from the eighth
    // on. The min leaves at least the first epoch free, and a run of a single epoch never holds
    // the weights.
    return options_.epochs > 1 && state_.progress.epoch >= options_.epochs - std::min(options_.gridEpochs, options_.epochs - 1);
  }
  bool stopNow() const {
    return (options_.stopRequest != nullptr && options_.stopRequest->load()) ||
           (options_.stopAfterBatches != 0 && batchesThisRun_ >= options_.stopAfterBatches);
  }
  void reportProgress(std::size_t batchesPerEpoch);

  const Dataset& data_;
  const TrainOptions& options_;
  std::ostream& log_;
  WorkerPool pool_;
  TrainingState state_;
  // One entry per parameter for each thread, all zero between batches: adamStep clears what it has
  // used.
  std::vector<std::vector<float>> grads_;
  std::vector<Scratch> scratch_;
  std::vector<double> losses_;
  // This and the next count since the process started and are not saved, unlike the counters in
  // state_.progress.
  std::size_t batchesThisRun_ = 0;
  std::size_t positionsThisRun_ = 0;
  Clock::time_point runStart_ = Clock::now();
  Clock::time_point epochStart_ = Clock::now();
  Clock::time_point lastReport_ = Clock::now();
  Clock::time_point lastCheckpoint_ = Clock::now();
};

bool Run::start(std::string& error) {
  std::error_code failure;
  fs::create_directories(options_.outDir, failure);
  if (failure) {
    error = "cannot make the output directory " + options_.outDir + ": " + failure.message();
    return false;
  }
  const std::string path = checkpointPath(options_.outDir);
  // The mere presence of a checkpoint decides to resume. One that is damaged or of another run
  // ends with an error and is not replaced by a fresh start.
  if (fs::exists(path)) {
    if (!loadCheckpoint(path, options_, state_, log_, error)) return false;
    log_ << "resuming from " << path << " at epoch " << state_.progress.epoch + 1 << ", batch " << state_.progress.batch
         << "\n";
    // At batch 0 no order has been begun, so changed data needs no note.
    if (state_.progress.trainingCount != data_.training.size() && state_.progress.batch != 0) {
      log_ << "note: the data has changed since the checkpoint (" << state_.progress.trainingCount
           << " training positions, now " << data_.training.size()
           << "): this epoch's order differs from the one begun\n";
    }
  } else {
    state_.net = randomNetwork(options_.hidden, options_.seed);
    state_.mean.assign(state_.net.params.size(), 0.0f);
    state_.square.assign(state_.net.params.size(), 0.0f);
  }
  for (std::vector<float>& grad : grads_) grad.assign(state_.net.params.size(), 0.0f);
  // Must follow the comparison above, which needs the old count.
  state_.progress.trainingCount = data_.training.size();
  return true;
}

// Threads take small pieces of the batch and of the parameters as they come free, so that one thread the
// machine's other work holds up delays only its piece. With one thread the order is fixed (the sums of
// several threads' pieces may round differently from run to run).
void Run::trainBatch(const std::vector<std::uint32_t>& order, std::size_t begin, std::size_t count, double rate) {
  // Two jobs, one after the other: the pool returns from the first only when all gradients are in,
  // so no thread reads a parameter that another is already changing.
  std::atomic<std::size_t> nextPosition{0};
  const std::function<void(int)> gradients = [&](int t) {
    record::Position position;
    double loss = 0;
    float* grad = grads_[static_cast<std::size_t>(t)].data();
    Scratch& scratch = scratch_[static_cast<std::size_t>(t)];
    // Each fetch_add hands out a piece nobody else gets. A batch of 1000 is taken as 0, 256, 512
    // and 768, the last ending at 1000; the next value, 1024, sends the thread home.
    for (std::size_t from; (from = nextPosition.fetch_add(PositionPiece)) < count;) {
      for (std::size_t i = begin + from; i < begin + std::min(from + PositionPiece, count); i++) {
        data_.position(order[i], position);
        loss += addPositionGradient(state_.net, position, options_.lambda, scratch, grad);
      }
    }
    // Kept in a local until now, so threads do not keep writing to neighbouring slots. It
    // overwrites the last batch's value, which saves a reset.
    losses_[static_cast<std::size_t>(t)] = loss;
  };
  pool_.run(gradients);
  // Between the two jobs, because adamStep's bias correction counts the current step.
  state_.progress.step++;
  const std::size_t params = state_.net.params.size();
  std::atomic<std::size_t> nextParameter{0};
  const std::function<void(int)> update = [&](int) {
    for (std::size_t from; (from = nextParameter.fetch_add(ParameterPiece)) < params;) {
      // Divides by this batch's own count, as the last batch of an epoch may be short.
      adamStep(state_, grads_, from, std::min(from + ParameterPiece, params), 1.0f / static_cast<float>(count),
               static_cast<float>(rate), static_cast<float>(options_.weightDecay), outputHeld());
    }
  };
  pool_.run(update);
  for (const double loss : losses_) state_.progress.lossSum += loss;
  state_.progress.lossCount += count;
  batchesThisRun_++;
  positionsThisRun_ += count;
}

void Run::reportProgress(std::size_t batchesPerEpoch) {
  const Clock::time_point now = Clock::now();
  // With reportSeconds 0 every batch is reported.
  if (std::chrono::duration<double>(now - lastReport_).count() < options_.reportSeconds) return;
  lastReport_ = now;
  const double elapsed = std::chrono::duration<double>(now - runStart_).count();
  const double speed = static_cast<double>(positionsThisRun_) / std::max(elapsed, 1e-9);
  // Counts each batch left as a full one, so a short last batch makes the estimate slightly high.
  const double epochLeft = static_cast<double>((batchesPerEpoch - state_.progress.batch) * options_.batchSize);
  const double runLeft = epochLeft + static_cast<double>(options_.epochs - state_.progress.epoch - 1) *
                                         static_cast<double>(data_.training.size());
  char line[256];
  std::snprintf(line, sizeof line,
                "epoch %d/%d  batch %llu/%zu  loss %.6f  %.0f positions/s  epoch left %s  run left %s\n",
                state_.progress.epoch + 1, options_.epochs, static_cast<unsigned long long>(state_.progress.batch),
                batchesPerEpoch,
                state_.progress.lossSum / static_cast<double>(std::max<std::uint64_t>(state_.progress.lossCount, 1)),
                speed, clockText(epochLeft / speed).c_str(), clockText(runLeft / speed).c_str());
  log_ << line << std::flush;
}

bool Run::finishEpoch(TrainResult& result, std::string& error) {
  // An average over the epoch, each batch measured before its own update, whereas the validation
  // loss is measured on the net as it now stands.
  const double trainingLoss =
      state_.progress.lossSum / static_cast<double>(std::max<std::uint64_t>(state_.progress.lossCount, 1));
  const double validationLoss = meanLoss(state_.net, data_, data_.validation, options_.lambda, options_.threads);
  // Counted before the files are written, so the names start at epoch 1 and the checkpoint points
  // at batch 0 of the next epoch. The sums are reset only after the mean has been taken.
  state_.progress.epoch++;
  state_.progress.batch = 0;
  state_.progress.lossSum = 0;
  state_.progress.lossCount = 0;
  const std::string net = epochNetPath(options_.outDir, state_.progress.epoch);
  // The checkpoint comes last: one that counts this epoch as done is written only after both nets
  // were.
  if (!exportNetwork(state_.net, net, error) || !exportNetwork(state_.net, latestNetPath(options_.outDir), error) ||
      !saveCheckpoint(state_, options_, error)) {
    return false;
  }
  lastCheckpoint_ = Clock::now();
  result.trainingLoss.push_back(trainingLoss);
  result.validationLoss.push_back(validationLoss);
  const double elapsed = std::chrono::duration<double>(lastCheckpoint_ - runStart_).count();
  const double speed = static_cast<double>(positionsThisRun_) / std::max(elapsed, 1e-9);
  const double left =
      static_cast<double>(options_.epochs - state_.progress.epoch) * static_cast<double>(data_.training.size());
  char line[320];
  std::snprintf(
      line, sizeof line,
      "epoch %d/%d done: training loss %.6f  validation loss %.6f  %.1f s  %.0f positions/s  wrote %s  run left %s\n",
      state_.progress.epoch, options_.epochs, trainingLoss, validationLoss,
      std::chrono::duration<double>(lastCheckpoint_ - epochStart_).count(), speed, net.c_str(),
      clockText(left / speed).c_str());
  log_ << line << std::flush;
  // Appended, so a resumed run carries on the same log.
  std::ofstream(options_.outDir + "/train.log", std::ios::app) << line;
  epochStart_ = lastCheckpoint_;
  return true;
}

TrainResult Run::go() {
  TrainResult result;
  if (!start(result.error)) return result;
  // Rounded up: 1000 positions in batches of 300 make 4 batches, the last of 100.
  const std::size_t batchesPerEpoch = (data_.training.size() + options_.batchSize - 1) / options_.batchSize;
  // The loss before any training in this process goes first, so validationLoss holds one entry
  // more than trainingLoss.
  result.validationLoss.push_back(meanLoss(state_.net, data_, data_.validation, options_.lambda, options_.threads));
  char line[160];
  std::snprintf(line, sizeof line,
                "%zu training and %zu validation positions, %zu batches an epoch; validation loss %.6f\n",
                data_.training.size(), data_.validation.size(), batchesPerEpoch, result.validationLoss.front());
  log_ << line << std::flush;
  if (data_.validation.empty())
    log_ << "note: no positions are held out for validation (more data, or a larger share)\n";
  runStart_ = epochStart_ = lastReport_ = Clock::now();  // the speed is the training's, not the start's
  while (state_.progress.epoch < options_.epochs) {
    // The order is not in the checkpoint; a run resumed in mid-epoch rebuilds it and goes on at
    // the saved batch.
    const std::vector<std::uint32_t> order = epochOrder(data_.training, options_.seed, state_.progress.epoch);
    // Before the epoch's first update, since from then on the updates pass these weights by.
    if (outputHeld()) snapOutputWeights(state_.net);
    while (state_.progress.batch < batchesPerEpoch) {
      const std::size_t begin = state_.progress.batch * options_.batchSize;
      const double rate = rateAt(options_, state_.progress.epoch, state_.progress.batch, batchesPerEpoch);
      trainBatch(order, begin, std::min(options_.batchSize, order.size() - begin), rate);
      state_.progress.batch++;
      reportProgress(batchesPerEpoch);
      // A stop asked for during an epoch's last batch waits until finishEpoch has run.
      const bool stop = state_.progress.batch < batchesPerEpoch && stopNow();
      const bool due =
          std::chrono::duration<double>(Clock::now() - lastCheckpoint_).count() >= options_.checkpointSeconds;
      // A checkpoint that falls due after the last batch is saved with the batch count full;
      // resuming from it skips the inner loop and goes straight to finishEpoch.
      if (stop || due) {
        if (!saveCheckpoint(state_, options_, result.error)) return result;
        lastCheckpoint_ = Clock::now();
      }
      if (stop) break;
    }
    // Too few batches here means that the inner loop was left by a stop, so the epoch must not be
    // counted.
    if (state_.progress.batch < batchesPerEpoch) break;
    if (!finishEpoch(result, result.error)) return result;
    // finishEpoch has just saved a checkpoint, so nothing more is written. After the final epoch
    // the request is ignored and the run counts as finished.
    if (state_.progress.epoch < options_.epochs && stopNow()) break;
  }
  // A stopped run is a success too; finished tells the two apart.
  result.ok = true;
  result.finished = state_.progress.epoch >= options_.epochs;
  result.epochsDone = state_.progress.epoch;
  if (!result.finished) {
    log_ << "stopped at epoch " << state_.progress.epoch + 1 << ", batch " << state_.progress.batch
         << "; the checkpoint " << checkpointPath(options_.outDir) << " resumes it (the same command again)\n";
  }
  result.net = state_.net;
  return result;
}

}  // namespace

std::string checkpointPath(const std::string& outDir) { return outDir + "/checkpoint.bin"; }
// The epoch is the number finished, so the first net is epoch-1.nnue.
std::string epochNetPath(const std::string& outDir, int epoch) {
  return outDir + "/epoch-" + std::to_string(epoch) + ".nnue";
}
std::string latestNetPath(const std::string& outDir) { return outDir + "/latest.nnue"; }

double meanLoss(const FloatNetwork& net, const Dataset& data, const std::vector<std::uint32_t>& indices, double lambda,
                int threads) {
  // Avoids dividing by zero; a loss of 0 here means no positions, not a perfect net.
  if (indices.empty()) return 0;
  // Each thread adds to its own slot over a fixed part, and the slots are added in order, so the
  // same thread count gives the same sum each time.
  std::vector<double> sums(static_cast<std::size_t>(threads), 0.0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; t++) {
    // t is captured by value because the loop changes it while the thread is starting.
    workers.emplace_back([&, t] {
      Scratch scratch(net.hidden);
      record::Position position;
      for (std::size_t i = partStart(indices.size(), t, threads); i < partStart(indices.size(), t + 1, threads); i++) {
        data.position(indices[i], position);
        sums[static_cast<std::size_t>(t)] += positionLoss(net, position, lambda, scratch);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  double sum = 0;
  for (const double part : sums) sum += part;
  return sum / static_cast<double>(indices.size());
}

// Takes the net alone from a checkpoint, without comparing it to any options; net is left as it
// was on failure.
bool loadCheckpointNetwork(const std::string& path, FloatNetwork& net, std::string& error) {
  TrainingState state;
  if (!readCheckpoint(path, state, error)) return false;
  net = std::move(state.net);
  return true;
}

// Writes the rounded integer weights; the full floats are kept only in the checkpoint.
bool exportNetwork(const FloatNetwork& net, const std::string& path, std::string& error) {
  return writeAtomically(path, serialiseNetwork(quantiseNetwork(net)), error);
}

TrainResult trainOn(const Dataset& data, const TrainOptions& options, std::ostream& log) {
  Run run(data, options, log);
  return run.go();
}

// Loads all the data into memory before training. The loader's notes on skipped records go to the
// same log, ahead of the totals.
TrainResult train(const TrainOptions& options, std::ostream& log) {
  Dataset data;
  TrainResult result;
  if (!loadDataset(options.inputs, options.filter, data, log, result.error)) return result;
  log << data.read << " records read, " << data.bad << " without a position, " << data.filtered
      << " beyond the score bound of " << options.filter.maxScore << "\n";
  return trainOn(data, options, log);
}

}  // namespace nnue
