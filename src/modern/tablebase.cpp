// Syzygy tables through Fathom: loading the folders (the table files counted, the library's own remarks kept off the protocol's output), the board handed over in the library's squares, the win/draw/loss probe and the root's ranking.
#include "modern/tablebase.h"

#include "engine/limits.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#ifdef TARZO_HAVE_FATHOM
#include <tbprobe.h>
#endif

namespace {

// The platform's separator of folders in a path list.
constexpr char FolderSeparator = ':';
constexpr const char* WdlSuffix = ".rtbw";
// Men a Syzygy table can hold: the published sets stop at seven.
constexpr int MostTableMen = 7;

struct TablebaseState {
  std::string folders;
  // The path the library was given, alive as long as its tables: it opens the files only when first probed.
  std::string libraryPath;
  TablebaseLoad loaded;
  TablebaseSettings settings;
};
TablebaseState& state() {
  static TablebaseState instance;
  return instance;
}

// "KQRvKR.rtbw": a king on each side, the other men by letter; answers its men, 0 for any other name.
int tableFileMen(const char* name) {
  const std::size_t length = std::strlen(name);
  const std::size_t suffix = std::strlen(WdlSuffix);
  if (length <= suffix || std::strcmp(name + length - suffix, WdlSuffix) != 0) return 0;
  int men = 0;
  int kings = 0;
  bool versus = false;
  for (std::size_t i = 0; i < length - suffix; ++i) {
    const char c = name[i];
    if (c == 'v' && !versus && i > 0) {
      versus = true;
    } else if (c == 'K') {
      ++kings;
      ++men;
    } else if (std::strchr("QRBNP", c) != nullptr) {
      ++men;
    } else {
      return 0;
    }
  }
  return versus && kings == 2 && men <= MostTableMen ? men : 0;
}

#ifdef TARZO_HAVE_FATHOM

// The library writes its complaints about a bad file to standard output, which is the protocol's: they go
// to /dev/null while it loads (the engine reports what it found itself).
int initQuietly(const std::string& folders) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int sink = open("/dev/null", O_WRONLY);
  if (saved >= 0 && sink >= 0) dup2(sink, STDOUT_FILENO);
  // The old text may go only once the library has let go of it.
  static std::string retired;
  retired.swap(state().libraryPath);
  state().libraryPath = folders;
  tb_init(state().libraryPath.c_str());
  retired.clear();
  std::fflush(stdout);
  if (saved >= 0 && sink >= 0) dup2(saved, STDOUT_FILENO);
  if (sink >= 0) close(sink);
  if (saved >= 0) close(saved);
  return static_cast<int>(TB_LARGEST);
}

// The library numbers squares from a1 (0) to h8 (63), rank by rank; the board numbers rows from rank 8.
inline unsigned librarySquare(int sq) { return static_cast<unsigned>(sq ^ 56); }
inline std::uint64_t librarySet(Bitboard set) { return __builtin_bswap64(set); }

// The position in the library's terms.
struct LibraryBoard {
  std::uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned enPassant;
  bool whiteToMove;
};

std::uint64_t bothSides(const Position& pos, int kind) {
  return librarySet(pos.manSets[manSetIndex(kind, White)] | pos.manSets[manSetIndex(kind, Black)]);
}

LibraryBoard libraryBoard(const Position& pos, std::uint8_t side, int boardPly) {
  LibraryBoard board{};
  board.white = librarySet(pos.whitePieces);
  board.black = librarySet(pos.blackPieces);
  board.kings = bothSides(pos, King);
  board.queens = bothSides(pos, Queen);
  board.rooks = bothSides(pos, Rook);
  board.bishops = bothSides(pos, Bishop);
  board.knights = bothSides(pos, Knight);
  board.pawns = bothSides(pos, Pawn);
  const int ep = side == White ? pos.epSquareBlack[boardPly] : pos.epSquareWhite[boardPly];
  board.enPassant = ep >= 0 ? librarySquare(ep) : 0;
  board.whiteToMove = side == White;
  return board;
}

// The library's promotion codes, queen first, and the kinds they stand for.
constexpr int PromotionKinds[] = {NoKind, Queen, Rook, Bishop, Knight};

bool sameMove(Move move, unsigned libraryMove) {
  const int promotion = PromotionKinds[TB_MOVE_PROMOTES(libraryMove)];
  return librarySquare(moveFrom(move)) == TB_MOVE_FROM(libraryMove) &&
         librarySquare(moveTo(move)) == TB_MOVE_TO(libraryMove) && movePromotion(move) == promotion;
}

// Each root move's distance to the next capture or pawn move, in plies, from the distance-to-zero tables;
// false when they do not answer for every move.
bool rootDistances(const LibraryBoard& b, unsigned counter, const MoveList& root, int* distances) {
  static unsigned results[TB_MAX_MOVES];  // one root ranking at a time
  if (tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, counter, 0,
                    b.enPassant, b.whiteToMove, results) == TB_RESULT_FAILED) {
    return false;
  }
  for (int i = 0; i < root.count; ++i) {
    distances[i] = -1;
    for (int k = 0; k < TB_MAX_MOVES && results[k] != TB_RESULT_FAILED && distances[i] < 0; ++k) {
      const unsigned r = results[k];
      const unsigned move = (TB_GET_FROM(r) << 6) | TB_GET_TO(r) | (TB_GET_PROMOTES(r) << 12);
      if (sameMove(root.entries[i].move, move)) distances[i] = static_cast<int>(TB_GET_DTZ(r));
    }
    if (distances[i] < 0) return false;
  }
  return true;
}

#endif

// Whether the tables may answer for this node at all: few enough men, no castling right.
bool withinTables(const Position& pos, int boardPly) {
  const int men = tablebaseProbeMen();
  return men > 0 && menOnBoard(pos) <= men && !castlingRightsAt(pos, boardPly);
}

// A draw the fifty-move rule saves or spoils scores one point off 0, so that the side with the better
// chances of a fault still prefers it.
constexpr std::int32_t SpoiltResultScore = 1;

// An outcome as a score at board ply p, the fifty-move rule weighed or not.
std::int32_t outcomeScore(TablebaseOutcome outcome, int boardPly, bool fiftyMoveRule) {
  switch (outcome) {
    case TablebaseOutcome::Win:
      return TB_WIN_SCORE - boardPly;
    case TablebaseOutcome::CursedWin:
      return fiftyMoveRule ? SpoiltResultScore : TB_WIN_SCORE - boardPly;
    case TablebaseOutcome::Draw:
      return 0;
    case TablebaseOutcome::BlessedLoss:
      return fiftyMoveRule ? -SpoiltResultScore : boardPly - TB_WIN_SCORE;
    case TablebaseOutcome::Loss:
      break;
  }
  return boardPly - TB_WIN_SCORE;
}

}  // namespace

std::vector<std::string> tableFileNames(const std::string& folders) {
  std::vector<std::string> names;
  std::size_t begin = 0;
  while (begin <= folders.size()) {
    std::size_t end = folders.find(FolderSeparator, begin);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(begin, end - begin);
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (dir != nullptr) {
      while (const dirent* entry = readdir(dir)) {
        if (tableFileMen(entry->d_name) > 0) names.emplace_back(entry->d_name, std::strlen(entry->d_name) - std::strlen(WdlSuffix));
      }
      closedir(dir);
    }
    begin = end + 1;
  }
  return names;
}

bool tablebasesAvailable() {
#ifdef TARZO_HAVE_FATHOM
  return true;
#else
  return false;
#endif
}

bool loadTablebases(const std::string& folders, TablebaseLoad& found) {
  TablebaseState& s = state();
  found = TablebaseLoad{};
  if (!tablebasesAvailable()) return folders.empty();
  found.tables = static_cast<int>(tableFileNames(folders).size());
  if (!folders.empty() && found.tables == 0) return false;
#ifdef TARZO_HAVE_FATHOM
  // The library frees its tables for an empty path but keeps its count of men, and a probe would then
  // read freed memory: no tables means no probes, whatever it says.
  found.largest = initQuietly(folders);
  if (folders.empty()) found.largest = 0;
  if (!folders.empty() && found.largest == 0) {
    // Files named as tables that the library cannot read: the tables in use come back.
    found.tables = 0;
    initQuietly(s.folders);
    return false;
  }
#endif
  s.folders = folders;
  s.loaded = found;
  return true;
}

const std::string& tablebaseFolders() { return state().folders; }
TablebaseLoad tablebasesLoaded() { return state().loaded; }
TablebaseSettings& tablebaseSettings() { return state().settings; }

int tablebaseProbeMen() {
  const TablebaseState& s = state();
  return s.loaded.largest < s.settings.probeLimit ? s.loaded.largest : s.settings.probeLimit;
}

int menOnBoard(const Position& pos) { return __builtin_popcountll(pos.occupied); }

bool castlingRightsAt(const Position& pos, int boardPly) {
  for (const auto& rules : pos.castling.rules) {
    for (const CastleRule& rule : rules) {
      if (castlingRightHeld(rule, pos.board, pos.castleLost[boardPly])) return true;
    }
  }
  return false;
}

bool probeOutcome(const Position& pos, std::uint8_t side, int boardPly, TablebaseOutcome& outcome) {
#ifdef TARZO_HAVE_FATHOM
  if (!withinTables(pos, boardPly)) return false;
  const LibraryBoard b = libraryBoard(pos, side, boardPly);
  // The counter is left at 0: the outcome is the table's, the fifty-move rule is the caller's to weigh.
  const unsigned wdl = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0,
                                    0, b.enPassant, b.whiteToMove);
  if (wdl == TB_RESULT_FAILED) return false;
  outcome = static_cast<TablebaseOutcome>(static_cast<int>(wdl) - TB_DRAW);
  return true;
#else
  (void)pos, (void)side, (void)boardPly, (void)outcome;
  return false;
#endif
}

bool rankRootByTables(const Position& pos, std::uint8_t side, MoveList& root, TablebaseOutcome& outcome) {
#ifdef TARZO_HAVE_FATHOM
  if (root.count == 0 || !withinTables(pos, RootPly)) return false;
  const LibraryBoard b = libraryBoard(pos, side, RootPly);
  const bool fifty = state().settings.fiftyMoveRule;
  static TbRootMoves ranked;  // large; one root ranking at a time
  const unsigned counter = pos.fiftyCount > 0 ? static_cast<unsigned>(pos.fiftyCount) : 0;
  if (tb_probe_root_dtz(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, counter, 0,
                        b.enPassant, b.whiteToMove, false, fifty, &ranked) == 0 ||
      ranked.size == 0) {
    return false;
  }
  // Every root move must have its rank: otherwise the tables do not rank this root.
  int ranks[MAX_MOVES];
  int best = -1000000;
  for (int i = 0; i < root.count; ++i) {
    bool matched = false;
    for (unsigned k = 0; k < ranked.size && !matched; ++k) {
      if (sameMove(root.entries[i].move, ranked.moves[k].move)) {
        ranks[i] = ranked.moves[k].tbRank;
        matched = true;
      }
    }
    if (!matched) return false;
    if (ranks[i] > best) best = ranks[i];
  }
  // The library ranks a win kept within the fifty-move rule at 900 and above (above 0 without the rule).
  constexpr int RuleWinRank = 900;
  const int winRank = fifty ? RuleWinRank : 1;
  // It ranks every win within the rule alike; of those, the moves nearest the next capture or pawn move
  // stay, so that the win is converted as fast as the tables allow and never drifts to the rule's edge.
  int distances[MAX_MOVES];
  const bool byDistance = best >= winRank && rootDistances(b, counter, root, distances);
  int nearest = TB_MAX_PLY;
  for (int i = 0; i < root.count; ++i) {
    if (ranks[i] == best && byDistance && distances[i] < nearest) nearest = distances[i];
  }
  int kept = 0;
  for (int i = 0; i < root.count; ++i) {
    if (ranks[i] == best && (!byDistance || distances[i] == nearest)) root.entries[kept++] = root.entries[i];
  }
  root.count = kept;
  outcome = best >= winRank     ? TablebaseOutcome::Win
            : best > 0          ? TablebaseOutcome::CursedWin
            : best == 0         ? TablebaseOutcome::Draw
            : best > -winRank   ? TablebaseOutcome::BlessedLoss
                                : TablebaseOutcome::Loss;
  return true;
#else
  (void)pos, (void)side, (void)root, (void)outcome;
  return false;
#endif
}

TablebaseProbeRule tablebaseProbeRule() {
  const TablebaseSettings& settings = state().settings;
  return TablebaseProbeRule{tablebaseProbeMen(), settings.probeDepth, settings.fiftyMoveRule};
}

bool probeSearchNode(const Position& pos, std::uint8_t side, int boardPly, int depth, const TablebaseProbeRule& rule,
                     std::int32_t& score, Bound& bound) {
  // Right after a capture or a pawn move the counter is 0, as the win/draw/loss tables assume.
  if (pos.fiftyCount != 0) return false;
  const int men = menOnBoard(pos);
  if (men > rule.men || (men == rule.men && depth < rule.depth)) return false;
  TablebaseOutcome outcome;
  if (!probeOutcome(pos, side, boardPly, outcome)) return false;
  score = outcomeScore(outcome, boardPly, rule.fiftyMoveRule);
  bound = score >= TB_WIN_BOUND ? Bound::Lower : (score <= -TB_WIN_BOUND ? Bound::Upper : Bound::Exact);
  return true;
}

std::int32_t rootTablebaseScore(TablebaseOutcome outcome) {
  return outcomeScore(outcome, RootPly, state().settings.fiftyMoveRule);
}
