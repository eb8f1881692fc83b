// Varied game starts: opening lines played as far as legal, random plies, the undecided check, and genfens.
#include "frontend/openings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "board/board.h"
#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "notation/movetext.h"

namespace {

// The quick search that judges a start: enough to see a piece hanging, cheap next to a game.
constexpr std::int32_t QuickScoreNodes = 2000;
// Both ends are included, so a start from a book gets 2, 3 or 4 random plies on top of its line.
constexpr int FewestPliesAfterBook = 2;
constexpr int MostPliesAfterBook = 4;
// Random starts are cheap: a start drawn this many times without an undecided one is given up.
constexpr int StartTries = 1000;
constexpr int MaxGenfensCount = 100000000;

// Both ends can come up: for 2 and 4 the remainder by 3 is 0, 1 or 2, giving 2 to 4. high must not
// be below low, since high == low - 1 would divide by zero.
int drawBetween(std::mt19937_64& random, int low, int high) {
  return low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low + 1));
}

// An EPD or FEN line's position: its first four fields, with the two clocks when the line gives them, else 0 and 1.
bool loadBookLine(const std::string& line, std::uint8_t& side) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; fields.size() < 6 && in >> field;) fields.push_back(field);
  if (fields.size() < 4) return false;
  const auto isNumber = [](const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; };
  // An EPD line may carry operations where a FEN has its clocks: with "bm e4;" as fields five and
  // six the number test fails and the clocks become 0 and 1.
  const bool clocks = fields.size() == 6 && isNumber(fields[4]) && isNumber(fields[5]);
  std::string fen = fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
  fen += clocks ? " " + fields[4] + " " + fields[5] : " 0 1";
  const char* error = "";
  return loadFen(thePosition, fen.c_str(), side, &error);
}

// A book's non-empty lines, or false when the file cannot be read.
bool readBook(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  }
  // Reaching the end of the file sets eofbit and failbit but not badbit, so only a real read error
  // fails here.
  return !in.bad();
}

bool parseCount(const std::string& text, long long low, long long high, long long& value) {
  // strtoll would accept leading blanks and a sign, so anything but digits is refused first.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoll sets errno on overflow but never clears it. For the seed this is the only overflow
  // check: a too long number comes back as the largest long long, which is within its upper bound.
  errno = 0;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return errno == 0 && value >= low && value <= high;
}

}  // namespace

void gameLegalMoves(std::uint8_t side, MoveList& list) {
  list.count = 0;
  list.cursor = 0;
  generateAllMoves(thePosition, RootPly, side, list);
  filterLegalMoves(list, thePosition, RootPly, side);
}

// A file that cannot be opened gives an empty result, not an error. Lines starting with '[' are
// skipped as PGN tags.
std::vector<std::vector<std::string>> readOpeningLines(const char* path) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(path);
  for (std::string text; std::getline(in, text);) {
    if (text.empty() || text[0] == '[') continue;
    std::istringstream words(text);
    std::vector<std::string> moves;
    for (std::string word; words >> word;) {
      // Drops a move number standing alone, such as "1."; one joined to its move, as in "1.e4", is
      // kept as a single word.
      if (word.back() == '.') continue;
      moves.push_back(word);
    }
    if (!moves.empty()) lines.push_back(moves);
  }
  return lines;
}

// Stops at the first word that does not parse as a move here, keeping the moves already made. side
// flips only after a move is made, so it ends as the side to move.
void playOpeningLine(const std::vector<std::string>& line, std::uint8_t& side) {
  for (const std::string& word : line) {
    ScoredMove move{};
    if (!parseAlgebraicMove(thePosition, word.c_str(), RootPly, side, move)) break;
    makeGameMove(thePosition, move, side);
    side ^= 1;
  }
}

SearchResult quietSearch(std::uint8_t side, std::int32_t nodes, std::int32_t softNodes) {
  SearchLimits limits;
  limits.nodes = nodes;
  limits.softNodes = softNodes;
  limits.ignoreBudget = true;
  limits.ignoreInput = true;
  limits.startTime = readClock();
  QuietOutput quiet;
  SearchListener silent;
  return runChosenSearch(thePosition, side, limits, silent);
}

std::int32_t quickScore(std::uint8_t side) {
  // Entries left by an earlier search could change the score, so each start is judged from empty
  // tables.
  clearSearchTables();
  return quietSearch(side, QuickScoreNodes).score;
}

bool scoresUndecided(std::uint8_t side) {
  const std::int32_t score = quickScore(side);
  return score > -UndecidedScoreBound && score < UndecidedScoreBound;
}

int randomPliesAfterBook(std::mt19937_64& random) { return drawBetween(random, FewestPliesAfterBook, MostPliesAfterBook); }

// On success the start is left in thePosition and side. Every rejected draw, whatever the reason,
// uses up one of the tries.
bool randomStart(const std::vector<std::string>& bookFens, std::mt19937_64& random, std::uint8_t& side) {
  for (int attempt = 0; attempt < StartTries; attempt++) {
    // This draw is made even when a book replaces its result; removing it would shift the random
    // sequence and change the starts a seed gives.
    int plies = drawBetween(random, FewestRandomPlies, MostRandomPlies);
    if (bookFens.empty()) {
      const char* error = "";
      loadFen(thePosition, StartFen, side, &error);
    } else {
      if (!loadBookLine(bookFens[random() % bookFens.size()], side)) continue;
      plies = randomPliesAfterBook(random);
    }
    if (!playRandomPlies(plies, random, side)) continue;
    MoveList list;
    gameLegalMoves(side, list);
    // Finished games are thrown out before the search, the costly part of a try.
    if (list.count == 0 || gameDrawState(thePosition, side) != NoDraw) continue;
    if (scoresUndecided(side)) return true;
  }
  return false;
}

bool runGenfens(const std::vector<std::string>& words, std::FILE* out, std::FILE* err) {
  long long count = 0;
  long long seed = 0;
  // The word count is tested first, so the indexing after it stays in range.
  if (words.size() != 6 || words[0] != "genfens" || !parseCount(words[1], 1, MaxGenfensCount, count) ||
      words[2] != "seed" || !parseCount(words[3], 0, 0x7FFFFFFFFFFFFFFFLL, seed) || words[4] != "book") {
    std::fprintf(err, "usage: genfens N seed S book FILE|None\n");
    return false;
  }
  std::vector<std::string> book;
  if (words[5] != "None" && !readBook(words[5], book)) {
    std::fprintf(err, "genfens: cannot read the book %s\n", words[5].c_str());
    return false;
  }
  // Starts are judged by the modern search with its own evaluation, whatever a session would choose.
  chooseSearch("modern");
  chooseModernEval("Tuned");
  const OwnSearchTables tables(1);
  // One generator serves all the starts; seeding it inside the loop would repeat the same draws
  // for each.
  std::mt19937_64 random(static_cast<std::uint64_t>(seed));
  for (long long i = 0; i < count; i++) {
    std::uint8_t side = White;
    if (!randomStart(book, random, side)) {
      std::fprintf(err, "genfens: no undecided start found in the book\n");
      return false;
    }
    std::fprintf(out, "info string genfens %s\n", fenOf(thePosition, side).c_str());
  }
  std::fflush(out);
  return true;
}
