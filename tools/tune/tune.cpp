// tarzo-tune: fits the modern evaluation's weights to self-play results (sigmoid of the score against the result, Adam) and writes the table back as source.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "modern/eval_weights.h"
#include "modern/evaluation.h"

namespace {

constexpr const char* UsageText =
    "usage: tarzo-tune DATA --output FILE [--epochs N] [--rate R] [--threads N] [--limit N]\n"
    "  DATA: lines \"FEN;result\", result 1.0, 0.5 or 0.0 from White's view (tarzo-tool selfplay writes them);\n"
    "  every tenth line is held out of the fit and its error reported\n";
constexpr int DefaultEpochs = 600;
constexpr double DefaultRate = 1.0;
constexpr int DefaultThreads = 2;
constexpr int ReportEvery = 50;
constexpr std::size_t ValidationEvery = 10;
// Adam's decay rates of the mean and the mean square of the gradient, and its guard against division by 0.
constexpr double AdamBeta1 = 0.9;
constexpr double AdamBeta2 = 0.999;
constexpr double AdamEpsilon = 1e-8;
// The sigmoid maps a score s to an expected result 1 / (1 + 10^(-K s / ScoreScale)); K is fitted first.
constexpr double ScoreScale = 400.0;
constexpr double SmallestK = 0.05;
constexpr double LargestK = 4.0;
constexpr int KSearchSteps = 60;
// A weight moves only when at least this share of the positions use it: Adam steps every weight alike
// whatever its gradient's size, so a square or count seen in a handful of positions would otherwise
// drift to wild values that fit those few and that the search then seeks out.
constexpr double LeastUseShare = 0.02;
// Each weight is pulled back toward its value in the build by this much per squared centipawn: weights
// that say the same thing (a corner square and a short mobility, material and square tables) would
// otherwise wander apart along directions the error does not see, and the search exploits the result.
constexpr double PullToStart = 1e-7;

// One training position as the linear form of its evaluation: the weights it uses and how often.
struct Term {
  std::uint16_t id;
  std::int16_t coefficient;
};
struct Sample {
  std::uint32_t firstTerm;
  std::uint16_t termCount;
  std::uint8_t phase;
  std::uint8_t scale[2];
  float result;
};
struct TrainingSet {
  std::vector<Term> terms;
  std::vector<Sample> samples;
};

// The weights as the tuner moves them: middlegame at 2 * id, endgame at 2 * id + 1.
using Parameters = std::vector<double>;

bool readSample(Position& pos, EvalTrace& trace, const std::string& line, TrainingSet& set) {
  const std::size_t cut = line.find(';');
  if (cut == std::string::npos) return false;
  std::uint8_t side = White;
  const char* error = "";
  if (!loadFen(pos, line.substr(0, cut).c_str(), side, &error)) return false;
  traceEvaluation(pos, side, trace);
  Sample sample{static_cast<std::uint32_t>(set.terms.size()), 0, static_cast<std::uint8_t>(trace.phase),
                {static_cast<std::uint8_t>(trace.scale[0]), static_cast<std::uint8_t>(trace.scale[1])},
                std::strtof(line.c_str() + cut + 1, nullptr)};
  for (int id = 0; id < weight::Count; id++) {
    if (trace.coefficient[id] == 0) continue;
    set.terms.push_back(Term{static_cast<std::uint16_t>(id), static_cast<std::int16_t>(trace.coefficient[id])});
    sample.termCount++;
  }
  set.samples.push_back(sample);
  return true;
}

// Reads the lines into the parts in turn, one process-wide position at a time: setting up a position
// rewrites tables shared by every position, so the reading is not split over threads.
void loadParts(const std::vector<std::string>& lines, int threads, std::vector<TrainingSet>& parts) {
  parts.assign(static_cast<std::size_t>(threads), TrainingSet{});
  std::unique_ptr<EvalTrace> trace(new EvalTrace);
  std::size_t rejected = 0;
  for (std::size_t i = 0; i < lines.size(); i++) {
    if (!readSample(thePosition, *trace, lines[i], parts[i % parts.size()])) rejected++;
  }
  if (rejected > 0) std::fprintf(stderr, "tarzo-tune: %zu lines were not FEN;result and were skipped\n", rejected);
}

// Every ValidationEvery-th line is held out: its error, never fitted, shows when the fit stops generalising.
bool loadTrainingSet(const char* path, std::size_t limit, int threads, std::vector<TrainingSet>& training,
                     std::vector<TrainingSet>& validation) {
  std::ifstream in(path);
  if (!in) return false;
  std::vector<std::string> fitted;
  std::vector<std::string> heldOut;
  std::size_t count = 0;
  for (std::string line; count < limit && std::getline(in, line);) {
    if (line.empty()) continue;
    (++count % ValidationEvery == 0 ? heldOut : fitted).push_back(line);
  }
  loadParts(fitted, threads, training);
  loadParts(heldOut, threads, validation);
  return true;
}

// White's score of a sample under the parameters, as the evaluation computes it but without rounding.
double sampleScore(const TrainingSet& set, const Sample& s, const Parameters& p, double& mg, double& eg) {
  mg = 0;
  eg = 0;
  for (std::uint32_t t = s.firstTerm; t < s.firstTerm + s.termCount; t++) {
    mg += set.terms[t].coefficient * p[2 * set.terms[t].id];
    eg += set.terms[t].coefficient * p[2 * set.terms[t].id + 1];
  }
  const double scale = (eg >= 0 ? s.scale[White] : s.scale[Black]) / static_cast<double>(NormalScale);
  return (mg * s.phase + eg * scale * (MaxPhase - s.phase)) / MaxPhase;
}

double expectedResult(double score, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * score / ScoreScale)); }

// Squared error of one part; with a gradient to fill, also its gradient with respect to every parameter.
double partError(const TrainingSet& set, const Parameters& p, double k, std::vector<double>* gradient) {
  double error = 0;
  double mg = 0;
  double eg = 0;
  for (const Sample& s : set.samples) {
    const double expected = expectedResult(sampleScore(set, s, p, mg, eg), k);
    const double miss = s.result - expected;
    error += miss * miss;
    if (gradient == nullptr) continue;
    // d(miss^2)/d(score), then through the phase blend to each middlegame and endgame weight.
    const double slope = -2.0 * miss * expected * (1.0 - expected) * k * std::log(10.0) / ScoreScale;
    const double scale = (eg >= 0 ? s.scale[White] : s.scale[Black]) / static_cast<double>(NormalScale);
    const double mgShare = slope * s.phase / MaxPhase;
    const double egShare = slope * scale * (MaxPhase - s.phase) / MaxPhase;
    for (std::uint32_t t = s.firstTerm; t < s.firstTerm + s.termCount; t++) {
      (*gradient)[2 * set.terms[t].id] += mgShare * set.terms[t].coefficient;
      (*gradient)[2 * set.terms[t].id + 1] += egShare * set.terms[t].coefficient;
    }
  }
  return error;
}

std::size_t sampleCount(const std::vector<TrainingSet>& parts) {
  std::size_t count = 0;
  for (const TrainingSet& part : parts) count += part.samples.size();
  return count;
}

// Mean squared error over every part, the parts on their own threads; the gradient too when asked.
double meanError(const std::vector<TrainingSet>& parts, const Parameters& p, double k, std::vector<double>* gradient) {
  std::vector<double> errors(parts.size(), 0);
  std::vector<std::vector<double>> gradients(parts.size(), std::vector<double>(gradient ? p.size() : 0, 0));
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < parts.size(); t++) {
    workers.emplace_back([&, t] { errors[t] = partError(parts[t], p, k, gradient ? &gradients[t] : nullptr); });
  }
  for (std::thread& worker : workers) worker.join();
  const double n = static_cast<double>(sampleCount(parts));
  double error = 0;
  for (std::size_t t = 0; t < parts.size(); t++) {
    error += errors[t];
    if (gradient == nullptr) continue;
    for (std::size_t i = 0; i < p.size(); i++) (*gradient)[i] += gradients[t][i] / n;
  }
  return error / n;
}

// The K that makes the starting weights' scores fit the results best: a golden-section search.
double fitK(const std::vector<TrainingSet>& parts, const Parameters& p) {
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double low = SmallestK;
  double high = LargestK;
  for (int step = 0; step < KSearchSteps; step++) {
    const double a = high - ratio * (high - low);
    const double b = low + ratio * (high - low);
    if (meanError(parts, p, a, nullptr) < meanError(parts, p, b, nullptr)) {
      high = b;
    } else {
      low = a;
    }
  }
  return (low + high) / 2;
}

// Which parameters have enough positions behind them to move (see LeastUseShare); a middlegame weight
// counts a position by its share of the middlegame, an endgame weight by its share of the endgame.
std::vector<bool> movableParameters(const std::vector<TrainingSet>& parts) {
  std::vector<double> uses(2 * weight::Count, 0);
  for (const TrainingSet& part : parts) {
    for (const Sample& s : part.samples) {
      const double mgShare = static_cast<double>(s.phase) / MaxPhase;
      for (std::uint32_t t = s.firstTerm; t < s.firstTerm + s.termCount; t++) {
        uses[2 * part.terms[t].id] += mgShare;
        uses[2 * part.terms[t].id + 1] += 1 - mgShare;
      }
    }
  }
  std::vector<bool> movable(uses.size());
  const double least = LeastUseShare * static_cast<double>(sampleCount(parts));
  for (std::size_t i = 0; i < uses.size(); i++) movable[i] = uses[i] >= least;
  return movable;
}

void adamTune(const std::vector<TrainingSet>& parts, const std::vector<TrainingSet>& validation, Parameters& p,
              double k, int epochs, double rate) {
  const std::vector<bool> movable = movableParameters(parts);
  const Parameters start = p;
  std::vector<double> mean(p.size(), 0);
  std::vector<double> meanSquare(p.size(), 0);
  for (int epoch = 1; epoch <= epochs; epoch++) {
    std::vector<double> gradient(p.size(), 0);
    const double error = meanError(parts, p, k, &gradient);
    if (epoch == 1 || epoch % ReportEvery == 0) {
      std::fprintf(stderr, "epoch %d error %.6f held out %.6f\n", epoch, error, meanError(validation, p, k, nullptr));
    }
    for (std::size_t i = 0; i < p.size(); i++) {
      if (!movable[i]) continue;
      gradient[i] += 2 * PullToStart * (p[i] - start[i]);
      mean[i] = AdamBeta1 * mean[i] + (1 - AdamBeta1) * gradient[i];
      meanSquare[i] = AdamBeta2 * meanSquare[i] + (1 - AdamBeta2) * gradient[i] * gradient[i];
      const double meanHat = mean[i] / (1 - std::pow(AdamBeta1, epoch));
      const double meanSquareHat = meanSquare[i] / (1 - std::pow(AdamBeta2, epoch));
      p[i] -= rate * meanHat / (std::sqrt(meanSquareHat) + AdamEpsilon);
    }
  }
}

std::int16_t roundedWeight(double value) {
  return static_cast<std::int16_t>(std::clamp(std::lround(value), -32767L, 32767L));
}

// What a run did, for the header of the table it writes.
struct TuneFigures {
  std::size_t samples;
  double k;
  double before;
  double after;
  double heldOutBefore;
  double heldOutAfter;
};

bool writeWeightsSource(const char* path, const Parameters& p, const TuneFigures& f) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return false;
  std::fprintf(out, "// The modern evaluation's weights, written by tarzo-tune in the format it reads back.\n");
  std::fprintf(out,
               "// Fitted to %zu self-play positions: K %.4f, mean squared error %.6f before and %.6f after "
               "(held-out positions %.6f and %.6f).\n",
               f.samples, f.k, f.before, f.after, f.heldOutBefore, f.heldOutAfter);
  std::fprintf(out, "#include \"modern/eval_weights.h\"\n\nconst EvalWeight EvalWeights[weight::Count] = {\n");
  for (int id = 0; id < weight::Count; id++) {
    std::fprintf(out, "    {\"%s\", %d, %d},\n", EvalWeights[id].name, roundedWeight(p[2 * id]), roundedWeight(p[2 * id + 1]));
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0;
}

struct TuneOptions {
  const char* data = nullptr;
  const char* output = nullptr;
  int epochs = DefaultEpochs;
  double rate = DefaultRate;
  int threads = DefaultThreads;
  std::size_t limit = static_cast<std::size_t>(-1);
};

bool readOptions(int argc, char** argv, TuneOptions& options) {
  if (argc < 2) return false;
  options.data = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const char* name = argv[i];
    char* end = nullptr;
    const double value = std::strtod(argv[i + 1], &end);
    const bool number = end != argv[i + 1] && *end == '\0' && value > 0;
    if (std::strcmp(name, "--output") == 0) {
      options.output = argv[i + 1];
    } else if (std::strcmp(name, "--epochs") == 0 && number) {
      options.epochs = static_cast<int>(value);
    } else if (std::strcmp(name, "--rate") == 0 && number) {
      options.rate = value;
    } else if (std::strcmp(name, "--threads") == 0 && number && value <= 64) {
      options.threads = static_cast<int>(value);
    } else if (std::strcmp(name, "--limit") == 0 && number) {
      options.limit = static_cast<std::size_t>(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 0 && options.output != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  TuneOptions options;
  if (!readOptions(argc, argv, options)) {
    std::fprintf(stderr, "%s", UsageText);
    return 2;
  }
  std::vector<TrainingSet> parts;
  std::vector<TrainingSet> validation;
  if (!loadTrainingSet(options.data, options.limit, options.threads, parts, validation) || sampleCount(parts) == 0 ||
      sampleCount(validation) == 0) {
    std::fprintf(stderr, "tarzo-tune: no training positions in %s\n%s", options.data, UsageText);
    return 2;
  }
  Parameters p(2 * weight::Count);
  for (int id = 0; id < weight::Count; id++) {
    p[2 * id] = EvalWeights[id].mg;
    p[2 * id + 1] = EvalWeights[id].eg;
  }
  TuneFigures figures{sampleCount(parts), fitK(parts, p), 0, 0, 0, 0};
  figures.before = meanError(parts, p, figures.k, nullptr);
  figures.heldOutBefore = meanError(validation, p, figures.k, nullptr);
  std::fprintf(stderr, "%zu positions (%zu held out), K %.4f, error %.6f\n", figures.samples, sampleCount(validation),
               figures.k, figures.before);
  adamTune(parts, validation, p, figures.k, options.epochs, options.rate);
  figures.after = meanError(parts, p, figures.k, nullptr);
  figures.heldOutAfter = meanError(validation, p, figures.k, nullptr);
  std::fprintf(stderr, "error %.6f (held out %.6f) after %d epochs\n", figures.after, figures.heldOutAfter, options.epochs);
  if (!writeWeightsSource(options.output, p, figures)) {
    std::fprintf(stderr, "tarzo-tune: cannot write %s\n", options.output);
    return 1;
  }
  return 0;
}
