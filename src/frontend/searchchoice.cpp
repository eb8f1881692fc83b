// The search the front end starts: the classic one or the modern one, with the settings of the latter.
#include "frontend/frontend.h"

#include <strings.h>

#include <cstdlib>

#include "book/book.h"
#include "modern/modern.h"
#include "search/search.h"

namespace {

struct SearchChoice {
  bool modern = false;
  ModernSettings settings;
};
SearchChoice choice;

// By EvalChoice value.
constexpr const char* EvalNames[] = {"Classic", "Tuned"};
constexpr std::int64_t BytesPerMegabyte = 1 << 20;
// Bytes of the classic table per entry it reports: two tables of 16-byte entries.
constexpr std::int64_t ClassicBytesPerEntry = 2 * 16;

// The modern table gets the size the classic one was given (Hash, memory, -h).
std::int32_t chosenTableMegabytes() {
  if (transTable == nullptr) return DefaultTableMegabytes;
  const std::int64_t megabytes = transTable->entryCount() * ClassicBytesPerEntry / BytesPerMegabyte;
  return megabytes < 1 ? 1 : static_cast<std::int32_t>(megabytes);
}

bool readWholeNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

}  // namespace

bool chooseSearch(const char* name) {
  if (strcasecmp(name, "classic") == 0) choice.modern = false;
  else if (strcasecmp(name, "modern") == 0) choice.modern = true;
  else return false;
  return true;
}

const char* chosenSearchName() { return choice.modern ? "Modern" : "Classic"; }

bool chooseThreads(const char* text) {
  long threads = 0;
  if (!readWholeNumber(text, 1, MaxSearchThreads, threads)) return false;
  choice.settings.threads = static_cast<int>(threads);
  return true;
}

int chosenThreads() { return choice.settings.threads; }

bool chooseModernEval(const char* name) {
  for (std::size_t i = 0; i < sizeof EvalNames / sizeof EvalNames[0]; ++i) {
    if (strcasecmp(name, EvalNames[i]) == 0) {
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

void clearModernSearch() { modernClear(); }

void resetSearchChoice() {
  choice = SearchChoice{};
  modernClear();
}

std::int32_t runChosenSearch(Position& pos, std::uint8_t side, const SearchLimits& limits) {
  lineExtras = LineExtras{};
  if (!choice.modern) return iterativeDeepening(pos, side, limits);
  resetSearchStatistics();
  choice.settings.tableMegabytes = chosenTableMegabytes();
  return modernSearch(pos, side, limits, choice.settings);
}
