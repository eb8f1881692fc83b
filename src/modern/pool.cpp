// The modern search's threads: the root list, the clock and input poll, the stop rules, the reports and the lazy SMP helpers.
#include <thread>
#include <vector>

#include "makeunmake/makeunmake.h"
#include "modern/modern.h"
#include "modern/moves.h"
#include "modern/strength.h"
#include "modern/worker.h"

namespace {

// With one legal move and a clock to keep, a shallow search is enough to report a line.
constexpr int SingleMoveDepth = 4;

// Everything the threads of the modern search keep between searches, and the main thread's state of
// the search under way. Only the thread that called modernSearch touches the latter.
struct SearchPool {
  SharedTable table;
  std::vector<std::unique_ptr<SearchThread>> threads;
  EvalChoice eval = EvalChoice::Classic;
  SharedSearch shared;

  Position* reported = nullptr;  // the caller's position: the PV record and the root list go there
  std::uint8_t side = White;
  std::int32_t start = 0;
  std::int32_t lastPoll = 0;
  std::int32_t hardLimit = NO_TIME_LIMIT;
  std::int32_t softLimit = NO_TIME_LIMIT;
  bool clockLimited = false;
  // The main thread's lines at its last completed iteration, best first.
  RootLine lines[MaxMultiPv];
  int lineCount = 0;
};

SearchPool& pool() {
  static SearchPool instance;
  return instance;
}

std::uint64_t totalNodes() {
  std::uint64_t total = 0;
  for (const auto& thread : pool().threads) total += thread->nodes();
  return total;
}

void stopAll() { pool().shared.stop.store(true, std::memory_order_relaxed); }

// The counters the reports read: evaluations for the classic search, nodes here, 32 bits as there.
void publishCounters(int depth) {
  nodeCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(totalNodes()));
  searchProgress.iterationDepth = depth;
}

// The limits of the clock apply: a timed search, and a ponder search only once the expected move is played.
bool clockRuns() { return pool().clockLimited && !isPondering(); }

void pollMain() {
  SearchPool& p = pool();
  const SearchLimits& limits = p.shared.limits;
  if (abortSearch) {
    stopAll();
    return;
  }
  // A weaker player ends its first iteration whatever its budget: it draws from that iteration's lines.
  const bool budgetBinds = p.shared.settings.pickMargin <= 0 || p.threads[0]->completedDepth() > 0;
  if (limits.nodes > 0 && budgetBinds && totalNodes() >= static_cast<std::uint64_t>(limits.nodes)) {
    abortSearch = 1;
    stopAll();
    return;
  }
  const std::int32_t now = readClock();
  const bool replaying = isReplayingSearch();
  if (now == p.lastPoll && !replaying) return;
  p.lastPoll = now;
  if (clockRuns() && now - p.start >= p.hardLimit) {
    stopAll();
    return;
  }
  if (!limits.ignoreInput && replayInputVisible(totalNodes())) {
    publishCounters(p.threads[0]->completedDepth());
    if (inputStopsSearch()) {
      abortSearch = 1;
      stopAll();
    }
  }
}

// The main thread's root order, copied into the caller's root list that the reports read.
void reportRootMoveOf(const SearchThread& main) {
  MoveList& root = pool().reported->moveLists[RootPly];
  const RootMove* moves = main.rootMoves();
  for (int i = 0; i < main.rootMoveCount(); ++i) root.entries[i].move = moves[i].move;
  root.cursor = main.currentRootMove();
  publishCounters(main.completedDepth() + 1);
  reportRootMove(main.currentRootMove(), main.rootMoveCount());
}

void reportWidening(bool failedHigh) {
  if (failedHigh) reportFailHigh();
  else reportFailLow();
}

// A line into row 1 of the caller's PV record, as the classic search leaves its best line.
void publishLine(const RootLine& line, const SearchThread& main) {
  MoveList& row = pool().reported->pvTable[RootPly];
  row.count = line.length;
  for (int i = 0; i < line.length; ++i) row.entries[i + 1] = ScoredMove{line.moves[i], line.score};
  lineExtras = LineExtras{main.selectiveDepth(), pool().table.hashfull()};
}
void publishBestLine(const SearchThread& main) { publishLine(main.line(0), main); }

// MultiPV: every line of the iteration is reported, ranked, through row 1; the best is left there.
void reportLines(SearchThread& main, int depth) {
  SearchPool& p = pool();
  p.lineCount = main.lineCount();
  for (int k = 0; k < p.lineCount; ++k) p.lines[k] = main.line(k);
  // A weaker player's lines are its own: only the best is shown.
  if (p.lineCount == 1 || p.shared.settings.pickMargin > 0) {
    publishBestLine(main);
    publishCounters(depth);
    reportNewBestLine(*p.reported, p.side, depth);
    return;
  }
  publishCounters(depth);
  for (int k = 0; k < p.lineCount; ++k) {
    publishLine(p.lines[k], main);
    lineExtras.multiPv = k + 1;
    reportNewBestLine(*p.reported, p.side, depth);
  }
  publishBestLine(main);
}

// With one line, the best found, an unfinished iteration's included. With several, line 1 of the last
// iteration shown (a stop inside an iteration would otherwise play a line nobody saw), or for a weaker
// player a line drawn among those near the best.
const RootLine& playedLine(const SearchThread& main, const ModernSettings& settings) {
  const SearchPool& p = pool();
  if (p.lineCount < 2) return main.line(0);
  if (settings.pickMargin <= 0) return p.lines[0];
  std::int32_t scores[MaxMultiPv];
  for (int k = 0; k < p.lineCount; ++k) scores[k] = p.lines[k].score;
  return p.lines[pickNearBestLine(scores, p.lineCount, settings.pickMargin, settings.pickSeed)];
}

int pliesToMate(std::int32_t score) { return MATE_SCORE - (score > 0 ? score : -score) - RootPly; }

void onIteration(SearchThread& main, int depth) {
  SearchPool& p = pool();
  reportLines(main, depth);
  const SearchLimits& limits = p.shared.limits;
  // While pondering the opponent's time is free: a mate or a single legal move does not end the thinking.
  if (limits.analyse || isPondering()) return;
  const std::int32_t score = main.bestScore();
  if ((score >= MATE_BOUND || score <= -MATE_BOUND) && depth >= pliesToMate(score)) {
    if (score > 0) reportMateFound();
    stopAll();
    return;
  }
  if (!p.clockLimited) return;
  if (limits.timeRule == TimeRule::Managed && readClock() - p.start >= p.softLimit) stopAll();
  if (main.rootMoveCount() == 1 && depth >= SingleMoveDepth) stopAll();
}

void ensureThreads(const ModernSettings& settings) {
  SearchPool& p = pool();
  int wanted = settings.threads;
  if (wanted < 1) wanted = 1;
  if (wanted > MaxSearchThreads) wanted = MaxSearchThreads;
  if (p.eval != settings.eval) p.threads.clear();
  p.eval = settings.eval;
  while (static_cast<int>(p.threads.size()) > wanted) p.threads.pop_back();
  while (static_cast<int>(p.threads.size()) < wanted) {
    p.threads.push_back(std::make_unique<SearchThread>(static_cast<int>(p.threads.size()), settings.eval));
  }
  // The size is the front end's to set (modernResizeTable); a search before it did takes the settings' size.
  if (p.table.megabytes() == 0 && !p.table.resize(settings.tableMegabytes)) p.table.resize(1);
}

bool isSearchMove(const SearchLimits& limits, Move move) {
  for (int i = 0; i < limits.searchMoveCount; ++i) {
    if (limits.searchMoves[i] == move) return true;
  }
  return false;
}

// The legal root moves, every promotion included, only those asked for when the limits name some.
void buildRootList(Position& pos, std::uint8_t side, const SearchLimits& limits) {
  MoveList& root = pos.moveLists[RootPly];
  root.count = 0;
  root.cursor = -1;
  generateAllMovesEveryPromotion(pos, RootPly, side, root);
  filterLegalMoves(root, pos, RootPly, side);
  if (limits.searchMoveCount <= 0) return;
  int kept = 0;
  for (int i = 0; i < root.count; ++i) {
    // The interface names promotions by kind; the shared look-up hands them over as the move it found.
    if (isSearchMove(limits, root.entries[i].move)) root.entries[kept++] = root.entries[i];
  }
  root.count = kept;
}

void startClock(const SearchLimits& limits) {
  SearchPool& p = pool();
  p.start = readClock();
  p.lastPoll = p.start;
  searchClock.deepeningStart = p.start;
  searchClock.thinkStart = limits.startTime;
  const MoveTimeLimits allowed = moveTimeLimits(limits);
  // Time the interface has already charged for this move counts too.
  const std::int32_t spent = limits.timeRule == TimeRule::Managed ? p.start - limits.startTime : 0;
  p.hardLimit = allowed.hard - spent;
  p.softLimit = allowed.soft == NO_TIME_LIMIT ? NO_TIME_LIMIT : allowed.soft - spent;
  p.clockLimited = !limits.analyse && !limits.ignoreBudget;
}

}  // namespace

std::int32_t modernSearch(Position& pos, std::uint8_t side, const SearchLimits& requested,
                          const ModernSettings& settings) {
  SearchPool& p = pool();
  // A replaying harness bounds the search by nodes and says when input arrives; nothing else does.
  SearchLimits limits = requested;
  boundSearchForReplay(limits);
  startPondering(limits);
  ensureThreads(settings);
  p.reported = &pos;
  p.side = side;
  p.shared.limits = limits;
  p.shared.settings = settings;
  p.shared.table = &p.table;
  p.shared.poll = pollMain;
  // A weaker player's node budget is small: its poll comes often enough to keep to it.
  const bool finePoll = isReplayingSearch() || settings.pickMargin > 0;
  p.shared.pollInterval = finePoll ? ReplayPollInterval : PollInterval;
  p.shared.onRootMove = reportRootMoveOf;
  p.shared.onWidening = reportWidening;
  p.shared.stop.store(false, std::memory_order_relaxed);
  searchClock.thinkStart = limits.startTime;
  lineExtras = LineExtras{};
  p.lineCount = 0;

  buildRootList(pos, side, limits);
  MoveList& root = pos.moveLists[RootPly];
  if (limits.bookProbe != nullptr && limits.bookProbe(pos, side, root)) {
    reportSearchEnd(SearchSummary{BOOK_SCORE, 0, 0, readClock() - limits.startTime, true, false});
    return BOOK_SCORE;
  }
  startClock(limits);
  resetSearchProgress();
  // The PV record starts with the first legal move: a search stopped at once still plays a move of this position.
  MoveList& row = pos.pvTable[RootPly];
  row.count = root.count > 0 ? 1 : 0;
  row.entries[1] = ScoredMove{root.count > 0 ? root.entries[0].move : 0, 0};

  RootMove moves[MAX_MOVES];
  for (int i = 0; i < root.count; ++i) moves[i] = RootMove{root.entries[i].move, 0, 0};
  p.table.newSearch();
  for (auto& thread : p.threads) thread->prepare(pos, side, moves, root.count, p.shared);
  SearchThread& main = *p.threads[0];
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < p.threads.size(); ++i) {
    helpers.emplace_back([&p, i] { p.threads[i]->iterate(nullptr); });
  }
  main.iterate(onIteration);
  stopAll();
  for (std::thread& helper : helpers) helper.join();

  const RootLine& played = playedLine(main, settings);
  if (root.count > 0) publishLine(played, main);
  publishCounters(main.completedDepth());
  const std::int32_t score = root.count > 0 ? played.score : 0;
  reportSearchEnd(SearchSummary{score, main.completedDepth(), nodeCount, readClock() - limits.startTime, false,
                                abortSearch != 0});
  return score;
}

int modernLineCount() { return pool().lineCount; }
const RootLine& modernLine(int index) { return pool().lines[index]; }

bool modernResizeTable(std::int32_t megabytes) { return pool().table.resize(megabytes); }

std::int32_t modernTableMegabytes() { return pool().table.megabytes(); }

void modernClear() {
  SearchPool& p = pool();
  p.table.clear();
  for (auto& thread : p.threads) thread->clearHistories();
}
