// The modern search's lock-free transposition table, its packed entries and the full node key.
#include "modern/table.h"

#include <new>

namespace {

// Search results live in buckets of four two-word entries, which threads probe and store with
// relaxed atomics and no lock. Until a resize succeeds there are no buckets, so probes miss and
// stores do nothing. Each stored entry carries the current generation, which decides both what
// gets replaced and what counts as used. Moves are held in 16 bits and need the node's board to
// become full moves again.
constexpr std::int64_t BytesPerMegabyte = 1 << 20;
// Field offsets of the data word: move 16, score 16, eval 16, depth 8, bound 2, generation 6.
constexpr int ScoreShift = 16;
constexpr int EvalShift = 32;
constexpr int DepthShift = 48;
constexpr int BoundShift = 56;
constexpr int GenerationShift = 58;
// Entries from this many searches ago weigh like this many plies of depth when one must go.
constexpr int AgeWeight = 8;
// hashfull samples this many buckets.
constexpr int SampledBuckets = 250;
constexpr int Permille = 1000;

// Keys beside the placement key, drawn from a fixed-seed generator of their own so the classic
// search's keys and their order stay as they are.
struct ExtraKeys {
  std::uint64_t side;
  std::uint64_t castling[16];
  std::uint64_t enPassantFile[8];
};
constexpr std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
constexpr ExtraKeys buildExtraKeys() {
  ExtraKeys keys{};
  std::uint64_t state = 0x7A52'0020'2612'1500ULL;
  keys.side = splitMix(state);
  // The draw order fixes every key: moving or adding a draw before these loops changes all the
  // keys after it.
  for (auto& key : keys.castling) key = splitMix(state);
  for (auto& key : keys.enPassantFile) key = splitMix(state);
  return keys;
}
constexpr ExtraKeys Extra = buildExtraKeys();

constexpr int PromotionShiftInPacked = 12;
constexpr std::uint16_t SquareBits = 63;

}  // namespace

// No thread may be probing or storing meanwhile: the pointer and the mask are plain fields, and
// the old array is freed here.
bool SharedTable::resize(std::int32_t megabytes) {
  const std::int64_t bytes = static_cast<std::int64_t>(megabytes) * BytesPerMegabyte;
  // Starting at 1 leaves one bucket even for size 0. The count stays a power of two because
  // bucketOf masks the key: with 64-byte buckets, 3 MB gives 32768 buckets, not 49152.
  std::int64_t count = 1;
  while (count * 2 * static_cast<std::int64_t>(sizeof(Bucket)) <= bytes) count *= 2;
  // The old array is still held here, so a failed allocation loses nothing, but both arrays need
  // room at once.
  std::unique_ptr<Bucket[]> fresh(new (std::nothrow) Bucket[static_cast<std::size_t>(count)]);
  if (!fresh) return false;
  buckets_ = std::move(fresh);
  indexMask_ = static_cast<std::uint64_t>(count - 1);
  megabytes_ = megabytes;
  clear();
  return true;
}

void SharedTable::clear() {
  if (!buckets_) return;
  for (std::uint64_t i = 0; i <= indexMask_; ++i) {
    for (Entry& entry : buckets_[i].entries) {
      entry.check.store(0, std::memory_order_relaxed);
      entry.data.store(0, std::memory_order_relaxed);
    }
  }
  generation_ = 0;
}

// Score and eval pass through uint16 first, since widening a negative value directly would set all
// the higher bits: -5 becomes 0xFFFB within its own field.
std::uint64_t SharedTable::packData(const TableHit& entry, std::uint8_t generation) {
  return static_cast<std::uint64_t>(entry.move) |
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(entry.score)) << ScoreShift) |
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(entry.eval)) << EvalShift) |
         (static_cast<std::uint64_t>(entry.depth) << DepthShift) |
         (static_cast<std::uint64_t>(entry.bound) << BoundShift) |
         (static_cast<std::uint64_t>(generation & GenerationMask) << GenerationShift);
}

TableHit SharedTable::unpackData(std::uint64_t data) {
  TableHit hit;
  hit.move = static_cast<std::uint16_t>(data);
  hit.score = static_cast<std::int16_t>(static_cast<std::uint16_t>(data >> ScoreShift));
  hit.eval = static_cast<std::int16_t>(static_cast<std::uint16_t>(data >> EvalShift));
  hit.depth = static_cast<std::uint8_t>(data >> DepthShift);
  hit.bound = static_cast<Bound>((data >> BoundShift) & 3);
  return hit;
}

bool SharedTable::probe(std::uint64_t key, TableHit& hit) const {
  if (!buckets_) return false;
  for (const Entry& entry : bucketOf(key).entries) {
    const std::uint64_t data = entry.data.load(std::memory_order_relaxed);
    const std::uint64_t check = entry.check.load(std::memory_order_relaxed);
    // An empty entry has both words 0 and would match key 0, hence the test on data.
    if ((check ^ data) == key && data != 0) {
      hit = unpackData(data);
      return true;
    }
  }
  return false;
}

void SharedTable::store(std::uint64_t key, const TableHit& wanted) {
  if (!buckets_) return;
  Bucket& bucket = bucketOf(key);
  Entry* victim = &bucket.entries[0];
  // Above any possible worth, so the first entry weighed becomes the victim.
  int victimWorth = 1 << 30;
  for (Entry& entry : bucket.entries) {
    const std::uint64_t data = entry.data.load(std::memory_order_relaxed);
    const std::uint64_t check = entry.check.load(std::memory_order_relaxed);
    if ((check ^ data) == key || data == 0) {
      victim = &entry;
      break;
    }
    // The mask keeps the age right when the generation wraps: 2 now against 62 stored is -60, and
    // & 63 gives 4.
    const int age = (generation_ - static_cast<int>(data >> GenerationShift)) & GenerationMask;
    // Depth 20 from three searches ago is worth 20 - 24 = -4, so it goes before a depth 0 entry of
    // this search.
    const int worth = static_cast<int>((data >> DepthShift) & 0xFF) - AgeWeight * age;
    if (worth < victimWorth) {
      victimWorth = worth;
      victim = &entry;
    }
  }
  TableHit entry = wanted;
  const std::uint64_t oldData = victim->data.load(std::memory_order_relaxed);
  const bool sameKey = (victim->check.load(std::memory_order_relaxed) ^ oldData) == key && oldData != 0;
  // A shallower result of the same position without a move keeps the move found before.
  if (sameKey && entry.move == 0) entry.move = unpackData(oldData).move;
  // Against a stored depth of 10, a new bound at depth 7 is dropped and one at 8 is written. The
  // entry kept also keeps its old generation.
  if (sameKey && entry.bound != Bound::Exact && entry.depth + 2 < unpackData(oldData).depth) return;
  const std::uint64_t data = packData(entry, generation_);
  victim->data.store(data, std::memory_order_relaxed);
  victim->check.store(key ^ data, std::memory_order_relaxed);
}

int SharedTable::hashfull() const {
  if (!buckets_) return 0;
  const std::uint64_t sampled = indexMask_ + 1 < SampledBuckets ? indexMask_ + 1 : SampledBuckets;
  int used = 0;
  for (std::uint64_t i = 0; i < sampled; ++i) {
    for (const Entry& entry : buckets_[i].entries) {
      const std::uint64_t data = entry.data.load(std::memory_order_relaxed);
      // Entries left from earlier searches can still be probed but are not counted.
      if (data != 0 && (data >> GenerationShift) == generation_) ++used;
    }
  }
  return static_cast<int>(used * Permille / (sampled * EntriesPerBucket));
}

std::uint16_t packMove(Move move) {
  return static_cast<std::uint16_t>(moveFrom(move) | (moveTo(move) << MoveToShift) |
                                    (movePromotion(move) << PromotionShiftInPacked));
}

Move unpackMove(const Position& pos, std::uint16_t packed) {
  if (packed == 0) return 0;
  const int from = packed & SquareBits;
  const int to = (packed >> MoveToShift) & SquareBits;
  const int promotion = packed >> PromotionShiftInPacked;
  const int mover = pos.board[from] < 0 ? -pos.board[from] : pos.board[from];
  const int victim = pos.board[to] < 0 ? -pos.board[to] : pos.board[to];
  // The board may not fit the packed move; an empty from-square yields no move.
  if (mover == NoKind) return 0;
  // Chess960 names castling as the king taking its own rook.
  const bool ontoOwnRook = mover == King && pos.board[to] * King == pos.board[from] * Rook;
  // The rook test compares signs too: both products are equal only when king and rook belong to
  // the same side.
  const bool castle = mover == King && (to - from == 2 || from - to == 2 || ontoOwnRook);
  const bool enPassant = mover == Pawn && fileOf(from) != fileOf(to) && victim == NoKind;
  // The en-passant target square is empty, so the victim is given as a pawn; a castling king's own
  // rook is no victim.
  return encodeMove(from, to, mover, enPassant ? Pawn : (ontoOwnRook ? NoKind : victim), castle, enPassant, promotion);
}

// The placement key is the board's present one while rights and en passant are read by ply, so ply
// must be the node the board stands at.
std::uint64_t nodeKey(const Position& pos, int ply, std::uint8_t side) {
  std::uint64_t key = pos.hashKey ^ Extra.castling[pos.castleLost[ply] & 15];
  if (side == White) key ^= Extra.side;
  // The square that can be taken belongs to the side that just moved; a negative value means none.
  const int ep = side == White ? pos.epSquareBlack[ply] : pos.epSquareWhite[ply];
  if (ep >= 0) key ^= Extra.enPassantFile[fileOf(ep)];
  return key;
}
