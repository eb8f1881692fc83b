// The modern search's way in: its pool of threads, the root list, the clock and input poll, the stop rules, the reports to the listener, the result and the lazy SMP helpers.
#include <thread>
#include <vector>

#include "book/book.h"
#include "engine/timeman.h"
#include "makeunmake/makeunmake.h"
#include "modern/modern.h"
#include "modern/moves.h"
#include "modern/strength.h"
#include "modern/searchthread.h"
#include "modern/tablebase.h"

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

  Position* reported = nullptr;  // the caller's position, at the root: reported lines are checked on it
  SearchListener* listener = nullptr;
  std::uint8_t side = White;
  MoveList rootList;              // the legal root moves, in the order generated
  int reportedCursor = -1;        // the root move last reported, -1 before the first
  std::int32_t askedAt = 0;       // the clock when the move was asked for
  std::int32_t start = 0;
  std::int32_t lastPoll = 0;
  std::int32_t hardLimit = NO_TIME_LIMIT;
  std::int32_t softLimit = NO_TIME_LIMIT;
  bool clockLimited = false;
  // The clock's limits before the time already charged (spent) came off, and how the main thread's
  // iterations have gone, from which the soft limit is scaled when the technique is on.
  MoveTimeLimits allowed{NO_TIME_LIMIT, NO_TIME_LIMIT};
  std::int32_t spent = 0;
  IterationTrend trend;
  // The root the endgame tables ranked: its outcome, reported as the score of every line that is no mate, and
  // the probes that ranked it.
  bool rootRanked = false;
  TablebaseOutcome rootOutcome = TablebaseOutcome::Draw;
  std::uint64_t rootProbes = 0;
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

// Probes that answered, the root's ranking included; -1 when no tables are in use.
std::int64_t totalTablebaseHits() {
  if (tablebaseProbeMen() == 0) return -1;
  std::uint64_t total = pool().rootProbes;
  for (const auto& thread : pool().threads) total += thread->tablebaseHits();
  return static_cast<std::int64_t>(total);
}

// A line's score as reported: the tables' verdict of a ranked root, unless the search proved a mate.
std::int32_t reportedScore(std::int32_t score) {
  const SearchPool& p = pool();
  return p.rootRanked && !isMateScore(score) ? rootTablebaseScore(p.rootOutcome) : score;
}

void stopAll() { pool().shared.stop.store(true, std::memory_order_relaxed); }

SearchProgressReport progressNow(int depth) {
  const SearchPool& p = pool();
  const std::int32_t now = readClock();
  return SearchProgressReport{depth, totalNodes(), centisecondsBetween(p.askedAt, now),
                              centisecondsBetween(p.start, now)};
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
  const bool budgetBinds = p.shared.nodeLimitBinds.load(std::memory_order_relaxed);
  if (limits.nodes > 0 && budgetBinds && totalNodes() >= static_cast<std::uint64_t>(limits.nodes)) {
    abortSearch = 1;
    stopAll();
    return;
  }
  const std::int32_t now = readClock();
  const bool replaying = isReplayingSearch();
  if (now == p.lastPoll && !replaying) return;
  p.lastPoll = now;
  if (clockRuns() && centisecondsBetween(p.start, now) >= p.hardLimit) {
    stopAll();
    return;
  }
  if (!limits.ignoreInput && replayInputVisible(totalNodes())) {
    if (p.listener->inputStopsSearch()) {
      abortSearch = 1;
      stopAll();
    }
  }
}

// The main thread's root move about to be searched, in its own order.
void reportRootMoveOf(const SearchThread& main) {
  SearchPool& p = pool();
  p.reportedCursor = main.currentRootMove();
  RootMoveReport report;
  report.progress = progressNow(main.completedDepth() + 1);
  report.index = main.currentRootMove();
  report.count = main.rootMoveCount();
  report.move = main.rootMoves()[report.index].move;
  p.listener->onRootMove(report);
}

void reportWidening(bool failedHigh) {
  if (failedHigh) pool().listener->onFailHigh();
  else pool().listener->onFailLow();
}

// One line of the iteration as a report; rank 0 when it is the only one shown.
void reportLine(const RootLine& line, int rank, const SearchThread& main, int depth) {
  SearchPool& p = pool();
  LineReport report;
  report.progress = progressNow(depth);
  report.selectiveDepth = main.selectiveDepth();
  report.multiPv = rank;
  report.score = reportedScore(line.score);
  report.hashfull = p.table.hashfull();
  report.tbhits = totalTablebaseHits();
  report.rootIndex = p.reportedCursor;
  report.rootCount = main.rootMoveCount();
  fillLegalLine(report.pv, *p.reported, p.side, line.moves, line.length);
  p.listener->onLine(report);
}

// MultiPV: every line of the iteration is reported, ranked.
void reportLines(SearchThread& main, int depth) {
  SearchPool& p = pool();
  p.lineCount = main.lineCount();
  for (int k = 0; k < p.lineCount; ++k) p.lines[k] = main.line(k);
  // A weaker player's lines are its own: only the best is shown.
  if (p.lineCount == 1 || p.shared.settings.pickMargin > 0) {
    reportLine(main.line(0), 0, main, depth);
    return;
  }
  for (int k = 0; k < p.lineCount; ++k) reportLine(p.lines[k], k + 1, main, depth);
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

// The trend is kept while pondering too: once the expected move is played, the soft limit reads it.
void followTrend(const SearchThread& main, int depth) {
  SearchPool& p = pool();
  const Move best = main.bestLine()[0];
  recordIteration(p.trend, depth, best, main.rootMoveNodes(best), main.nodes());
  if (!p.shared.uses(TechTimeScaling) || p.allowed.soft == NO_TIME_LIMIT) return;
  p.softLimit = subtractCentiseconds(scaledSoftLimit(p.allowed, p.trend), p.spent);
}

void onIteration(SearchThread& main, int depth) {
  SearchPool& p = pool();
  p.shared.nodeLimitBinds.store(true, std::memory_order_relaxed);
  reportLines(main, depth);
  followTrend(main, depth);
  const SearchLimits& limits = p.shared.limits;
  // While pondering the opponent's time is free: a mate or a single legal move does not end the thinking.
  if (limits.analyse || isPondering()) return;
  const std::int32_t score = main.bestScore();
  if (isMateScore(score) && depth >= pliesToMate(score) && mateEndsSearch(limits, score)) {
    if (score > 0) p.listener->onMate();
    stopAll();
    return;
  }
  if (limits.softNodes > 0 && totalNodes() >= static_cast<std::uint64_t>(limits.softNodes)) {
    stopAll();
    return;
  }
  if (!p.clockLimited) return;
  if (limits.timeRule == TimeRule::Managed && centisecondsBetween(p.start, readClock()) >= p.softLimit) stopAll();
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
void buildRootList(Position& pos, std::uint8_t side, const SearchLimits& limits, MoveList& root) {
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

// Several threads keep one count of their nodes against a node limit; one thread has its poll alone.
void shareNodeLimit(const SearchLimits& limits, const ModernSettings& settings) {
  SharedSearch& shared = pool().shared;
  const bool several = pool().threads.size() > 1;
  shared.nodeLimit = several && limits.nodes > 0 ? static_cast<std::uint64_t>(limits.nodes) : 0;
  shared.countedNodes.store(0, std::memory_order_relaxed);
  // The limit binds from the start for one thread, whose stopping point replays rely on; only once the main
  // thread has finished its first iteration for a weaker player (it draws from that iteration's lines) and
  // for several threads (the helpers could spend a small budget before the main thread has a line).
  shared.nodeLimitBinds.store(settings.pickMargin <= 0 && !several, std::memory_order_relaxed);
  shared.nodeLimitReached.store(false, std::memory_order_relaxed);
}

void startClock(const SearchLimits& limits) {
  SearchPool& p = pool();
  p.start = readClock();
  p.lastPoll = p.start;
  p.allowed = moveTimeLimits(limits);
  // Time the interface has already charged for this move counts too.
  p.spent = limits.timeRule == TimeRule::Managed ? centisecondsBetween(limits.startTime, p.start) : 0;
  p.hardLimit = subtractCentiseconds(p.allowed.hard, p.spent);
  p.softLimit = p.allowed.soft == NO_TIME_LIMIT ? NO_TIME_LIMIT : subtractCentiseconds(p.allowed.soft, p.spent);
  p.trend = IterationTrend{};
  p.clockLimited = !limits.analyse && !limits.ignoreBudget;
}

// The end of the search: the line played, with what is known of it.
SearchResult resultOf(const RootLine& played, const SearchThread& main, int rootCount) {
  const SearchPool& p = pool();
  SearchResult result;
  result.elapsed = centisecondsBetween(p.askedAt, readClock());
  result.depth = main.completedDepth();
  result.nodes = totalNodes();
  result.aborted = abortSearch != 0;
  result.rootCount = rootCount;
  result.rootCursor = p.reportedCursor;
  if (p.reportedCursor >= 0 && p.reportedCursor < rootCount) {
    result.rootCursorMove = main.rootMoves()[p.reportedCursor].move;
  }
  if (rootCount == 0) return result;
  result.score = reportedScore(played.score);
  result.tbhits = totalTablebaseHits();
  fillLegalLine(result.pv, *p.reported, p.side, played.moves, played.length);
  // A search stopped at once still plays a move of this position: the first legal one.
  result.best = result.pv.length > 0 ? result.pv.moves[0] : p.rootList.entries[0].move;
  result.ponder = result.pv.length >= 2 ? result.pv.moves[1] : 0;
  return result;
}

// At the tables' count of men the root keeps only the moves that keep its best outcome, ranked by the
// distance-to-zero tables; the search then chooses among them, probing no further (the ranking already holds
// the outcome, and the search is left to find the mates). Elsewhere the tree probes the win/draw/loss tables.
void rankRoot(const Position& pos, std::uint8_t side, MoveList& root) {
  SearchPool& p = pool();
  const int ranked = root.count;
  p.rootRanked = rankRootByTables(pos, side, root, p.rootOutcome);
  p.rootProbes = p.rootRanked ? static_cast<std::uint64_t>(ranked) : 0;
  p.shared.tablebases = tablebaseProbeRule();
  if (p.rootRanked) p.shared.tablebases.men = 0;
}

}  // namespace

SearchResult modernSearch(Position& pos, std::uint8_t side, const SearchLimits& requested,
                          const ModernSettings& settings, SearchListener& listener) {
  SearchPool& p = pool();
  // A replaying harness bounds the search by nodes and says when input arrives; nothing else does.
  SearchLimits limits = requested;
  boundSearchForReplay(limits);
  startPondering(limits);
  ensureThreads(settings);
  p.reported = &pos;
  p.listener = &listener;
  p.side = side;
  p.askedAt = limits.startTime;
  p.start = readClock();
  p.reportedCursor = -1;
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
  shareNodeLimit(limits, settings);
  p.lineCount = 0;

  MoveList& root = p.rootList;
  buildRootList(pos, side, limits, root);
  if (limits.bookProbe != nullptr && limits.bookProbe(pos, side, root)) {
    const SearchResult result =
        bookMoveResult(chosenBookMove(pos), centisecondsBetween(limits.startTime, readClock()), root.count);
    listener.onEnd(result);
    return result;
  }
  startClock(limits);
  abortSearch = 0;
  rankRoot(pos, side, root);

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
  // A helper that stopped the search at the node limit cannot set the signal-safe flag itself.
  if (p.shared.nodeLimitReached.load(std::memory_order_relaxed)) abortSearch = 1;

  const SearchResult result = resultOf(playedLine(main, settings), main, root.count);
  listener.onEnd(result);
  return result;
}

int modernLineCount() { return pool().lineCount; }
const RootLine& modernLine(int index) { return pool().lines[index]; }

bool modernResizeTable(std::int32_t megabytes) { return pool().table.resize(megabytes); }

std::int32_t modernTableMegabytes() { return pool().table.megabytes(); }

std::int64_t modernTablePositions() { return pool().table.positions(); }

void modernClear() {
  SearchPool& p = pool();
  p.table.clear();
  for (auto& thread : p.threads) thread->clearHistories();
}
