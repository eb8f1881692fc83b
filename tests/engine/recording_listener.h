// A listener for tests: keeps every report a search hands it, in order.
#pragma once

#include <vector>

#include "engine/report.h"

namespace engine_test {

// Each kind of report goes to its own vector, so the order holds within a kind but not between
// kinds. Events that carry no data are only counted.
class RecordingListener : public SearchListener {
 public:
  void onRootMove(const RootMoveReport& report) override { rootMoves.push_back(report); }
  void onLine(const LineReport& report) override { lines.push_back(report); }
  void onFailHigh() override { ++failHighs; }
  void onFailLow() override { ++failLows; }
  void onMate() override { ++mates; }
  void onAbort() override { ++aborts; }
  void onEnd(const SearchResult& result) override { results.push_back(result); }

  // Nothing here is ever cleared: a listener used for two searches holds the reports and counts of
  // both.
  std::vector<RootMoveReport> rootMoves;
  std::vector<LineReport> lines;
  std::vector<SearchResult> results;
  int failHighs = 0;
  int failLows = 0;
  int mates = 0;
  int aborts = 0;
};

}  // namespace engine_test
