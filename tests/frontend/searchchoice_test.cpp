// The search choice (searchchoice.cpp): the techniques switched off by name, the weakened search a strength starts, and the lines of a game's limits.
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"
#include "modern/modern.h"
#include "modern/strength.h"

namespace {

using frontend_test::OwnTableTest;

constexpr const char* MiddleGameFen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

class SearchChoiceTest : public OwnTableTest {
 protected:

  // One search of the driver from empty tables, to the depth given; answers the move and keeps the result.
  Move searchMove(int depth, bool analyse = false) {
    setPosition(MiddleGameFen);
    transTable->clear();
    clearModernSearch();
    // The driver's limits, with no clock or input to end the search: only the depth or the level's budget.
    game.analyzeMode = analyse ? 1 : 0;
    game.thinkingIgnoresInput = true;
    SearchLimits limits = gameSearchLimits();
    limits.depth = depth;
    limits.ignoreBudget = true;
    lastResult = runChosenSearch(thePosition, game.sideToMove, limits, sessionListener());
    return lastResult.best;
  }

  SearchResult lastResult;
};

// Every match that measured a technique switched it off by name: each name must reach its own bit,
// and a refused list must leave the measured build's settings as they were.
TEST_F(SearchChoiceTest, TechniquesAreSwitchedOffByTheirNames) {
  struct Case {
    const char* names;
    bool accepted;
    std::uint32_t disabled;  // after the call, whether accepted or not
  };
  const std::uint32_t defaults = ModernSettings{}.disabled;
  const std::uint32_t lastAccepted = TechExchangePruning | TechReductionWithoutMove | TechCheckExtension |
                                     TechMateDistance | TechSingular | TechQuiescencePruning | TechHistoryOrdering;
  const Case cases[] = {
      {"rfp", true, TechReverseFutility},
      {"fp", true, TechFutility},
      {"FP,Rfp", true, TechFutility | TechReverseFutility},
      {"aspiration,ttcut,nullmove,lmr,lmp", true,
       TechAspiration | TechTableCutoffs | TechNullMove | TechLateReductions | TechLateMovePruning},
      {"see,iir,checkext,mdp,singular,qsprune,history,", true, lastAccepted},
      {"lmr,nosuch", false, lastAccepted},
      {"check", false, lastAccepted},
      {"none", true, 0},
      {"checkext,fp", true, defaults},
      {"timescale", true, TechTimeScaling},
      {"checkext,fp,timescale", true, defaults | TechTimeScaling},
      {"", true, 0},
  };
  EXPECT_EQ(chosenDisabledTechniques(), defaults);
  for (const Case& c : cases) {
    EXPECT_EQ(chooseDisabledTechniques(c.names), c.accepted) << c.names;
    EXPECT_EQ(chosenDisabledTechniques(), c.disabled) << c.names;
  }
}

TEST_F(SearchChoiceTest, SeveralLinesOnlyInAnAnalysis) {
  chooseLineCount(3);
  EXPECT_EQ(gameSearchLimits().multiPv, 1);
  game.analyzeMode = 1;
  EXPECT_EQ(gameSearchLimits().multiPv, 3);
}

TEST_F(SearchChoiceTest, ALimitedStrengthRepeatsForTheSameSeedAndOffIsTheNormalSearch) {
  const Move normal = searchMove(6);
  const std::uint64_t normalNodes = lastResult.nodes;
  const Move analysed = searchMove(6, true);
  const std::uint64_t analysedNodes = lastResult.nodes;
  chooseStrengthElo(1000);
  limitStrength(true);
  seedStrength(42);
  const Move weak = searchMove(MAX_PLY);
  // The level's budget stops the search, well before the depth limit.
  EXPECT_LT(lastResult.depth, MAX_PLY);
  seedStrength(42);
  EXPECT_EQ(searchMove(MAX_PLY), weak);
  // An analysis is never weakened: it is the normal search.
  EXPECT_EQ(searchMove(6, true), analysed);
  EXPECT_EQ(lastResult.nodes, analysedNodes);
  limitStrength(false);
  EXPECT_EQ(searchMove(6), normal);
  EXPECT_EQ(lastResult.nodes, normalNodes);
}

// The top of the ladder plays the modern search itself, node for node: it is what full strength is.
// The ladder's top is full strength with the evaluation the ladder was measured with.
TEST_F(SearchChoiceTest, TheStrongestLevelIsTheModernSearchAtFullStrength) {
  ASSERT_TRUE(chooseSearch("Modern"));
  ASSERT_TRUE(chooseModernEval(ModernEvalNames[static_cast<int>(StrengthEvaluation)]));
  const Move full = searchMove(7);
  const std::uint64_t fullNodes = lastResult.nodes;
  chooseStrengthElo(MaxStrengthElo);
  ASSERT_TRUE(limitStrength(true));
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    seedStrength(seed);
    EXPECT_EQ(searchMove(7), full) << seed;
    EXPECT_EQ(lastResult.nodes, fullNodes) << seed;
  }
  // One step below it the level searches more lines, so more nodes to the same depth.
  chooseStrengthElo(MaxStrengthElo - 100);
  searchMove(7);
  EXPECT_GT(lastResult.nodes, fullNodes);
  chooseModernEval(ModernEvalNames[static_cast<int>(ModernSettings{}.eval)]);
}

}  // namespace
