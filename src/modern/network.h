// The network evaluation: the quantised net in aligned memory, its vector kernels, the accumulator stack updated move by move, and the net in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "board/board.h"
#include "modern/evaluator.h"
#include "modern/netfile.h"

// The vector kernels are built where the compiler targets AVX2; the portable ones always, giving the same numbers.
#if defined(__AVX2__)
#define TARZO_NETWORK_AVX2 1
#endif

// int16 values on a cache-line boundary, as the vector loads want them.
class AlignedShorts {
 public:
  static constexpr std::size_t Alignment = 64;
  // count values, all zero; the old ones are gone.
  void assign(std::size_t count);
  std::int16_t* data() { return data_.get(); }
  const std::int16_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Release {
    void operator()(std::int16_t* p) const { ::operator delete[](p, std::align_val_t{Alignment}); }
  };
  std::unique_ptr<std::int16_t[], Release> data_;
  std::size_t size_ = 0;
};

// A net as inference reads it: the file's blocks, aligned, and the name it was chosen by.
struct Network {
  std::uint32_t hidden = 0;
  AlignedShorts featureWeights;  // NetworkInputs rows of hidden values
  AlignedShorts featureBias;
  AlignedShorts outputWeights;   // the side to move's half, then the other side's
  std::int32_t outputBias = 0;
  // Every output weight times QA fits int16: the vector output layer may multiply in int16 (trained nets,
  // whose weights are clipped, always do; any other file takes the portable output).
  bool outputFitsShorts = false;
  std::string name;

  const std::int16_t* row(int feature) const { return featureWeights.data() + static_cast<std::size_t>(feature) * hidden; }
};

std::shared_ptr<const Network> makeNetwork(const NetworkWeights& weights, const std::string& name);

// The most rows one update adds or takes away: a capture with promotion adds one man and removes two.
constexpr int MaxRowChanges = 2;
// The most men on the board, and so rows of a refresh.
constexpr int MaxMen = 32;

// The kernels take blocks aligned as AlignedShorts aligns them (the vector ones load and store whole lanes there).
// out = in + the rows of adds - the rows of removes, hidden values each, in wrapping int16.
void updateRowsPortable(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                        const std::int16_t* const* removes, int removeCount, std::uint32_t hidden);
// sum over both halves of clamp(acc, 0, QA)^2 * weight: us with the first half of weights, them with the second.
std::int64_t outputSumPortable(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights,
                               std::uint32_t hidden);
#if TARZO_NETWORK_AVX2
void updateRowsAvx2(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                    const std::int16_t* const* removes, int removeCount, std::uint32_t hidden);
// Needs every weight times QA within int16 (Network::outputFitsShorts); exact for any hidden size up to the largest.
std::int64_t outputSumAvx2(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights,
                           std::uint32_t hidden);
#endif

// Centipawns for the side to move from its own accumulator and the other side's.
std::int32_t networkOutput(const Network& net, const std::int16_t* us, const std::int16_t* them);
// The accumulators of pos from scratch, White's view and Black's, hidden values each, into aligned blocks.
void refreshAccumulators(const Network& net, const Position& pos, std::int16_t* white, std::int16_t* black);
// The evaluation of pos from scratch, for the side to move.
std::int32_t evaluateNetworkFresh(const Network& net, const Position& pos, std::uint8_t sideToMove);

// The network evaluation of one search thread: an accumulator pair per ply, each brought up to date from
// the nearest one below it only when a position of that ply is evaluated.
class NetworkEvaluator final : public Evaluator {
 public:
  // The plies a search line may reach, its root included.
  static constexpr int StackPlies = MAX_PLY + 4;

  std::int32_t evaluate(const Position& pos, std::uint8_t sideToMove) override;
  void clear() override {}

  // A new root: the net in use now serves this thread until the next one; the root's accumulators from pos.
  void newRoot(const Position& pos);
  // After mover's move was made on pos; after a pass (the placement stays); after either was taken back.
  void played(const Position& pos, Move move, std::uint8_t mover);
  void passed();
  void undone() { --top_; }

  int top() const { return top_; }
  // The accumulator of the current ply from one side's view (NetWhite or NetBlack), brought up to date.
  const std::int16_t* accumulator(int perspective);
  const Network& network() const { return *net_; }

 private:
  // A man entering or leaving a square, in the net's numbers.
  struct ManChange {
    std::int8_t colour, kind, square;
  };
  struct PlyEntry {
    ManChange added[MaxRowChanges];
    ManChange removed[MaxRowChanges];
    std::uint8_t addCount, removeCount;
    bool current;  // its accumulators hold this ply's position
  };

  std::int16_t* values(int ply, int perspective) {
    return values_.data() + (static_cast<std::size_t>(ply) * 2 + perspective) * net_->hidden;
  }
  void refresh(int ply, const Position& pos);
  void bringUpToDate();
  void applyChanges(int ply);
  void checkAgainstBoard(const Position& pos);

  std::shared_ptr<const Network> net_;
  // StackPlies accumulator pairs and a spare pair for the consistency check.
  AlignedShorts values_;
  PlyEntry entries_[StackPlies] = {};
  int top_ = 0;
};

// The net the network evaluation uses from the next search on: the one built into the program until a file
// is chosen. Read and changed by the front end's thread only; each search thread keeps the one it started with.
std::shared_ptr<const Network> networkInUse();
void useNetwork(std::shared_ptr<const Network> net);
// The built-in net's name, as the EvalFile option shows it.
const char* builtInNetworkName();
// The net of that file, or the built-in one for its name or an empty name; false with the reason, the net in
// use kept, when the file cannot be read or is no net.
bool chooseNetworkFile(const char* path, std::string& error);
