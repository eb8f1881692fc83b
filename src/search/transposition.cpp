// Transposition table: two tables by side to move, one slot per index, probe and the two store rules, mates kept relative to the node.
#include "search/search.h"

#include <cstdlib>
#include <cstring>
#include <new>

TTableTrans* transTable = nullptr;

namespace {

// Data word, low half: depth in bits 0-11, move bits 0-19 in bits 12-31.
constexpr std::uint32_t DepthMask = 0xFFF;
constexpr int LowMoveShift = 12;
constexpr std::uint32_t LowMoveMask = 0xFFFFF;
// Data word, high half (word bits 32-63): move bits 20-31 in 0-11, score in 12-27, bound type in 29-30.
constexpr int HighMoveShift = 20;
constexpr std::uint32_t HighMoveMask = 0xFFF;
constexpr int ScoreShift = 12;
constexpr std::uint32_t ScoreMask = 0xFFFF;
constexpr int BoundShift = 29;
constexpr std::uint32_t BoundMask = 3;

// Scores at or beyond this (up to a mate itself) are mates. The search counts their distance from the
// root, the table from the node that stored them, so that an entry gives the right distance at whatever
// ply its position is found again.
constexpr std::int32_t MateDistanceThreshold = 29900;

constexpr int MegabyteShift = 20;
constexpr int EntryBytesShift = 4;  // 16 bytes per entry

int entryDepth(const TTEntry& e) { return static_cast<int>(e.dataLow & DepthMask); }
Move entryMove(const TTEntry& e) {
  return ((e.dataLow >> LowMoveShift) & LowMoveMask) | ((e.dataHigh & HighMoveMask) << HighMoveShift);
}
std::int32_t entryScore(const TTEntry& e) {
  return static_cast<std::int16_t>((e.dataHigh >> ScoreShift) & ScoreMask);
}
int entryBound(const TTEntry& e) { return static_cast<int>((e.dataHigh >> BoundShift) & BoundMask); }
bool keyMatches(const TTEntry& e, std::uint64_t key) {
  return e.keyLow == static_cast<std::uint32_t>(key) && e.keyHigh == static_cast<std::uint32_t>(key >> 32);
}

void writeEntry(TTEntry& e, std::uint64_t key, int depth, std::int32_t score, Move move, BoundType bound) {
  e.dataLow = (static_cast<std::uint32_t>(depth) & DepthMask) | ((move & LowMoveMask) << LowMoveShift);
  e.dataHigh = ((move >> HighMoveShift) & HighMoveMask) |
               ((static_cast<std::uint32_t>(score) & ScoreMask) << ScoreShift) |
               (static_cast<std::uint32_t>(bound) << BoundShift);
  e.keyLow = static_cast<std::uint32_t>(key);
  e.keyHigh = static_cast<std::uint32_t>(key >> 32);
}

bool isMateScore(std::int32_t score) {
  const std::int32_t size = score < 0 ? -score : score;
  return size >= MateDistanceThreshold && size <= MATE_SCORE;
}

std::int32_t scoreForTable(std::int32_t score, int ply) {
  if (!isMateScore(score)) return score;
  return score > 0 ? score + ply : score - ply;
}

std::int32_t scoreFromTable(std::int32_t stored, int ply) {
  if (!isMateScore(stored)) return stored;
  return stored > 0 ? stored - ply : stored + ply;
}

// Largest power of two not above x (x > 0).
std::uint32_t floorPowerOfTwo(std::uint32_t x) {
  std::uint32_t p = 1;
  while (p <= x / 2) p <<= 1;
  return p;
}

}  // namespace

TTableTrans::TTableTrans(std::int32_t sizeMegabytes)
    : whiteTable_(nullptr), blackTable_(nullptr), entryCount_(0), indexMask_(0) {
  // An invalid size leaves the table unallocated; the entry checks allocated() and refuses to start.
  if (!tableSizeIsValid(sizeMegabytes)) return;
  const std::uint32_t x = (static_cast<std::uint32_t>(sizeMegabytes) << MegabyteShift) >> EntryBytesShift;
  const std::uint32_t total = floorPowerOfTwo(x);
  const std::uint32_t perTable = total / 2;
  whiteTable_ = new (std::nothrow) TTEntry[perTable]();
  blackTable_ = new (std::nothrow) TTEntry[perTable]();
  if (!allocated()) {
    delete[] whiteTable_;
    delete[] blackTable_;
    whiteTable_ = nullptr;
    blackTable_ = nullptr;
    return;
  }
  entryCount_ = static_cast<std::int32_t>(perTable);
  indexMask_ = perTable - 1;
}

void TTableTrans::clear() {
  // An empty entry is all zero bits, as the constructor's value-initialisation leaves it.
  const std::size_t bytes = static_cast<std::size_t>(entryCount_) * sizeof(TTEntry);
  if (whiteTable_ != nullptr) std::memset(whiteTable_, 0, bytes);
  if (blackTable_ != nullptr) std::memset(blackTable_, 0, bytes);
}

TTableTrans::~TTableTrans() {
  delete[] whiteTable_;
  delete[] blackTable_;
}

TTEntry& TTableTrans::slot(const Position& pos, std::uint8_t side) {
  TTEntry* table = side ? whiteTable_ : blackTable_;
  return table[static_cast<std::uint32_t>(pos.hashKey) & indexMask_];
}

ProbeResult TTableTrans::probe(Position& pos, int ply, int depth, std::uint8_t side, std::int32_t& alpha,
                               std::int32_t& beta) {
  const TTEntry& e = slot(pos, side);
  if (!keyMatches(e, pos.hashKey)) return ProbeMiss;
  // A shallower entry gives neither a bound nor a move.
  if (entryDepth(e) < depth) return ProbeMiss;

  pos.hashMoves[ply].move = entryMove(e);
  pos.hashMoves[ply].score = 0;
  searchStatistics.ttHits += 1;

  const std::int32_t v = scoreFromTable(entryScore(e), ply);
  switch (entryBound(e)) {
    case BoundExact:
      alpha = v;
      return ProbeExact;
    case BoundUpper:
      if (v <= alpha) {
        alpha = v;
        return ProbeUpperCut;
      }
      return ProbeNoCut;
    case BoundLower:
      if (v >= beta) {
        beta = v;
        return ProbeLowerCut;
      }
      return ProbeNoCut;
    default:
      return ProbeNoCut;
  }
}

bool TTableTrans::storeCutoff(Position& pos, int ply, int depth, std::uint8_t side, std::int32_t score,
                              std::int32_t, std::int32_t) {
  TTEntry& e = slot(pos, side);
  if (entryDepth(e) > depth) {
    searchStatistics.ttCollisions += 1;
    return false;
  }
  writeEntry(e, pos.hashKey, depth, scoreForTable(score, ply), 0, BoundLower);
  return true;
}

bool TTableTrans::storeResult(Position& pos, int ply, int depth, std::uint8_t side, std::int32_t score,
                              std::int32_t alphaAtEntry) {
  TTEntry& e = slot(pos, side);
  if (entryDepth(e) >= depth) return false;
  const Move best = pos.pvTable[ply].entries[ply].move;
  writeEntry(e, pos.hashKey, depth, scoreForTable(score, ply), best, score > alphaAtEntry ? BoundExact : BoundUpper);
  return true;
}
