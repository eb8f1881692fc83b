// The search the front end starts: the classic one or the modern one, with the settings of the latter.
#include "frontend/frontend.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "book/book.h"
#include "makeunmake/makeunmake.h"
#include "modern/modern.h"
#include "modern/moves.h"
#include "modern/strength.h"
#include "search/search.h"

namespace {

struct SearchChoice {
  bool modern = false;
  ModernSettings settings;
  int lineCount = DefaultLineCount;
  bool strengthLimited = false;
  std::int32_t strengthElo = DefaultStrengthElo;
};
SearchChoice choice;
// The draws of a limited strength: a fresh seed each run, so that games differ.
std::uint64_t strengthSeed = std::random_device{}();

constexpr std::int64_t BytesPerMegabyte = 1 << 20;
// Bytes of the classic table per entry it reports: two tables of 16-byte entries.
constexpr std::int64_t ClassicBytesPerEntry = 2 * 16;

std::int32_t classicMegabytes(const TTableTrans& table) {
  return static_cast<std::int32_t>(table.entryCount() * ClassicBytesPerEntry / BytesPerMegabyte);
}

// A modern search before any size was set takes the size the classic table has (the bench's, a tool's).
std::int32_t chosenTableMegabytes() {
  if (transTable == nullptr) return DefaultTableMegabytes;
  const std::int32_t megabytes = classicMegabytes(*transTable);
  return megabytes < 1 ? 1 : megabytes;
}

}  // namespace

const char* const SearchNames[] = {"Classic", "Modern", nullptr};
const char* const ModernEvalNames[] = {"Classic", "Tuned", "Network", nullptr};

namespace {

// The size Hash, memory or -h gave: the table of the search in use has it, the other search's the least a
// table has, so that the engine holds about the memory asked for.
constexpr std::int32_t IdleTableMegabytes = 1;
std::int32_t tableMegabytes = DefaultTableMegabytes;
// Set once a session has made its tables (the engine's start-up): before that, and in the tools and the
// bench, which bring tables of their own, a change of search allocates nothing.
bool sessionTablesMade = false;

// The modern search plays for a chosen strength too, whatever search is chosen.
bool usesModernTable(const SearchChoice& c) { return c.modern || c.strengthLimited; }

// The tables for that choice and size; the new ones are had before the old ones go, so that a size that
// cannot be had keeps both.
bool fitTables(const SearchChoice& c, std::int32_t megabytes) {
  const bool modern = usesModernTable(c);
  const std::int32_t classicSize = modern ? IdleTableMegabytes : megabytes;
  const std::int32_t modernSize = modern ? megabytes : IdleTableMegabytes;
  TTableTrans* table = nullptr;
  if (transTable == nullptr || classicMegabytes(*transTable) != classicSize) {
    table = new TTableTrans(classicSize);
    if (!table->allocated()) {
      delete table;
      return false;
    }
  }
  if (modernTableMegabytes() != modernSize && !modernResizeTable(modernSize)) {
    delete table;
    return false;
  }
  if (table != nullptr) {
    delete transTable;
    transTable = table;
  }
  return true;
}

// A new choice, taken only when the tables it needs can be had.
bool takeChoice(const SearchChoice& next) {
  const bool refit = sessionTablesMade && usesModernTable(next) != usesModernTable(choice);
  if (refit && !fitTables(next, tableMegabytes)) return false;
  choice = next;
  return true;
}

}  // namespace

bool chooseSearch(const char* name) {
  SearchChoice next = choice;
  if (strcasecmp(name, SearchNames[0]) == 0) next.modern = false;
  else if (strcasecmp(name, SearchNames[1]) == 0) next.modern = true;
  else return false;
  return takeChoice(next);
}

const char* chosenSearchName() { return SearchNames[choice.modern ? 1 : 0]; }

void chooseThreadCount(int threads) { choice.settings.threads = threads; }

int chosenThreads() { return choice.settings.threads; }

const char* chosenModernEvalName() { return ModernEvalNames[static_cast<std::size_t>(choice.settings.eval)]; }

bool chooseModernEval(const char* name) {
  for (std::size_t i = 0; ModernEvalNames[i] != nullptr; ++i) {
    if (strcasecmp(name, ModernEvalNames[i]) == 0) {
      choice.settings.eval = static_cast<EvalChoice>(i);
      return true;
    }
  }
  return false;
}

bool chooseDisabledTechniques(const char* names) {
  std::uint32_t disabled = 0;
  const char* p = names;
  while (*p != 0) {
    const char* end = p;
    while (*end != 0 && *end != ',') ++end;
    bool known = end == p;  // an empty item (a trailing comma, "none" as empty) names nothing
    for (int i = 0; i < TechniqueCount; ++i) {
      if (strncasecmp(p, TechniqueNames[i], end - p) == 0 && TechniqueNames[i][end - p] == 0) {
        disabled |= 1u << i;
        known = true;
      }
    }
    if (!known && !(end - p == 4 && strncasecmp(p, "none", 4) == 0)) return false;
    p = *end == ',' ? end + 1 : end;
  }
  choice.settings.disabled = disabled;
  return true;
}

std::uint32_t chosenDisabledTechniques() { return choice.settings.disabled; }

void chooseSearchParam(int index, int value) { choice.settings.params.*SearchParamRows[index].field = value; }

const SearchParams& chosenSearchParams() { return choice.settings.params; }

void chooseLineCount(int lines) { choice.lineCount = lines; }

int chosenLineCount() { return choice.lineCount; }

void chooseStrengthElo(std::int32_t elo) { choice.strengthElo = elo; }

int chosenStrengthElo() { return choice.strengthElo; }
bool limitStrength(bool on) {
  SearchChoice next = choice;
  next.strengthLimited = on;
  return takeChoice(next);
}
bool strengthLimited() { return choice.strengthLimited; }
void seedStrength(std::uint64_t seed) { strengthSeed = seed; }

void clearModernSearch() { modernClear(); }

bool replaceTable(std::int32_t megabytes) {
  if (!fitTables(choice, megabytes)) return false;
  tableMegabytes = megabytes;
  sessionTablesMade = true;
  return true;
}

std::int32_t chosenTableSize() { return tableMegabytes; }

// The positions the table of the search in use holds.
void announceTableSize() {
  const std::int64_t positions =
      usesModernTable(choice) ? modernTablePositions() : 2 * static_cast<std::int64_t>(transTable->entryCount());
  std::printf("Tranposition: %lld positions\n", static_cast<long long>(positions));
}

void releaseSearchTables() {
  delete transTable;
  transTable = nullptr;
  sessionTablesMade = false;
}

OwnSearchTables::OwnSearchTables(std::int32_t megabytes) : table_(new TTableTrans(megabytes)), kept_(transTable) {
  transTable = table_;
  modernClear();
}

OwnSearchTables::~OwnSearchTables() {
  transTable = kept_;
  delete table_;
}

void clearSearchTables() {
  if (transTable != nullptr) transTable->clear();
  modernClear();
}

void resetSearchChoice() {
  choice = SearchChoice{};
  modernClear();
  // The tables' size is forgotten too: a change of search allocates nothing until a session sizes them again.
  tableMegabytes = DefaultTableMegabytes;
  sessionTablesMade = false;
}

namespace {

// A move played at a limited strength: the modern search over the level's lines on its node budget
// (or less, when asked), then a draw among the lines near the best.
SearchResult runWeakenedSearch(Position& pos, std::uint8_t side, const SearchLimits& requested, SearchListener& listener) {
  const StrengthLevel level = strengthLevelFor(choice.strengthElo);
  SearchLimits limits = requested;
  if (level.nodes > 0 && (limits.nodes <= 0 || limits.nodes > level.nodes)) limits.nodes = level.nodes;
  if (limits.multiPv < level.lines) limits.multiPv = level.lines;
  ModernSettings settings = choice.settings;
  settings.eval = StrengthEvaluation;
  settings.pickMargin = level.margin;
  settings.pickSeed = nextStrengthSeed(strengthSeed);
  return modernSearch(pos, side, limits, settings, listener);
}

}  // namespace

bool underpromotionNeedsModernSearch(const SearchLimits& limits) {
  if (choice.modern) return false;
  for (int i = 0; i < limits.searchMoveCount; ++i) {
    const int promotion = movePromotion(limits.searchMoves[i]);
    if (promotion != NoKind && promotion != Queen) return true;
  }
  return false;
}

namespace {

// The chosen search, or the modern one at a limited strength or for an underpromotion asked for.
SearchResult searchOfChoice(Position& pos, std::uint8_t side, const SearchLimits& limits, SearchListener& listener) {
  const bool weakened = choice.strengthLimited && !limits.analyse;
  if (!choice.modern && !weakened && !underpromotionNeedsModernSearch(limits)) {
    return classicSearch(pos, side, limits, listener);
  }
  choice.settings.tableMegabytes = chosenTableMegabytes();
  if (weakened) return runWeakenedSearch(pos, side, limits, listener);
  return modernSearch(pos, side, limits, choice.settings, listener);
}

}  // namespace

SearchResult runChosenSearch(Position& pos, std::uint8_t side, const SearchLimits& limits, SearchListener& listener) {
  searchRunning = 1;
  const SearchResult result = searchOfChoice(pos, side, limits, listener);
  searchRunning = 0;
  return result;
}

std::uint64_t perftDivide(Position& pos, std::uint8_t side, int depth, void (*onRootMove)(Move move, std::uint64_t leaves)) {
  MoveList root;
  root.count = 0;  // the generator adds to the list
  generateAllMovesEveryPromotion(pos, RootPly, side, root);
  filterLegalMoves(root, pos, RootPly, side);
  std::uint64_t total = 0;
  for (int i = 0; i < root.count; ++i) {
    const ScoredMove entry = root.entries[i];
    makeMove(pos, RootPly, entry, side);
    const std::uint64_t leaves = depth > 1 ? countLeavesAllPromotions(pos, RootPly + 1, depth - 1, side ^ 1) : 1;
    unmakeMove(pos, RootPly, entry.move, side);
    onRootMove(entry.move, leaves);
    total += leaves;
  }
  return total;
}
