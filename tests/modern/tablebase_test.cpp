// The Syzygy tables through Fathom on the repository's 3-man tables: loading folders (missing, empty, not tables), outcomes in the board's squares, the root's ranking, the modern search's scores and probes, and the build without the library.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "modern/modern.h"
#include "modern/moves.h"
#include "modern/tablebase.h"

#include "notation/movetext.h"

namespace {

const std::string Tables = std::string(TARZO_SOURCE_DIR) + "/tests/data/syzygy";
constexpr int TablesInRepository = 5;  // KQvK, KRvK, KPvK, KBvK, KNvK

class Tablebases : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tablebasesAvailable()) GTEST_SKIP() << "this build reads no endgame tables";
    resetFrontEnd();
    modernClear();
    tablebaseSettings() = TablebaseSettings{};
    ASSERT_TRUE(loadTablebases(Tables, found));
  }
  void TearDown() override {
    TablebaseLoad none;
    if (tablebasesAvailable()) loadTablebases("", none);
    tablebaseSettings() = TablebaseSettings{};
    resetFrontEnd();
  }

  void load(const char* fen) {
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, fen, side, &error)) << fen << ": " << error;
  }
  SearchResult search(int depth) {
    SearchLimits limits;
    limits.depth = depth;
    limits.ignoreBudget = true;
    limits.ignoreInput = true;
    limits.startTime = readClock();
    SearchListener silent;
    return modernSearch(thePosition, side, limits, ModernSettings{}, silent);
  }
  // The moves named in standard algebraic notation, as this position's moves.
  std::set<Move> movesNamed(const std::vector<const char*>& texts) {
    std::set<Move> moves;
    for (const char* text : texts) {
      ScoredMove move{};
      EXPECT_TRUE(parseAlgebraicMove(thePosition, text, RootPly, side, move)) << text;
      moves.insert(move.move);
    }
    return moves;
  }
  MoveList legalRoot() {
    MoveList root;
    root.count = 0;
    generateAllMovesEveryPromotion(thePosition, RootPly, side, root);
    filterLegalMoves(root, thePosition, RootPly, side);
    return root;
  }

  TablebaseLoad found;
  std::uint8_t side = White;
};

// A scratch folder of the test's own, removed with its files.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/tarzo-tables-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() {
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
  }
  void write(const char* name, const std::string& bytes) {
    files_.push_back(path_ + "/" + name);
    FILE* file = std::fopen(files_.back().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

TEST_F(Tablebases, FoldersWithoutTablesAreRefusedAndTheTablesInUseStay) {
  EXPECT_EQ(found.tables, TablesInRepository);
  EXPECT_EQ(found.largest, 3);
  ScratchFolder empty;
  ScratchFolder notTables;
  notTables.write("KQvK.rtbw", "these bytes are no table");
  notTables.write("notes.txt", "KRvK");
  for (const std::string& folders : {std::string("/no/such/folder"), empty.path(), notTables.path(),
                                     empty.path() + ":/no/such/folder"}) {
    SCOPED_TRACE(folders);
    TablebaseLoad refused;
    EXPECT_FALSE(loadTablebases(folders, refused));
    EXPECT_EQ(refused.tables, 0);
    EXPECT_EQ(tablebaseFolders(), Tables);
    EXPECT_EQ(tablebasesLoaded().largest, 3);
    // The tables in use still answer.
    load("8/8/4k3/8/8/8/3K4/R7 w - - 0 1");
    TablebaseOutcome outcome;
    EXPECT_TRUE(probeOutcome(thePosition, side, RootPly, outcome));
    EXPECT_EQ(outcome, TablebaseOutcome::Win);
  }
  // A list with a missing folder in it counts the tables of the others; the empty list unloads them all.
  TablebaseLoad both;
  EXPECT_TRUE(loadTablebases("/no/such/folder:" + Tables, both));
  EXPECT_EQ(both.tables, TablesInRepository);
  TablebaseLoad none;
  EXPECT_TRUE(loadTablebases("", none));
  EXPECT_EQ(tablebaseProbeMen(), 0);
  load("8/8/4k3/8/8/8/3K4/R7 w - - 0 1");
  TablebaseOutcome outcome;
  EXPECT_FALSE(probeOutcome(thePosition, side, RootPly, outcome));
}

// Outcomes the fathom prober gives for these positions; the rook's pawn and the centre pawn, both sides to
// move, catch a board handed over mirrored or with the wrong side to move.
TEST_F(Tablebases, OutcomesAgreeWithTheProber) {
  const struct {
    const char* fen;
    TablebaseOutcome outcome;
  } cases[] = {
      {"8/8/4k3/8/8/8/3K4/R7 w - - 0 1", TablebaseOutcome::Win},
      {"8/8/4k3/8/8/8/3K4/R7 b - - 0 1", TablebaseOutcome::Loss},
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", TablebaseOutcome::Win},
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", TablebaseOutcome::Loss},
      {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", TablebaseOutcome::Draw},
      {"k7/8/8/8/8/8/P7/K7 w - - 0 1", TablebaseOutcome::Draw},
      {"8/8/3k4/8/3K4/8/3P4/8 b - - 0 1", TablebaseOutcome::Loss},
      {"8/8/8/8/8/4k3/4P3/4K3 b - - 0 1", TablebaseOutcome::Draw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    load(c.fen);
    TablebaseOutcome outcome;
    ASSERT_TRUE(probeOutcome(thePosition, side, RootPly, outcome));
    EXPECT_EQ(outcome, c.outcome);
  }
}

TEST_F(Tablebases, TheRootKeepsOnlyTheMovesThatKeepItsOutcome) {
  const struct {
    const char* fen;
    TablebaseOutcome outcome;
    std::vector<const char*> keeping;  // the prober's moves that keep the outcome
  } cases[] = {
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", TablebaseOutcome::Win, {"Kd6", "Kf6"}},
      {"4k3/8/8/4PK2/8/8/8/8 b - - 0 1", TablebaseOutcome::Draw, {"Ke7", "Kf7"}},
      {"8/3k4/8/4P3/4K3/8/8/8 b - - 0 1", TablebaseOutcome::Draw, {"Ke6", "Ke7", "Kd8", "Ke8"}},
      {"8/8/4k3/8/8/8/3K4/R7 w - - 0 1", TablebaseOutcome::Win,
       {"Kc1", "Kd1", "Ke1", "Kc2", "Ke2", "Kc3", "Kd3", "Ke3", "Rb1", "Rc1", "Rd1", "Re1", "Rf1", "Rg1", "Rh1", "Ra2",
        "Ra3", "Ra4", "Ra5", "Ra6", "Ra7", "Ra8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    load(c.fen);
    MoveList root = legalRoot();
    const int legal = root.count;
    TablebaseOutcome outcome;
    ASSERT_TRUE(rankRootByTables(thePosition, side, root, outcome));
    EXPECT_EQ(outcome, c.outcome);
    const std::set<Move> keeping = movesNamed(c.keeping);
    ASSERT_GT(root.count, 0);
    EXPECT_LE(root.count, static_cast<int>(keeping.size()));
    EXPECT_LT(root.count, legal);
    for (int i = 0; i < root.count; ++i) EXPECT_EQ(keeping.count(root.entries[i].move), 1u);
  }
}

// A castling right, or more men than the tables hold, leaves the root to the search.
TEST_F(Tablebases, ARootTheTablesCannotHoldIsNotRanked) {
  for (const char* fen : {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "8/8/8/3k4/8/8/3n4/3RK3 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    load(fen);
    MoveList root = legalRoot();
    const int legal = root.count;
    TablebaseOutcome outcome;
    EXPECT_FALSE(rankRootByTables(thePosition, side, root, outcome));
    EXPECT_EQ(root.count, legal);
  }
}

TEST_F(Tablebases, TheSearchReportsTableScoresBelowTheMatesAndCountsItsProbes) {
  // A won root: the tables' win at the root, never a mate score, with the ranking's probes counted.
  load("8/8/4k3/8/8/8/3K4/R7 w - - 0 1");
  SearchResult result = search(6);
  EXPECT_EQ(result.score, TB_WIN_SCORE - RootPly);
  EXPECT_FALSE(isMateScore(result.score));
  EXPECT_TRUE(isTablebaseScore(result.score));
  EXPECT_GT(result.tbhits, 0);
  // The lost side's view, and a drawn root at exactly 0 though a pawn up.
  load("8/8/4k3/8/8/8/3K4/R7 b - - 0 1");
  EXPECT_EQ(search(6).score, RootPly - TB_WIN_SCORE);
  load("k7/8/8/8/8/8/P7/K7 w - - 0 1");
  EXPECT_EQ(search(6).score, 0);
  // Four men: the search probes after the capture of the knight, which leaves KRvK.
  load("8/8/8/3k4/8/8/3n4/3RK3 w - - 0 1");
  result = search(4);
  EXPECT_TRUE(isTablebaseScore(result.score)) << result.score;
  EXPECT_GT(result.score, 0);
  EXPECT_GT(result.tbhits, 0);
  // Rook or king takes the knight: either leaves a table win.
  char text[MOVE_TEXT_SIZE];
  moveToText(ScoredMove{result.best, 0}, text);
  EXPECT_STREQ(text + 2, "d2") << text;
}

TEST_F(Tablebases, TheProbeLimitAndTheFiftyMoveRuleShapeTheProbes) {
  // A limit below the tables' men: no root ranking and no probe.
  tablebaseSettings().probeLimit = 2;
  load("8/8/4k3/8/8/8/3K4/R7 w - - 0 1");
  SearchResult result = search(4);
  EXPECT_FALSE(isTablebaseScore(result.score)) << result.score;
  EXPECT_EQ(result.tbhits, 0);
  // The counter at 90: a rook's win 27 plies from its next capture is spoilt by the rule, but is a win without it.
  tablebaseSettings().probeLimit = 7;
  load("8/8/8/8/8/2k5/8/K6R w - - 90 1");
  MoveList root = legalRoot();
  TablebaseOutcome underRule;
  ASSERT_TRUE(rankRootByTables(thePosition, side, root, underRule));
  tablebaseSettings().fiftyMoveRule = false;
  root = legalRoot();
  TablebaseOutcome withoutRule;
  ASSERT_TRUE(rankRootByTables(thePosition, side, root, withoutRule));
  EXPECT_EQ(underRule, TablebaseOutcome::CursedWin);
  EXPECT_EQ(withoutRule, TablebaseOutcome::Win);
}

TEST(TablebasesAbsent, TheBuildWithoutTheLibraryLoadsNothingAndSaysSo) {
  if (tablebasesAvailable()) GTEST_SKIP() << "this build reads endgame tables";
  TablebaseLoad found;
  EXPECT_FALSE(loadTablebases(Tables, found));
  EXPECT_EQ(found.tables, 0);
  EXPECT_TRUE(loadTablebases("", found));
  EXPECT_EQ(tablebaseProbeMen(), 0);
}

}  // namespace
