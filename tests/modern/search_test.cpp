// The modern search on known positions: mates at their distance, tactics and underpromotions found, draws by rule, legal lines, several threads and their node limit, and the nodes counted under each root move.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "board/board.h"
#include "engine/recording_listener.h"
#include "frontend/frontend.h"
#include "makeunmake/makeunmake.h"
#include "modern/modern.h"
#include "modern/moves.h"
#include "modern/searchthread.h"
#include "modern/strength.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

constexpr int RootPly = 1;
constexpr std::int32_t TableMegabytes = 8;

class ModernSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reports as under an interface that asked for no thinking output.
    resetFrontEnd();
    chooseSession(XboardProtocol);
    session.postThinking = 0;
    modernClear();
  }
  void TearDown() override { resetFrontEnd(); }

  std::int32_t searchFen(const char* fen, int depth, int threads = 1, std::int32_t nodes = 0) {
    const char* error = "";
    EXPECT_TRUE(loadFen(thePosition, fen, side, &error)) << fen << ": " << error;
    return searchLoaded(depth, threads, nodes);
  }
  // A search of the position as it stands.
  std::int32_t searchLoaded(int depth, int threads = 1, std::int32_t nodes = 0) {
    SearchLimits limits;
    limits.depth = depth;
    limits.nodes = nodes;
    limits.ignoreBudget = true;
    limits.ignoreInput = true;
    limits.startTime = readClock();
    ModernSettings settings;
    settings.threads = threads;
    settings.tableMegabytes = TableMegabytes;
    settings.disabled = disabled;
    settings.pickMargin = pickMargin;
    settings.pickSeed = pickSeed;
    settings.eval = eval;
    settings.params = params;
    limits.multiPv = lines;
    result = modernSearch(thePosition, side, limits, settings, listener);
    return result.score;
  }
  Move bestMove() const { return result.best; }
  std::string bestMoveText() const {
    char text[MOVE_TEXT_SIZE];
    moveToText(ScoredMove{result.best, 0}, text);
    std::string move = text;
    // Named as UCI names it: the queen too.
    if (movePromotion(bestMove()) == Queen) move += static_cast<char>(letterOfMan(-Queen));
    return move;
  }
  // The line played is one the search found, whole, and every move of it can be played from the root.
  bool bestLineIsLegal() {
    for (int k = 0; k < modernLineCount(); ++k) {
      const RootLine& line = modernLine(k);
      if (line.moves[0] != result.best) continue;
      return result.pv.length >= 1 && line.length == result.pv.length && lineIsLegal(line) &&
             std::equal(line.moves, line.moves + line.length, result.pv.moves);
    }
    return false;
  }
  bool bestMoveIsLegal() {
    ScoredMove found{0, 0};
    return findLegalMove(thePosition, RootPly, side, bestMove(), found) == MoveLookup::Legal && found.move == bestMove();
  }

  // Whether the line can be played from the root, every move of it.
  bool lineIsLegal(const RootLine& line) {
    MoveList row;
    row.count = line.length;
    for (int i = 0; i < line.length; ++i) row.entries[i + 1] = ScoredMove{line.moves[i], line.score};
    return line.length >= 1 && legalLineLength(thePosition, RootPly, side, row.entries + 1, row.count) == line.length;
  }
  int legalMoveCount() {
    MoveList list;
    generateAllMoves(thePosition, RootPly, side, list);
    filterLegalMoves(list, thePosition, RootPly, side);
    return list.count;
  }

  std::uint8_t side = White;
  std::uint32_t disabled = 0;
  int lines = 1;
  std::int32_t pickMargin = 0;
  std::uint64_t pickSeed = 0;
  EvalChoice eval = EvalChoice::Tuned;
  SearchParams params = DefaultSearchParams;
  engine_test::RecordingListener listener;
  SearchResult result;
};

struct MateCase {
  const char* fen;
  int moves;  // mate in this many moves of the side to move
  const char* firstMove;
};

const MateCase MateCases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
    {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
    // White to move is mated in one: Kg8 Ra8.
    {"7K/8/6k1/8/8/8/8/r7 w - - 0 1", -1, "h8g8"},
};

TEST_F(ModernSearch, MatesAreFoundAndScoredByTheirDistance) {
  for (const MateCase& c : MateCases) {
    const std::int32_t score = searchFen(c.fen, 2 * (c.moves > 0 ? c.moves : -c.moves) + 2);
    // The mated side at board ply p scores p - MATE_SCORE; the root is ply 1. A mate in n moves is
    // given at ply 2n - 1, a side mated in n is mated at ply 2n after the root.
    const std::int32_t expected = c.moves > 0 ? MATE_SCORE - (RootPly + 2 * c.moves - 1)
                                              : (RootPly + 2 * -c.moves) - MATE_SCORE;
    EXPECT_EQ(score, expected) << c.fen;
    if (c.firstMove[0] != 0) {
      EXPECT_EQ(bestMoveText(), c.firstMove) << c.fen;
    }
    EXPECT_TRUE(bestLineIsLegal()) << c.fen;
  }
}

struct TacticCase {
  const char* fen;
  const char* bestMove;
  int depth;
};

const TacticCase TacticCases[] = {
    // Promoting to a knight forks king and queen; a queen would be taken.
    {"8/1k1P1q2/8/8/8/8/8/7K w - - 0 1", "d7d8n", 6},
    // The queen offered on g6 mates on h7 or f7; pruning hides it until depth 15.
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6", 16},
    // A knight fork of king and queen.
    {"8/1q1k4/8/8/4N3/8/8/4K3 w - - 0 1", "e4c5", 6},
};

TEST_F(ModernSearch, TacticsAndUnderpromotionsAreFound) {
  for (const TacticCase& c : TacticCases) {
    searchFen(c.fen, c.depth);
    EXPECT_EQ(bestMoveText(), c.bestMove) << c.fen;
    EXPECT_TRUE(bestLineIsLegal()) << c.fen;
  }
}

// Checking builds compare the network's accumulators with the board's at every evaluation: these searches
// make and take back castling, en passant, promotions and passes on one thread and on several.
TEST_F(ModernSearch, TheNetworkEvaluationFindsMatesAndKeepsALegalLine) {
  eval = EvalChoice::Network;
  for (const int threads : {1, 3}) {
    for (const MateCase& c : MateCases) {
      const std::int32_t score = searchFen(c.fen, 2 * (c.moves > 0 ? c.moves : -c.moves) + 2, threads);
      EXPECT_EQ(score, c.moves > 0 ? MATE_SCORE - (RootPly + 2 * c.moves - 1) : (RootPly + 2 * -c.moves) - MATE_SCORE)
          << c.fen;
    }
    searchFen("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 7, threads);
    EXPECT_TRUE(bestLineIsLegal());
    searchFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7, threads);
    EXPECT_TRUE(bestLineIsLegal());
    EXPECT_GT(result.nodes, 1000u);
  }
}

TEST_F(ModernSearch, AZugzwangMateHiddenByReverseFutilityIsFoundWithoutIt) {
  // Ra6: every Black move loses (bxa6 b7 mate, a bishop move Rxa7 mate); Black's static value after it
  // looks safe, which is what reverse futility trusts.
  const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";
  const std::int32_t mateInTwo = MATE_SCORE - (RootPly + 3);
  EXPECT_LT(searchFen(fen, 8), mateInTwo);
  modernClear();
  disabled = TechReverseFutility;
  EXPECT_EQ(searchFen(fen, 8), mateInTwo);
  EXPECT_EQ(bestMoveText(), "a1a6");
}

TEST_F(ModernSearch, TheFiftyMoveRuleDrawsInsideTheTree) {
  // A queen up, but every move completes the hundredth half-move without a capture or a pawn move.
  const std::int32_t score = searchFen("7k/8/8/8/8/8/8/KQ6 w - - 99 80", 6);
  EXPECT_EQ(score, 0);
  EXPECT_TRUE(bestMoveIsLegal());
}

TEST_F(ModernSearch, APerpetualCheckScoresAsADrawByRepetition) {
  // Black, two rooks down and mated on the back rank if White ever has a free move, checks forever:
  // Qh3+ Kg1 Qg3+ Kh1 Qh3+ comes back to a position of the line, which scores as a draw.
  const std::int32_t score = searchFen("7k/3q1ppp/RR6/8/8/8/8/5R1K b - - 0 1", 10);
  EXPECT_EQ(score, 0);
  EXPECT_TRUE(bestLineIsLegal());
}

TEST_F(ModernSearch, SeveralThreadsPlayALegalMoveAndStopAtTheLimits) {
  const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", StartFen};
  for (const char* fen : fens) {
    searchFen(fen, 9, 3);
    EXPECT_TRUE(bestMoveIsLegal()) << fen;
    EXPECT_TRUE(bestLineIsLegal()) << fen;
    EXPECT_EQ(result.depth, 9) << fen;
    // A node limit stops all three threads; the move comes from the last finished iteration or the first move.
    searchFen(fen, MAX_PLY, 3, 30000);
    EXPECT_TRUE(bestMoveIsLegal()) << fen;
    EXPECT_LT(result.depth, MAX_PLY) << fen;
  }
}

// "go nodes N": the threads together end at N or a little past it, however many there are; one thread at
// its first poll past N, several within a batch and the node that sees the stop each.
TEST_F(ModernSearch, ANodeLimitHoldsForAllThreadsTogether) {
  for (std::int32_t nodes : {1000, 20000}) {
    for (int threads : {1, 4, 8}) {
      SCOPED_TRACE(testing::Message() << nodes << " nodes on " << threads << " threads");
      const std::uint64_t past = threads == 1 ? PollInterval : threads * (NodeBatch + 1);
      searchFen(StartFen, MAX_PLY, threads, nodes);
      EXPECT_GE(result.nodes, static_cast<std::uint64_t>(nodes));
      EXPECT_LE(result.nodes, nodes + past);
      EXPECT_TRUE(result.aborted);
      EXPECT_TRUE(bestMoveIsLegal());
    }
  }
}

TEST_F(ModernSearch, OneThreadRepeatsItsNodeCountExactly) {
  const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
  modernClear();
  searchFen(fen, 8);
  const std::uint64_t first = result.nodes;
  const Move move = bestMove();
  modernClear();
  searchFen(fen, 8);
  EXPECT_EQ(result.nodes, first);
  EXPECT_EQ(bestMove(), move);
}

// Every parameter reaches the search: one of its bounds changes the tree. The defaults
// afterwards give the first count again (the reduction table is built anew when its base or divisor change back).
TEST_F(ModernSearch, EachParameterChangesTheTreeAndTheDefaultsRestoreIt) {
  const char* const fens[] = {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                              "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8"};
  constexpr int Depth = 10;
  auto nodesOfBoth = [&] {
    std::uint64_t total = 0;
    for (const char* fen : fens) {
      modernClear();
      searchFen(fen, Depth);
      total += result.nodes;
    }
    return total;
  };
  const std::uint64_t defaults = nodesOfBoth();
  for (const SearchParamRow& row : SearchParamRows) {
    params = DefaultSearchParams;
    params.*row.field = row.minimum;
    const std::uint64_t atMinimum = nodesOfBoth();
    params.*row.field = row.maximum;
    const std::uint64_t atMaximum = nodesOfBoth();
    EXPECT_TRUE(atMinimum != defaults || atMaximum != defaults) << row.name << " leaves the tree as it was";
  }
  params = DefaultSearchParams;
  EXPECT_EQ(nodesOfBoth(), defaults);
}

TEST_F(ModernSearch, APositionWithoutMovesLeavesAnEmptyRootList) {
  const std::int32_t score = searchFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 5);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(result.rootCount, 0);
  EXPECT_EQ(result.best, 0u);
}

// The time manager reads the best move's share of the root's nodes: every node the thread searched is
// counted under the root move it came from, also as the moves are reordered (a new best move to the front,
// several lines sorted), so that after each iteration the counts add up to the thread's nodes.
struct RootCountCheck {
  static inline int iterations = 0;
  static void afterIteration(SearchThread& thread, int /*depth*/) {
    ++iterations;
    std::uint64_t counted = 0;
    for (int i = 0; i < thread.rootMoveCount(); ++i) counted += thread.rootMoves()[i].nodes;
    EXPECT_EQ(counted, thread.nodes());
    const std::uint64_t best = thread.rootMoveNodes(thread.bestLine()[0]);
    EXPECT_GT(best, 0u);
    EXPECT_LT(best, thread.nodes());
  }
};

TEST(ModernRootCounts, EveryNodeIsCountedUnderItsRootMoveWhateverTheOrder) {
  struct Case {
    const char* fen;
    int lines;
  };
  const Case cases[] = {{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1},
                        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
                        {StartFen, 1}};
  SharedTable table;
  ASSERT_TRUE(table.resize(TableMegabytes));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fen << ", " << c.lines << " lines");
    std::uint8_t side = White;
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, c.fen, side, &error)) << error;
    MoveList list;
    list.count = 0;
    generateAllMovesEveryPromotion(thePosition, RootPly, side, list);
    filterLegalMoves(list, thePosition, RootPly, side);
    RootMove moves[MAX_MOVES];
    for (int i = 0; i < list.count; ++i) moves[i] = RootMove{list.entries[i].move, 0, 0};
    SharedSearch shared;
    shared.table = &table;
    shared.limits.depth = 7;
    shared.limits.multiPv = c.lines;
    shared.poll = [] {};
    table.clear();
    SearchThread thread(0, EvalChoice::Network);
    thread.prepare(thePosition, side, moves, list.count, shared);
    RootCountCheck::iterations = 0;
    thread.iterate(RootCountCheck::afterIteration);
    EXPECT_EQ(RootCountCheck::iterations, 7);
    EXPECT_EQ(thread.rootMoveNodes(0), 0u);
  }
}

// MultiPV: the best lines of the root, each a legal line with its own first move, best first.
const char* const LineFens[] = {
    StartFen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

TEST_F(ModernSearch, SeveralLinesHaveDistinctFirstMovesScoresInOrderAndLegalMoves) {
  for (const char* fen : LineFens) {
    for (lines = 1; lines <= 5; ++lines) {
      modernClear();
      const std::int32_t score = searchFen(fen, 7);
      const int expected = std::min(lines, legalMoveCount());
      ASSERT_EQ(modernLineCount(), expected) << fen << " lines " << lines;
      std::set<Move> firstMoves;
      for (int k = 0; k < expected; ++k) {
        const RootLine& line = modernLine(k);
        EXPECT_TRUE(lineIsLegal(line)) << fen << " line " << k + 1 << " of " << lines;
        firstMoves.insert(line.moves[0]);
        if (k > 0) {
          EXPECT_LE(line.score, modernLine(k - 1).score) << fen << " line " << k + 1 << " of " << lines;
        }
      }
      EXPECT_EQ(static_cast<int>(firstMoves.size()), expected) << fen << " lines " << lines;
      // The move played and the score answered are line 1's.
      EXPECT_EQ(bestMove(), modernLine(0).moves[0]) << fen << " lines " << lines;
      EXPECT_EQ(score, modernLine(0).score) << fen << " lines " << lines;
      EXPECT_EQ(result.depth, 7) << fen;
    }
  }
}

TEST_F(ModernSearch, SeveralLinesKeepTheMateFirstAndStopAtTheLegalMoves) {
  lines = 3;
  searchFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 5);
  ASSERT_EQ(modernLineCount(), 3);
  EXPECT_EQ(bestMoveText(), "d1d8");
  EXPECT_GE(modernLine(0).score, MATE_BOUND);
  EXPECT_LT(modernLine(1).score, MATE_BOUND);
  // In check with two ways out: two lines, whatever was asked.
  lines = 5;
  searchFen("7k/8/8/8/8/8/8/K6r w - - 0 1", 5);
  EXPECT_EQ(modernLineCount(), 2);
  EXPECT_TRUE(lineIsLegal(modernLine(0)));
  EXPECT_TRUE(lineIsLegal(modernLine(1)));
}

TEST_F(ModernSearch, SeveralThreadsReportSeveralLegalLines) {
  lines = 3;
  searchFen(LineFens[1], 8, 2);
  ASSERT_EQ(modernLineCount(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(lineIsLegal(modernLine(k))) << k;
  EXPECT_NE(modernLine(0).moves[0], modernLine(1).moves[0]);
  EXPECT_GE(modernLine(0).score, modernLine(2).score);
}

// A weaker player: the move played is always the first of a line within the margin of the best.
TEST_F(ModernSearch, AWeakerPlayerPlaysANearBestLineAndRepeatsItForTheSameSeed) {
  lines = StrengthLines;
  pickMargin = 60;
  std::set<Move> played;
  for (const char* fen : LineFens) {
    for (pickSeed = 1; pickSeed <= 12; ++pickSeed) {
      modernClear();
      searchFen(fen, 6);
      const Move move = bestMove();
      bool nearBest = false;
      for (int k = 0; k < modernLineCount(); ++k) {
        const RootLine& line = modernLine(k);
        if (line.moves[0] == move) nearBest = line.score >= modernLine(0).score - pickMargin;
      }
      EXPECT_TRUE(nearBest) << fen << " seed " << pickSeed;
      EXPECT_TRUE(bestLineIsLegal()) << fen << " seed " << pickSeed;
      played.insert(move);
      modernClear();
      searchFen(fen, 6);
      EXPECT_EQ(bestMove(), move) << fen << " seed " << pickSeed;
    }
  }
  // The draws do vary: more moves than positions were played.
  EXPECT_GT(played.size(), sizeof LineFens / sizeof LineFens[0]);
}

TEST_F(ModernSearch, AWeakerPlayerNeverGivesUpAMaterialWinOutsideItsMargin) {
  // Black's queen hangs to Rxd8+: every other move stays a queen behind that one.
  const char* fen = "3q2k1/5pp1/7p/8/8/8/5PPP/3R2K1 w - - 0 1";
  lines = StrengthLines;
  pickMargin = 100;
  for (pickSeed = 1; pickSeed <= 20; ++pickSeed) {
    modernClear();
    searchFen(fen, 6);
    EXPECT_EQ(bestMoveText(), "d1d8") << "seed " << pickSeed;
  }
  // However small the budget, the first iteration ends, so that the move comes from its lines.
  pickMargin = 100;
  searchFen(LineFens[1], MAX_PLY, 1, 1);
  ASSERT_EQ(modernLineCount(), StrengthLines);
  bool fromALine = false;
  for (int k = 0; k < StrengthLines; ++k) fromALine = fromALine || modernLine(k).moves[0] == bestMove();
  EXPECT_TRUE(fromALine);
  EXPECT_GE(result.depth, 1);
  // Past it the budget binds, to within one poll's nodes.
  constexpr std::int32_t Budget = 3000;
  searchFen(StartFen, MAX_PLY, 1, Budget);
  EXPECT_LE(result.nodes, static_cast<std::uint64_t>(Budget + ReplayPollInterval));
  EXPECT_GE(result.nodes, static_cast<std::uint64_t>(Budget));
  // Without a margin the best line is played, however many lines were searched.
  pickMargin = 0;
  searchFen(LineFens[2], 6);
  EXPECT_EQ(bestMove(), modernLine(0).moves[0]);
}

// The reports come from the search's own data, through the listener alone: the caller's position keeps its
// PV record and root list, and every line is a legal line of the root with its rank, counters that grow,
// and the last one the line played.
TEST_F(ModernSearch, ReportsComeThroughTheListenerAndLeaveTheCallersPositionAlone) {
  for (int wanted : {1, 3}) {
    lines = wanted;
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, LineFens[1], side, &error));
    const ScoredMove sentinel{encodeMove(0, 63, Queen), 12345};
    thePosition.pvTable[RootPly].count = 7;
    thePosition.pvTable[RootPly].entries[1] = sentinel;
    thePosition.moveLists[RootPly].count = 3;
    thePosition.moveLists[RootPly].entries[0] = sentinel;
    listener = engine_test::RecordingListener{};
    modernClear();
    searchLoaded(6);
    SCOPED_TRACE(wanted);
    EXPECT_EQ(thePosition.pvTable[RootPly].count, 7);
    EXPECT_EQ(thePosition.pvTable[RootPly].entries[1].move, sentinel.move);
    EXPECT_EQ(thePosition.moveLists[RootPly].count, 3);
    EXPECT_EQ(thePosition.moveLists[RootPly].entries[0].move, sentinel.move);

    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_EQ(listener.results[0].best, result.best);
    ASSERT_FALSE(listener.lines.empty());
    ASSERT_FALSE(listener.rootMoves.empty());
    std::uint64_t nodes = 0;
    int depth = 0;
    for (const LineReport& line : listener.lines) {
      EXPECT_GE(line.progress.nodes, nodes);
      EXPECT_GE(line.progress.depth, depth);
      nodes = line.progress.nodes;
      depth = line.progress.depth;
      EXPECT_EQ(line.multiPv == 0, wanted == 1);
      EXPECT_GE(line.hashfull, 0);
      EXPECT_GT(line.selectiveDepth, 0);
      RootLine asFound;
      asFound.length = line.pv.length;
      std::copy(line.pv.moves, line.pv.moves + line.pv.length, asFound.moves);
      EXPECT_TRUE(lineIsLegal(asFound));
    }
    const LineReport& best = wanted == 1 ? listener.lines.back() : listener.lines[listener.lines.size() - wanted];
    EXPECT_EQ(best.progress.depth, 6);
    EXPECT_EQ(best.multiPv, wanted == 1 ? 0 : 1);
    EXPECT_EQ(best.score, result.score);
    ASSERT_EQ(best.pv.length, result.pv.length);
    EXPECT_TRUE(std::equal(best.pv.moves, best.pv.moves + best.pv.length, result.pv.moves));
    EXPECT_EQ(result.ponder, result.pv.moves[1]);
    EXPECT_GE(result.nodes, listener.lines.back().progress.nodes);
    for (const RootMoveReport& root : listener.rootMoves) {
      EXPECT_LT(root.index, root.count);
      EXPECT_EQ(root.count, legalMoveCount());
    }
  }
}

}  // namespace
