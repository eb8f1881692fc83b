// The modern search's transposition table: shared by every search thread, read and written without locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "board/board.h"

// Bound of a stored score.
enum class Bound : std::uint8_t { None = 0, Upper = 1, Lower = 2, Exact = 3 };

// What a probe hands back; the move is packed (see packMove) and checked by the caller.
struct TableHit {
  std::uint16_t move;
  std::int16_t score;
  std::int16_t eval;
  std::uint8_t depth;
  Bound bound;
};

// Each entry is two words: the data and the data exclusive-or the key. A reader that meets a half-written
// entry (one word from one writer, one from another) finds a key that matches neither and takes a miss.
class SharedTable {
 public:
  SharedTable() = default;
  SharedTable(const SharedTable&) = delete;
  SharedTable& operator=(const SharedTable&) = delete;

  // Reallocates to the largest power-of-two number of buckets within the size; false (kept as it was)
  // when the memory cannot be had.
  bool resize(std::int32_t megabytes);
  std::int32_t megabytes() const { return megabytes_; }
  std::int64_t positions() const { return buckets_ ? static_cast<std::int64_t>(indexMask_ + 1) * EntriesPerBucket : 0; }
  void clear();
  // A new search: entries of older searches give way first.
  void newSearch() { generation_ = static_cast<std::uint8_t>((generation_ + 1) & GenerationMask); }

  bool probe(std::uint64_t key, TableHit& hit) const;
  void store(std::uint64_t key, const TableHit& entry);
  // Permille of a sample of entries written in this search, as UCI's hashfull counts.
  int hashfull() const;

  // The data word of an entry, exposed for the tests of the torn-entry check.
  static std::uint64_t packData(const TableHit& entry, std::uint8_t generation);
  static TableHit unpackData(std::uint64_t data);

 private:
  static constexpr int EntriesPerBucket = 4;
  static constexpr std::uint8_t GenerationMask = 63;
  struct Entry {
    std::atomic<std::uint64_t> check;  // key ^ data
    std::atomic<std::uint64_t> data;
  };
  struct Bucket {
    Entry entries[EntriesPerBucket];
  };
  Bucket& bucketOf(std::uint64_t key) const { return buckets_[key & indexMask_]; }

  std::unique_ptr<Bucket[]> buckets_;
  std::uint64_t indexMask_ = 0;
  std::int32_t megabytes_ = 0;
  std::uint8_t generation_ = 0;
};

// A move in 16 bits: from, to and promotion kind; unpackMove rebuilds the full word from the board.
std::uint16_t packMove(Move move);
Move unpackMove(const Position& pos, std::uint16_t packed);

// The key the table is indexed by: the placement key with the side to move, the castling rights and
// the en-passant square of the node at that ply.
std::uint64_t nodeKey(const Position& pos, int ply, std::uint8_t side);
