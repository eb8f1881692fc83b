// Transposition table: two tables by side to move, one slot per index, probe and the two store rules.
#include "search/search.h"

TTableTrans* transTable = nullptr;

TTableTrans::TTableTrans(std::int32_t) : whiteTable_(nullptr), blackTable_(nullptr), entryCount_(0), indexMask_(0) {}
TTableTrans::~TTableTrans() {}
TTEntry& TTableTrans::slot(const Position&, std::uint8_t) { static TTEntry none; return none; }
ProbeResult TTableTrans::probe(Position&, int, int, std::uint8_t, std::int32_t&, std::int32_t&) { return ProbeMiss; }
bool TTableTrans::storeCutoff(Position&, int, int, std::uint8_t, std::int32_t, std::int32_t, std::int32_t) { return false; }
bool TTableTrans::storeResult(Position&, int, int, std::uint8_t, std::int32_t, std::int32_t) { return false; }
