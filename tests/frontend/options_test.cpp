// The options' table (options.cpp): each announced option's UCI line and xboard feature, values taken and refused, and the hidden ones.
#include <strings.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"
#include "frontend/options.h"
#include "modern/searchparams.h"
#include "modern/tablebase.h"

namespace {

using frontend_test::OwnTableTest;

// Text values go through applyOption into a row of the options' table and are read back through
// that row's current(), so a setting is checked from the outside, without looking at where it is
// stored. One list of cases gives the expected announcements, values and faults, and its order is
// compared with the table's own. The settings outlive a single call: tests either call
// resetSearchChoice first or set what they depend on themselves. The command tests take the longer
// way, from a typed word and its argument on standard input to the printed answer.
class OptionTableTest : public OwnTableTest {
 protected:
  void TearDown() override {
    // The Log File case ends with an empty journal name, so the usual name is put back here. It
    // comes before the base class's clean-up, which ends by removing the journal under its fixed
    // name.
    setJournalFile(JournalFileName);
    OwnTableTest::TearDown();
  }
};

// The text given and the text read back may differ, because a row reports its setting in its own
// form: "off" reads back as "0", "FALSE" as "false", and a Strength of "999" as "1000".
struct Taken {
  const char* text;
  const char* current;  // the value afterwards, as the row reports it
};

// Both value lists may be empty, as for Clear Hash and BookFile. Such a case checks the
// announcements alone, and its uciFault is never compared.
struct OptionCase {
  const char* name;
  const char* uciLine;        // "" when UCI does not announce it
  const char* xboardFeature;  // "" when xboard does not announce it
  // Applied in this order, and the last one stays set while the refused values are tried. Hash
  // ends at "1", so a refused "4096" must leave "1" behind, not the default 16.
  std::vector<Taken> taken;
  std::vector<const char*> refused;
  const char* uciFault;  // UCI's answer to the first refused value
};

// The case list keeps this string's c_str(), so the string has to live at namespace scope, where
// it outlasts the tests that use the pointer.
const std::string LongName(5000, 'n');

// A folder list that holds no table is refused in either build, for its own reason.
const std::string NoTablesFault = tablebasesAvailable()
                                      ? "SyzygyPath: no Syzygy tables found in /no/such/folder; the set of tables in use is kept"
                                      : "SyzygyPath: tablebases are not available in this build";

// A new announced option needs its entry here at the same place as its row in the options' table,
// because the order is compared as well as the names.
const std::vector<OptionCase>& announcedCases() {
  // Built at the first call, when LongName and NoTablesFault already exist, since the entries hold
  // pointers into both. Being static, it can be returned by reference and shared by the tests.
  static const std::vector<OptionCase> cases = {
      {"Hash", "option name Hash type spin default 16 min 1 max 4095", "", {{"8", "8"}, {"1", "1"}},
       {"0", "4096", "lots", "", "8MB"}, "Hash must be a whole number of megabytes from 1 to 4095; the table is kept"},
      {"Clear Hash", "option name Clear Hash type button", "", {}, {}, ""},
      {"Ponder", "option name Ponder type check default false", "", {{"true", "true"}, {"FALSE", "false"}},
       {"yes", "1", ""}, "Ponder must be true or false"},
      {"Move Overhead", "option name Move Overhead type spin default 10 min 0 max 5000", "", {{"0", "0"}, {"100", "100"}},
       {"-1", "5001", "fast"}, "Move Overhead must be a whole number of milliseconds from 0 to 5000"},
      {"UCI_AnalyseMode", "option name UCI_AnalyseMode type check default false", "", {{"true", "true"}}, {"analyse"},
       "UCI_AnalyseMode must be true or false"},
      {"OwnBook", "option name OwnBook type check default false", "", {{"false", "false"}}, {"perhaps"},
       "OwnBook must be true or false"},
      {"BookFile", "option name BookFile type string default <empty>", "", {}, {}, ""},
      {"BookVariety", "option name BookVariety type check default false", "", {{"true", "true"}}, {"on"},
       "BookVariety must be true or false"},
      {"Log File", "option name Log File type string default <empty>", "Log File -string Tarzo.log",
       {{"other.log", "other.log"}, {"<empty>", ""}}, {LongName.c_str()},
       "Log File: the file name is too long; the journal is kept"},
      {"Search", "option name Search type combo default Modern var Classic var Modern",
       "Search -combo *Classic /// Modern", {{"modern", "Modern"}, {"Classic", "Classic"}}, {"Fast", ""},
       "Search must be Classic or Modern"},
      {"Threads", "option name Threads type spin default 1 min 1 max 64", "", {{"3", "3"}, {"64", "64"}},
       {"0", "65", "two", "-1"}, "Threads must be a whole number from 1 to 64"},
      {"MultiPV", "option name MultiPV type spin default 1 min 1 max 64", "MultiPV -spin 1 1 64", {{"4", "4"}},
       {"0", "65", "3x", ""}, "MultiPV must be a whole number from 1 to 64"},
      {"Skill Level", "option name Skill Level type spin default 20 min 0 max 20", "",
       {{"10", "10"}, {"0", "0"}, {"20", "20"}, {"19", "19"}}, {"-1", "21", "high", ""},
       "Skill Level must be a whole number from 0 to 20"},
      {"UCI_LimitStrength", "option name UCI_LimitStrength type check default false", "", {{"true", "true"}},
       {"maybe"}, "UCI_LimitStrength must be true or false"},
      {"UCI_Elo", "option name UCI_Elo type spin default 1500 min 1000 max 2200", "", {{"1800", "1800"}},
       {"999", "2201", "-5"}, "UCI_Elo must be a whole number from 1000 to 2200"},
      {"UCI_ShowWDL", "option name UCI_ShowWDL type check default false", "", {{"true", "true"}, {"False", "false"}},
       {"1", "on", ""}, "UCI_ShowWDL must be true or false"},
      {"UCI_Chess960", "option name UCI_Chess960 type check default false", "", {{"true", "true"}, {"FALSE", "false"}},
       {"yes", ""}, "UCI_Chess960 must be true or false"},
      // Every value of the announced range is taken: 0 is full strength, below the weakest level that level.
      {"Strength", "", "Strength -spin 0 0 2200", {{"1300", "1300"}, {"off", "0"}, {"1", "1000"}, {"999", "1000"}},
       {"-1", "2201", "of", ""}, "Strength must be a whole number from 0 to 2200"},
      // The built-in net by its name or by an empty value; a file that is no net is refused with the reason.
      {"EvalFile", "option name EvalFile type string default " TARZO_EVALFILE_NAME,
       "EvalFile -string " TARZO_EVALFILE_NAME, {{"<empty>", TARZO_EVALFILE_NAME}, {TARZO_EVALFILE_NAME, TARZO_EVALFILE_NAME}},
       {"/nonexistent/net.nnue"}, "EvalFile: cannot open /nonexistent/net.nnue; the net in use is kept"},
      {"SyzygyPath", "option name SyzygyPath type string default <empty>", "", {{"<empty>", "<empty>"}, {"", "<empty>"}},
       {"/no/such/folder", "/no/such/folder:/no/other"}, NoTablesFault.c_str()},
      {"SyzygyProbeDepth", "option name SyzygyProbeDepth type spin default 1 min 1 max 100", "", {{"8", "8"}, {"1", "1"}},
       {"0", "101", "deep"}, "SyzygyProbeDepth must be a whole number from 1 to 100"},
      {"Syzygy50MoveRule", "option name Syzygy50MoveRule type check default true", "",
       {{"false", "false"}, {"true", "true"}}, {"no"}, "Syzygy50MoveRule must be true or false"},
      {"SyzygyProbeLimit", "option name SyzygyProbeLimit type spin default 7 min 0 max 7", "", {{"5", "5"}, {"7", "7"}},
       {"-1", "8"}, "SyzygyProbeLimit must be a whole number from 0 to 7"},
  };
  return cases;
}

// The name must match in case here, unlike in findOption, which also accepts "moderneval" for
// ModernEval. An unknown name marks the test as failed but still has to return a reference, so the
// first row stands in and the checks that follow may fail too.
const OptionRow& rowNamed(const char* name) {
  for (int i = 0; i < optionCount(); ++i) {
    if (std::string(optionRows()[i].name) == name) return optionRows()[i];
  }
  ADD_FAILURE() << "no row " << name;
  return optionRows()[0];
}

TEST_F(OptionTableTest, EachAnnouncedOptionHasItsLinesAndTakesItsRangeOnly) {
  for (const OptionCase& c : announcedCases()) {
    SCOPED_TRACE(c.name);
    // Each case starts from the settings a new engine has: the lines announce them.
    resetSearchChoice();
    const OptionRow& row = rowNamed(c.name);
    // An empty expected text stands for "not announced", so its first character decides: Hash has
    // a UCI line and an empty xboard feature, and must therefore be announced to UCI alone.
    EXPECT_EQ(isAnnounced(row, ReachUci), *c.uciLine != 0);
    EXPECT_EQ(isAnnounced(row, ReachXboard), *c.xboardFeature != 0);
    if (*c.uciLine != 0) {
      EXPECT_EQ(uciOptionLine(row), c.uciLine);
    }
    if (*c.xboardFeature != 0) {
      EXPECT_EQ(xboardOptionFeature(row), c.xboardFeature);
    }
    for (const Taken& t : c.taken) {
      EXPECT_EQ(applyOption(row, t.text), OptionOutcome::Taken) << t.text;
      EXPECT_EQ(row.current(), t.current) << t.text;
    }
    for (const char* bad : c.refused) {
      // Read again before each bad value and kept as a copy, so the comparison is with the setting
      // just before this attempt.
      const std::string before = row.current();
      // Compared against Taken and not with Refused, because a row may turn a value down with
      // another outcome, such as UnknownTechnique.
      EXPECT_NE(applyOption(row, bad), OptionOutcome::Taken) << bad;
      EXPECT_EQ(row.current(), before) << "a refused " << bad << " changed the setting";
    }
    if (!c.refused.empty()) {
      // The bad value is applied a second time to get the outcome that uciRefusal words. This
      // changes nothing, as the loop above has just checked that a refusal keeps the setting.
      EXPECT_EQ(uciRefusal(row, c.refused[0], applyOption(row, c.refused[0])), c.uciFault);
    }
  }
}

// Whole lists are compared, so a missing row, an extra row and two swapped rows all fail. For
// xboard the expected list is Log File, Search, MultiPV, Strength, EvalFile.
TEST_F(OptionTableTest, TheProtocolsAnnounceTheTableInItsOrderAndNothingElse) {
  std::vector<std::string> uci, xboard, expectedUci, expectedXboard;
  for (int i = 0; i < optionCount(); ++i) {
    const OptionRow& row = optionRows()[i];
    // Two separate tests, not an either-or: a row such as Search is announced to both protocols
    // and belongs in both lists.
    if (isAnnounced(row, ReachUci)) uci.push_back(row.name);
    if (isAnnounced(row, ReachXboard)) xboard.push_back(row.name);
  }
  for (const OptionCase& c : announcedCases()) {
    if (*c.uciLine != 0) expectedUci.push_back(c.name);
    if (*c.xboardFeature != 0) expectedXboard.push_back(c.name);
  }
  EXPECT_EQ(uci, expectedUci);
  EXPECT_EQ(xboard, expectedXboard);
}

TEST_F(OptionTableTest, SkillLevelLimitsTheStrengthToItsEloBelowTheTopAndLiftsTheLimitAtIt) {
  struct SkillCase {
    const char* level;
    const char* limited;  // UCI_LimitStrength afterwards
    const char* elo;      // UCI_Elo afterwards
  };
  // The top level lifts the limit and keeps the Elo set before (1700 here).
  const SkillCase cases[] = {{"0", "true", "1000"},  {"1", "true", "1060"},  {"7", "true", "1420"},
                             {"13", "true", "1780"}, {"19", "true", "2140"}, {"20", "false", "1700"}};
  // The expected Elo is 1000 plus 60 for each level: level 7 gives 1000 + 420 = 1420 and level 19
  // gives 2140. Level 20 does not follow the formula to 2200, but leaves the 1700 in place.
  for (const SkillCase& c : cases) {
    SCOPED_TRACE(c.level);
    resetSearchChoice();
    ASSERT_EQ(applyOption(rowNamed("UCI_Elo"), "1700"), OptionOutcome::Taken);
    // The limit is switched on beforehand so that level 20 has something to lift: its "false" then
    // shows a change and not merely the default.
    ASSERT_EQ(applyOption(rowNamed("UCI_LimitStrength"), "true"), OptionOutcome::Taken);
    ASSERT_EQ(applyOption(rowNamed("Skill Level"), c.level), OptionOutcome::Taken);
    EXPECT_EQ(rowNamed("UCI_LimitStrength").current(), c.limited);
    EXPECT_EQ(rowNamed("UCI_Elo").current(), c.elo);
    EXPECT_EQ(rowNamed("Skill Level").current(), c.level);
  }
}

// The three options are views of one strength setting, so changing one can change what the others
// report. With the limit on, the level is worked back from the Elo and rounded down: 1800 gives
// 800 / 60 = 13.3, so 13, and 2000 gives 16.7, so 16. With the limit off the level reads 20
// whatever the Elo.
TEST_F(OptionTableTest, OfSkillLevelLimitStrengthAndEloTheLastOneSetWins) {
  struct Step {
    const char* name;
    const char* value;
    const char* limited;  // UCI_LimitStrength, UCI_Elo and Skill Level afterwards
    const char* elo;
    const char* skill;
  };
  // The steps build on each other, so their order matters. Level 20 lifts the limit but keeps the
  // 2000 set before it, which is why switching the limit on again brings back level 16. Setting an
  // Elo of 1200 while the limit is off stores the number without switching the limit on.
  const Step steps[] = {
      {"UCI_LimitStrength", "true", "true", "1500", "8"}, {"UCI_Elo", "1800", "true", "1800", "13"},
      {"Skill Level", "3", "true", "1180", "3"},         {"UCI_Elo", "2000", "true", "2000", "16"},
      {"Skill Level", "20", "false", "2000", "20"},      {"UCI_LimitStrength", "true", "true", "2000", "16"},
      {"UCI_LimitStrength", "false", "false", "2000", "20"}, {"UCI_Elo", "1200", "false", "1200", "20"},
      {"Skill Level", "19", "true", "2140", "19"},
  };
  // Called once, before the loop, and not for each step: the first step counts on the default Elo
  // of 1500, the later ones on what the steps before them left.
  resetSearchChoice();
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.name) + " " + step.value);
    ASSERT_EQ(applyOption(rowNamed(step.name), step.value), OptionOutcome::Taken);
    EXPECT_EQ(rowNamed("UCI_LimitStrength").current(), step.limited);
    EXPECT_EQ(rowNamed("UCI_Elo").current(), step.elo);
    EXPECT_EQ(rowNamed("Skill Level").current(), step.skill);
  }
}

TEST_F(OptionTableTest, XboardAnnouncesTheValuesInUse) {
  ASSERT_EQ(applyOption(rowNamed("Search"), "Modern"), OptionOutcome::Taken);
  ASSERT_EQ(applyOption(rowNamed("MultiPV"), "5"), OptionOutcome::Taken);
  ASSERT_EQ(applyOption(rowNamed("Strength"), "1600"), OptionOutcome::Taken);
  // Built after the three settings, since it reports the values of the moment: the star has moved
  // to Modern, and 5 and 1600 stand where the defaults 1 and 0 would.
  const std::string features = featureLine();
  for (const char* feature : {"feature option=\"Search -combo Classic /// *Modern\"\n",
                              "feature option=\"MultiPV -spin 5 1 64\"\n", "feature option=\"Strength -spin 1600 0 2200\"\n",
                              "option=\"Log File -string Tarzo.log\" done=0\n"}) {
    // The first three texts run from "feature" to the line end, so they pin whole lines. The last
    // one also requires the Log File option to be followed directly by done=0.
    EXPECT_NE(features.find(feature), std::string::npos) << feature << " not in\n" << features;
  }
}

TEST_F(OptionTableTest, HiddenOptionsAreTakenByBothProtocolsButAnnouncedByNeither) {
  for (const char* name : {"ModernEval", "ModernOff"}) {
    SCOPED_TRACE(name);
    const OptionRow* uci = findOption(name, ReachUci);
    ASSERT_NE(uci, nullptr);
    // The same pointer is expected, not just an equal name: both protocols must reach one row, so
    // that a value set through either is the same setting.
    EXPECT_EQ(findOption(name, ReachXboard), uci);
    EXPECT_FALSE(isAnnounced(*uci, ReachUci));
    EXPECT_FALSE(isAnnounced(*uci, ReachXboard));
  }
  // Lower case on purpose, to show that the lookup ignores case. The result can be dereferenced
  // because the loop above ends the test when ModernEval is not found.
  const OptionRow& eval = *findOption("moderneval", ReachUci);
  EXPECT_EQ(applyOption(eval, "classic"), OptionOutcome::Taken);
  EXPECT_STREQ(chosenModernEvalName(), "Classic");
  EXPECT_EQ(applyOption(eval, "Neural"), OptionOutcome::Refused);
  EXPECT_STREQ(chosenModernEvalName(), "Classic");
  const OptionRow& off = *findOption("ModernOff", ReachXboard);
  ASSERT_EQ(applyOption(off, "rfp"), OptionOutcome::Taken);
  // One unknown name is enough to turn down a list that also holds a known one, and it has an
  // outcome of its own. The fault then quotes the list as given, not just the bad name.
  EXPECT_EQ(applyOption(off, "rfp,nosuch"), OptionOutcome::UnknownTechnique);
  EXPECT_EQ(uciRefusal(off, "rfp,nosuch", OptionOutcome::UnknownTechnique), "ModernOff: unknown technique in rfp,nosuch");
  // A protocol finds only its own rows: xboard has no Hash, UCI no Strength.
  EXPECT_EQ(findOption("Hash", ReachXboard), nullptr);
  EXPECT_EQ(findOption("Strength", ReachUci), nullptr);
  // A name that no row carries gives null, the same answer as a row belonging to the other
  // protocol.
  EXPECT_EQ(findOption("Contempt", ReachUci), nullptr);
}

// The search parameters: one hidden spin each, drawn from their table, setting the value the search is given.
TEST_F(OptionTableTest, EachSearchParameterIsOneHiddenSpinThatSetsItsOwnValueOnly) {
  resetSearchChoice();
  for (const SearchParamRow& param : SearchParamRows) {
    SCOPED_TRACE(param.name);
    int rowsOfName = 0;
    // Each match adds one. The comparison ignores case because findOption does: two names
    // differing only in case would otherwise hide one row behind the other.
    for (int i = 0; i < optionCount(); ++i) rowsOfName += strcasecmp(optionRows()[i].name, param.name) == 0;
    EXPECT_EQ(rowsOfName, 1);
    const OptionRow* row = findOption(param.name, ReachUci);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(findOption(param.name, ReachXboard), row);
    EXPECT_FALSE(isAnnounced(*row, ReachUci));
    EXPECT_FALSE(isAnnounced(*row, ReachXboard));
    EXPECT_EQ(row->kind, OptionKind::Spin);
    EXPECT_EQ(row->defaultText, std::to_string(param.defaultValue));
    EXPECT_EQ(row->minimum, param.minimum);
    EXPECT_EQ(row->maximum, param.maximum);
    EXPECT_EQ(row->current(), row->defaultText);
    EXPECT_EQ(applyOption(*row, std::to_string(param.minimum).c_str()), OptionOutcome::Taken);
    // The parameter's table row holds a pointer to a member, so this reads the very field that the
    // option is meant to set, independently of the row's own current().
    EXPECT_EQ(chosenSearchParams().*param.field, param.minimum);
    // The nearest numbers outside the range, then a word and an empty text. For LmrBase, with its
    // range of 0 to 200, the numbers are -1 and 201.
    for (const std::string& bad : {std::to_string(param.minimum - 1), std::to_string(param.maximum + 1),
                                   std::string("ten"), std::string("")}) {
      EXPECT_EQ(applyOption(*row, bad.c_str()), OptionOutcome::Refused) << bad;
    }
    EXPECT_EQ(row->current(), std::to_string(param.minimum));
  }
  // Each row set its own field: every value is still its row's minimum.
  for (const SearchParamRow& param : SearchParamRows) {
    // The check inside the first loop can't see a later row overwriting an earlier one's field.
    // This second pass, made once every row has been set, can, provided the two minimums differ.
    EXPECT_EQ(chosenSearchParams().*param.field, param.minimum) << param.name;
  }
  // The outcome is passed in directly, so nothing is applied here. The name is looked up in lower
  // case, yet the message spells it as the row does.
  EXPECT_EQ(uciRefusal(*findOption("lmrbase", ReachUci), "201", OptionOutcome::Refused),
            "LmrBase must be a whole number from 0 to 200");
  // The fields all stand at their minimums by now, so the loop after this shows that the reset
  // reaches each parameter in the table.
  resetSearchChoice();
  for (const SearchParamRow& param : SearchParamRows) {
    EXPECT_EQ(chosenSearchParams().*param.field, param.defaultValue) << param.name;
  }
}

// The console's and xboard's own words reach their rows, and their faults name the row's range.
TEST_F(OptionTableTest, CommandWordsReachTheirRows) {
  struct WordCase {
    const char* word;
    bool console;
    const char* name;
    const char* fault;  // the error kind of a refused value
  };
  // The word "memory" appears twice: console and xboard share the word and the Hash row, but word
  // the fault differently.
  const WordCase cases[] = {
      {"memory", true, "Hash", "memory 1 to 4095"},        {"search", true, "Search", "search classic or modern"},
      {"threads", true, "Threads", "threads 1 to 64"},     {"strength", true, "Strength", "strength 0 to 2200, or off"},
      {"memory", false, "Hash", "bad memory size"},        {"cores", false, "Threads", "bad core count"},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.word);
    const OptionRow* row = findOptionWord(c.word, c.console);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, c.name);
    const std::string fault = c.console ? consoleFaultKind(*row, OptionOutcome::Refused)
                                        : xboardFaultKind(*row, OptionOutcome::Refused, true);
    EXPECT_EQ(fault, c.fault);
  }
  // The words belong to one side each: "cores" is xboard's and "threads" the console's, though
  // both lead to the Threads row.
  EXPECT_EQ(findOptionWord("cores", true), nullptr);
  EXPECT_EQ(findOptionWord("threads", false), nullptr);
}

// More than one thread with the classic search chosen is taken for the modern search, and said so: a remark on
// the console's line, a comment line to xboard (which sends "cores" at every game); nothing with one thread or
// the modern search.
TEST_F(OptionTableTest, ThreadsBeyondOneSayTheClassicSearchUsesOne) {
  const std::string remark = "the Classic search uses one thread; the Modern search uses them all";
  struct Case {
    const Protocol* protocol;
    const char* search;
    const char* word;
    const char* argument;
    std::string expected;
  };
  const Case cases[] = {
      {&ConsoleProtocol, "classic", "threads", "3", "Threads: 3 (" + remark + ")\n"},
      {&ConsoleProtocol, "classic", "threads", "1", "Threads: 1\n"},
      {&ConsoleProtocol, "modern", "threads", "3", "Threads: 3\n"},
      {&XboardProtocol, "classic", "cores", "3", "# Threads: " + remark + "\n"},
      {&XboardProtocol, "classic", "cores", "1", ""},
      {&XboardProtocol, "modern", "cores", "3", ""},
      // A refused value is refused alone.
      {&ConsoleProtocol, "classic", "threads", "99", "Error (threads 1 to 64): threads 99\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " " + c.word + " " + c.argument);
    chooseSession(*c.protocol);
    announceProtocolVersion(2);
    ASSERT_TRUE(chooseSearch(c.search));
    // Starts each case from one thread, so a count left by the case before can't cause the remark.
    chooseThreadCount(1);
    // The command takes its argument from standard input, not from the word passed to it, so the
    // argument has to be waiting there before interpretCommand runs.
    frontend_test::feedInput(std::string(c.argument) + "\n");
    // Left unset, so the empty reply expected below has to be written by interpretCommand itself.
    char reply[REPLY_SIZE];
    testing::internal::CaptureStdout();
    // True is expected for the refused 99 as well: the result does not tell whether the value was
    // taken, the printed text does.
    EXPECT_TRUE(interpretCommand(c.word, reply));
    // The whole output is compared, so a remark printed where none belongs fails too, as with one
    // core in the classic search, where nothing may appear.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    EXPECT_STREQ(reply, "");
  }
}

}  // namespace
