// The network evaluation: aligned weights, the AVX2 and portable kernels, the lazily updated accumulator stack and the net in use.
#include "modern/network.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if TARZO_NETWORK_AVX2
#include <immintrin.h>
#endif

#include "modern/embeddednet.h"

namespace {

// The engine numbers White 1 and squares from a8; the net White 0 and squares from a1.
constexpr int netColourOf(std::uint8_t side) { return side == White ? NetWhite : NetBlack; }
// Flips the rank and keeps the file: a8 goes from 0 to 56, h1 from 63 to 7. Applying it twice
// gives the square back.
constexpr int netSquareOf(int boardSquare) { return boardSquare ^ 56; }
constexpr int netKindOf(int kind) { return kind - Pawn; }

// The square the pawn taken en passant stood on: the mover's rank, the destination's file.
int enPassantVictimSquare(Move move) { return (moveFrom(move) & ~7) | fileOf(moveTo(move)); }

// The kernel is fixed when compiling. Both give the same wrapped sums, but the AVX2 one also needs
// aligned rows and a hidden size that is a multiple of 16.
void updateRows(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                const std::int16_t* const* removes, int removeCount, std::uint32_t hidden) {
#if TARZO_NETWORK_AVX2
  updateRowsAvx2(out, in, adds, addCount, removes, removeCount, hidden);
#else
  updateRowsPortable(out, in, adds, addCount, removes, removeCount, hidden);
#endif
}

// The AVX2 kernel multiplies in 16 bits, so a net with larger output weights takes the portable
// sum even in an AVX2 build.
std::int64_t outputSum(const Network& net, const std::int16_t* us, const std::int16_t* them) {
#if TARZO_NETWORK_AVX2
  if (net.outputFitsShorts) return outputSumAvx2(us, them, net.outputWeights.data(), net.hidden);
#endif
  return outputSumPortable(us, them, net.outputWeights.data(), net.hidden);
}

void copyShorts(AlignedShorts& to, const std::vector<std::int16_t>& from) {
  to.assign(from.size());
  std::memcpy(to.data(), from.data(), from.size() * sizeof(std::int16_t));
}

}  // namespace

// Replaces the block with a zeroed one of the given size. Old values are not carried over, so
// addresses taken from data() before the call must not be used after it.
void AlignedShorts::assign(std::size_t count) {
  // One vector's worth at least, so that an empty block still has an address to load from.
  const std::size_t bytes = (count > 0 ? count : 1) * sizeof(std::int16_t);
  data_.reset(static_cast<std::int16_t*>(::operator new[](bytes, std::align_val_t{Alignment})));
  std::memset(data_.get(), 0, bytes);
  size_ = count;
}

// Copies the weights into aligned blocks for the kernels. The vectors must already have the sizes
// that hidden implies, as parseNetwork leaves them; nothing is checked here.
std::shared_ptr<const Network> makeNetwork(const NetworkWeights& weights, const std::string& name) {
  auto net = std::make_shared<Network>();
  net->hidden = weights.hidden;
  copyShorts(net->featureWeights, weights.featureWeights);
  copyShorts(net->featureBias, weights.featureBias);
  copyShorts(net->outputWeights, weights.outputWeights);
  net->outputBias = weights.outputBias;
  constexpr std::int32_t ShortMax = 32767;
  net->outputFitsShorts = true;
  // A clamped value reaches 255, so a weight of 128 still fits (128 * 255 = 32640) and one of 129
  // does not (32895). A single weight beyond that turns the short kernel off for the whole net.
  for (const std::int16_t w : weights.outputWeights) {
    if ((w < 0 ? -w : w) * NetworkQA > ShortMax) net->outputFitsShorts = false;
  }
  net->name = name;
  return net;
}

void updateRowsPortable(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                        const std::int16_t* const* removes, int removeCount, std::uint32_t hidden) {
  // Row by row, so that the compiler's own vectors take each loop; the sums wrap as the AVX2 lanes do.
  if (out != in) std::memcpy(out, in, hidden * sizeof(std::int16_t));
  for (int a = 0; a < addCount; ++a) {
    const std::int16_t* row = adds[a];
    for (std::uint32_t i = 0; i < hidden; ++i) out[i] = static_cast<std::int16_t>(out[i] + row[i]);
  }
  for (int r = 0; r < removeCount; ++r) {
    const std::int16_t* row = removes[r];
    for (std::uint32_t i = 0; i < hidden; ++i) out[i] = static_cast<std::int16_t>(out[i] - row[i]);
  }
}

// The activation is the clamped value squared, times its weight. One product can reach 255 * 255 *
// 32768 = 2,130,739,200 in magnitude, nearly all an int32 holds, hence the 64-bit sum.
std::int64_t outputSumPortable(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights,
                               std::uint32_t hidden) {
  std::int64_t sum = 0;
  const std::int16_t* halves[2] = {us, them};
  for (int half = 0; half < 2; ++half) {
    const std::int16_t* acc = halves[half];
    // The first half of the weights belongs to the side to move and the second to its opponent, so
    // swapping us and them changes the score.
    const std::int16_t* w = weights + half * static_cast<std::size_t>(hidden);
    for (std::uint32_t i = 0; i < hidden; ++i) {
      // Clamps to 0 .. 255: -5 counts as 0 and 300 as 255.
      const std::int64_t v = acc[i] < 0 ? 0 : (acc[i] > NetworkQA ? NetworkQA : acc[i]);
      sum += v * v * w[i];
    }
  }
  return sum;
}

#if TARZO_NETWORK_AVX2
constexpr std::uint32_t LaneShorts = 16;

// Each block of 16 values is loaded once, takes all its rows in the register and is stored once,
// so out may equal in. The loads and stores need 32-byte alignment, and a hidden size that is no
// multiple of 16 would run past the arrays' ends.
void updateRowsAvx2(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                    const std::int16_t* const* removes, int removeCount, std::uint32_t hidden) {
  for (std::uint32_t i = 0; i < hidden; i += LaneShorts) {
    __m256i value = _mm256_load_si256(reinterpret_cast<const __m256i*>(in + i));
    for (int a = 0; a < addCount; ++a) {
      value = _mm256_add_epi16(value, _mm256_load_si256(reinterpret_cast<const __m256i*>(adds[a] + i)));
    }
    for (int r = 0; r < removeCount; ++r) {
      value = _mm256_sub_epi16(value, _mm256_load_si256(reinterpret_cast<const __m256i*>(removes[r] + i)));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i), value);
  }
}

// clamp(v) * w in int16 (it fits), then times clamp(v) again by pairs into eight int32 lanes: each lane sums
// a quarter of the hidden size's products of at most 255 * 255 * 128, within int32 up to 1024 hidden values.
std::int64_t outputSumAvx2(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights,
                           std::uint32_t hidden) {
  const __m256i floor = _mm256_setzero_si256();
  const __m256i ceiling = _mm256_set1_epi16(static_cast<short>(NetworkQA));
  __m256i lanes = _mm256_setzero_si256();
  const std::int16_t* halves[2] = {us, them};
  for (int half = 0; half < 2; ++half) {
    const std::int16_t* acc = halves[half];
    const std::int16_t* w = weights + half * static_cast<std::size_t>(hidden);
    for (std::uint32_t i = 0; i < hidden; i += LaneShorts) {
      const __m256i v = _mm256_min_epi16(
          _mm256_max_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(acc + i)), floor), ceiling);
      // mullo keeps only the low 16 bits of each product, which is the whole product only when
      // outputFitsShorts holds.
      const __m256i vw = _mm256_mullo_epi16(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(w + i)));
      // At 1024 hidden values a lane takes 2 * 1024 / 8 = 256 products of at most 8,323,200,
      // together 2,130,739,200, just below the int32 limit of 2,147,483,647. A larger
      // NetworkMaxHidden would need wider lanes.
      lanes = _mm256_add_epi32(lanes, _mm256_madd_epi16(vw, v));
    }
  }
  alignas(32) std::int32_t parts[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(parts), lanes);
  std::int64_t sum = 0;
  // Added in 64 bits, because the eight lanes together can exceed an int32.
  for (const std::int32_t part : parts) sum += part;
  return sum;
}
#endif

// The sum carries the scale QA * QA * QB. Dividing by QA brings it to QA * QB, the scale at which
// the bias is added, and the last step turns it into centipawns. With no bias, a sum of 4,161,600
// gives 16320, then 16320 * 400 / 16320 = 400. Both divisions round towards zero.
std::int32_t networkOutput(const Network& net, const std::int16_t* us, const std::int16_t* them) {
  const std::int64_t out = outputSum(net, us, them) / NetworkQA + net.outputBias;
  return static_cast<std::int32_t>(out * NetworkScale / (static_cast<std::int64_t>(NetworkQA) * NetworkQB));
}

// Builds both views from the board alone: the biases first, then one weight row for each man. It
// needs no earlier accumulator, so it serves roots, castling and the consistency check.
void refreshAccumulators(const Network& net, const Position& pos, std::int16_t* white, std::int16_t* black) {
  std::int16_t* const out[2] = {white, black};
  // With no rows to add or remove, this is a plain copy of the biases.
  for (int p = 0; p < 2; ++p) updateRows(out[p], net.featureBias.data(), nullptr, 0, nullptr, 0, net.hidden);
  // Rows are gathered and added in batches, so that the AVX2 kernel passes over the accumulator
  // once for many men instead of once for each.
  const std::int16_t* rows[2][MaxMen];
  int count = 0;
  auto addRows = [&] {
    for (int p = 0; p < 2; ++p) updateRows(out[p], out[p], rows[p], count, nullptr, 0, net.hidden);
    count = 0;
  };
  for (int sq = 0; sq < 64; ++sq) {
    const int code = pos.board[sq];
    if (code == 0) continue;
    // The sign of a board code gives the colour, positive for White, and its magnitude the kind.
    const int colour = netColourOf(code > 0 ? White : Black);
    const int kind = netKindOf(code > 0 ? code : -code);
    rows[NetWhite][count] = net.row(networkFeature(NetWhite, colour, kind, netSquareOf(sq)));
    rows[NetBlack][count] = net.row(networkFeature(NetBlack, colour, kind, netSquareOf(sq)));
    // Emptying a full batch at once keeps the row arrays within bounds however many men the board
    // holds.
    if (++count == MaxMen) addRows();
  }
  // Adds what is left of the last batch; an empty batch leaves the values as they are.
  addRows();
}

std::int32_t evaluateNetworkFresh(const Network& net, const Position& pos, std::uint8_t sideToMove) {
  AlignedShorts values;
  values.assign(2 * static_cast<std::size_t>(net.hidden));
  // Both views share one block. The second stays aligned because hidden is a multiple of 16
  // shorts, that is of 32 bytes.
  std::int16_t* const views[2] = {values.data(), values.data() + net.hidden};
  refreshAccumulators(net, pos, views[NetWhite], views[NetBlack]);
  const int us = netColourOf(sideToMove);
  return networkOutput(net, views[us], views[us ^ 1]);
}

// ---------------------------------------------------------------------------------------------
// The accumulator stack of a search thread
// ---------------------------------------------------------------------------------------------

void NetworkEvaluator::newRoot(const Position& pos) {
  // The evaluator holds its own reference for the whole search: a net chosen meanwhile takes
  // effect at the next newRoot, and the old one stays alive until then.
  std::shared_ptr<const Network> net = networkInUse();
  // Two views for each ply, and one ply more as the spare slot that checkAgainstBoard fills.
  const std::size_t needed = (static_cast<std::size_t>(StackPlies) + 1) * 2 * net->hidden;
  // The block is kept when the size is unchanged. Its stale values do no harm, since the root is
  // refreshed here and each later ply is marked when it is entered.
  if (values_.size() != needed) values_.assign(needed);
  net_ = std::move(net);
  top_ = 0;
  refresh(0, pos);
}

// A castling move (of any rule: the king and rook may land anywhere) takes the board as it now is.
void NetworkEvaluator::played(const Position& pos, Move move, std::uint8_t mover) {
  // Only notes what changed; the arithmetic waits until a ply is evaluated, so plies left without
  // an evaluation below them cost no row updates. For castling, pos must already have the move
  // made, because the refresh reads the board.
  PlyEntry& entry = entries_[++top_];
  if (moveIsCastle(move)) {
    refresh(top_, pos);
    return;
  }
  const auto colour = static_cast<std::int8_t>(netColourOf(mover));
  const int kind = movePiece(move);
  // In a promotion the pawn leaves its square and the new kind arrives, so the two changes name
  // different kinds.
  const int placed = movePromotion(move) != NoKind ? movePromotion(move) : kind;
  entry.added[0] = ManChange{colour, static_cast<std::int8_t>(netKindOf(placed)),
                             static_cast<std::int8_t>(netSquareOf(moveTo(move)))};
  entry.removed[0] = ManChange{colour, static_cast<std::int8_t>(netKindOf(kind)),
                               static_cast<std::int8_t>(netSquareOf(moveFrom(move)))};
  entry.addCount = 1;
  entry.removeCount = 1;
  if (moveCaptured(move) != NoKind) {
    // En passant, the captured pawn is not on the destination: for e5 takes d6, squares 28 and 19,
    // it is on (28 & ~7) | 3 = 27, which is d5.
    const int at = moveIsEnPassant(move) ? enPassantVictimSquare(move) : moveTo(move);
    entry.removed[1] = ManChange{static_cast<std::int8_t>(colour ^ 1), static_cast<std::int8_t>(netKindOf(moveCaptured(move))),
                                 static_cast<std::int8_t>(netSquareOf(at))};
    entry.removeCount = 2;
  }
  // The slot may still be marked current from another line searched at this ply; without the reset
  // its old values would be taken for this position.
  entry.current = false;
}

// No man moves, yet the turn takes a ply of its own. With no changes noted, applyChanges copies
// the values below; the side to move matters only in evaluate.
void NetworkEvaluator::passed() {
  PlyEntry& entry = entries_[++top_];
  entry.addCount = 0;
  entry.removeCount = 0;
  entry.current = false;
}

void NetworkEvaluator::refresh(int ply, const Position& pos) {
  refreshAccumulators(*net_, pos, values(ply, NetWhite), values(ply, NetBlack));
  entries_[ply].current = true;
}

// The ply below must be current already, so this never applies to ply 0. The same changes serve
// both views, but each view numbers its features differently and so picks other rows.
void NetworkEvaluator::applyChanges(int ply) {
  PlyEntry& entry = entries_[ply];
  for (int p = 0; p < 2; ++p) {
    const std::int16_t* adds[MaxRowChanges];
    const std::int16_t* removes[MaxRowChanges];
    for (int a = 0; a < entry.addCount; ++a) {
      const ManChange& c = entry.added[a];
      adds[a] = net_->row(networkFeature(p, c.colour, c.kind, c.square));
    }
    for (int r = 0; r < entry.removeCount; ++r) {
      const ManChange& c = entry.removed[r];
      removes[r] = net_->row(networkFeature(p, c.colour, c.kind, c.square));
    }
    updateRows(values(ply, p), values(ply - 1, p), adds, entry.addCount, removes, entry.removeCount, net_->hidden);
  }
  entry.current = true;
}

// From the nearest ply whose accumulators are current (the root's always are) up to this one.
void NetworkEvaluator::bringUpToDate() {
  // Walks down to a current ply, then applies the changes upwards in order. With only the root
  // current and top_ at 3, it stops at 0 and computes 1, 2 and 3. Those stay current, so sibling
  // moves searched later start from them.
  int ply = top_;
  while (!entries_[ply].current) --ply;
  while (ply < top_) applyChanges(++ply);
}

// The pointer leads into the stack itself, so its values hold only until that ply is entered anew
// or another root is set.
const std::int16_t* NetworkEvaluator::accumulator(int perspective) {
  bringUpToDate();
  return values(top_, perspective);
}

// Checking builds compare every evaluated ply's accumulators with a fresh pair in the spare slot.
void NetworkEvaluator::checkAgainstBoard(const Position& pos) {
  refreshAccumulators(*net_, pos, values(StackPlies, NetWhite), values(StackPlies, NetBlack));
  // One comparison covers both views, which relies on Black's values directly following White's
  // within a ply.
  const std::size_t bytes = 2 * static_cast<std::size_t>(net_->hidden) * sizeof(std::int16_t);
  if (std::memcmp(values(StackPlies, NetWhite), values(top_, NetWhite), bytes) != 0) {
    std::fprintf(stderr, "network accumulators differ from the board's at ply %d\n", top_);
    std::abort();
  }
}

// The score is from the point of view of sideToMove, whose accumulator goes first. pos must be the
// position the noted moves lead to: outside checking builds it is read only when no root has been
// set yet.
std::int32_t NetworkEvaluator::evaluate(const Position& pos, std::uint8_t sideToMove) {
  if (net_ == nullptr) newRoot(pos);
  bringUpToDate();
#if !defined(NDEBUG) || defined(TARZO_CONSISTENCY_CHECKS)
  checkAgainstBoard(pos);
#endif
  const int us = netColourOf(sideToMove);
  return networkOutput(*net_, values(top_, us), values(top_, us ^ 1));
}

// ---------------------------------------------------------------------------------------------
// The net in use
// ---------------------------------------------------------------------------------------------

namespace {

// A damaged built-in net is a fault of the build: said once, and replaced by a net that scores 0.
std::shared_ptr<const Network> builtInNetwork() {
  // Parsed on the first call only and shared from then on; the language guarantees that concurrent
  // first calls initialise it once.
  static const std::shared_ptr<const Network> net = [] {
    NetworkWeights weights;
    std::string error;
    if (!parseNetwork(EmbeddedNetworkBytes, EmbeddedNetworkSize, weights, error)) {
      std::fprintf(stderr, "The built-in network %s is unusable (%s); the network evaluation scores 0\n",
                   EmbeddedNetworkName, error.c_str());
      // The blocks get their full sizes for the smallest hidden layer, since the kernels read
      // whole rows even when every weight is 0.
      weights.hidden = NetworkHiddenStep;
      weights.featureWeights.assign(static_cast<std::size_t>(NetworkInputs) * weights.hidden, 0);
      weights.featureBias.assign(weights.hidden, 0);
      weights.outputWeights.assign(2 * static_cast<std::size_t>(weights.hidden), 0);
      weights.outputBias = 0;
    }
    return makeNetwork(weights, EmbeddedNetworkName);
  }();
  return net;
}

// Null means that no net has been chosen yet. The reference lets networkInUse and useNetwork work
// on the same pointer.
std::shared_ptr<const Network>& chosenNetwork() {
  static std::shared_ptr<const Network> net;
  return net;
}

}  // namespace

// The first call without a choice settles on the built-in net and stores it, so the embedded bytes
// are parsed only when they are needed.
std::shared_ptr<const Network> networkInUse() {
  std::shared_ptr<const Network>& net = chosenNetwork();
  if (net == nullptr) net = builtInNetwork();
  return net;
}

// A null net goes back to the built-in one at the next networkInUse. Evaluators still holding the
// old net keep it alive.
void useNetwork(std::shared_ptr<const Network> net) { chosenNetwork() = std::move(net); }

const char* builtInNetworkName() { return EmbeddedNetworkName; }

// An empty path or the built-in net's own name selects the built-in net, so a file of exactly that
// name is not opened. When loading fails, the net in use stays and error holds the reason.
bool chooseNetworkFile(const char* path, std::string& error) {
  if (*path == 0 || std::strcmp(path, EmbeddedNetworkName) == 0) {
    useNetwork(builtInNetwork());
    return true;
  }
  NetworkWeights weights;
  if (!loadNetworkFile(path, weights, error)) return false;
  useNetwork(makeNetwork(weights, path));
  return true;
}
