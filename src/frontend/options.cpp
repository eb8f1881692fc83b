// The engine's options in one table, how a value is read against its row, and the lines and faults each protocol draws from a row.
#include "frontend/options.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "book/book.h"
#include "frontend/frontend.h"
#include "modern/modern.h"
#include "modern/network.h"
#include "modern/strength.h"
#include "modern/tablebase.h"

namespace {

// What UCI interfaces send for an empty string.
constexpr const char* EmptyStringWord = "<empty>";
// The order carries meaning: index 0 is off and 1 is on. checkText indexes with its flag, and
// readValue stores the index found as the value's number, so the setters can test number != 0. The
// closing null ends the loops that walk the list.
constexpr const char* CheckWords[] = {"false", "true", nullptr};
// Shared by the refusal of a folder, the note after the option is taken and the help text, so
// these places give the same words.
constexpr const char* NoTablebaseSupportText = "tablebases are not available in this build";
// Syzygy tables hold at most seven men; the probe depth is in plies.
constexpr std::int32_t MostTablebaseMen = 7;
// The upper bound of the SyzygyProbeDepth row. readSpin refuses a larger number before the setter
// sees it.
constexpr std::int32_t MostProbeDepth = 100;

// Gives the same words that readValue accepts for a Check row, so a printed default or current
// value can be sent back unchanged.
const char* checkText(bool on) { return CheckWords[on ? 1 : 0]; }
std::string numberText(std::int32_t n) { return std::to_string(n); }

// ---------------------------------------------------------------------------------------------
// The setters: each gets a value its row has checked
// ---------------------------------------------------------------------------------------------

// A setter that cannot refuse what its row has checked.
template <typename T, void (*Set)(T)>
OptionOutcome alwaysTaken(const OptionValue& v) {
  // Set is a template argument, so each use is a plain function that fits the row's setter field.
  // The cast narrows the checked number to what the target takes: for a Check row 0 or 1 becomes
  // false or true.
  Set(static_cast<T>(v.number));
  return OptionOutcome::Taken;
}

OptionOutcome setTableSize(const OptionValue& v) {
  // A false answer means the new size could not be had. uciRefusal then names the size asked for,
  // because the Hash row has a unit, and says that the table is kept.
  return replaceTable(v.number) ? OptionOutcome::Taken : OptionOutcome::NoMemory;
}
OptionOutcome pressClearHash(const OptionValue&) {
  clearSearchTables();
  return OptionOutcome::Taken;
}
OptionOutcome setPonder(const OptionValue& v) {
  // The row is a Check, so number is the index in CheckWords: "true" arrives as 1 and "false" as
  // 0. The other on/off setters below read it the same way.
  uci.ponder = v.number != 0;
  return OptionOutcome::Taken;
}
// The most an interface may say it loses on a move: five seconds, as strong engines take.
constexpr std::int32_t MaxMoveOverhead = 5000;
OptionOutcome setMoveOverhead(const OptionValue& v) {
  uci.moveOverhead = v.number;
  return OptionOutcome::Taken;
}
OptionOutcome setAnalyseMode(const OptionValue& v) {
  uci.analyseMode = v.number != 0;
  return OptionOutcome::Taken;
}
OptionOutcome setOwnBook(const OptionValue& v) {
  uci.ownBook = v.number != 0;
  return OptionOutcome::Taken;
}
OptionOutcome setShowWdl(const OptionValue& v) {
  uci.showWdl = v.number != 0;
  return OptionOutcome::Taken;
}
// The position in play follows at once: its castling is named as the choice says.
OptionOutcome setChess960(const OptionValue& v) {
  // The choice has to be made first, since the next call brings thePosition in line with it. In
  // the other order the position in play would still follow the old choice.
  chooseChess960(v.number != 0);
  applyChess960Choice(thePosition);
  return OptionOutcome::Taken;
}
OptionOutcome setBookFile(const OptionValue& v) {
  // The text "<empty>" has already become an empty string in readValue, so that word is not passed
  // on as a file name.
  useBookFile(v.text);
  return OptionOutcome::Taken;
}
OptionOutcome setLogFile(const OptionValue& v) {
  // The one failure reported here is a name that does not fit. An empty name is a valid value and
  // means no journal.
  return setJournalFile(v.text) ? OptionOutcome::Taken : OptionOutcome::NameTooLong;
}
// The name is the row's: only the table of the search chosen can be refused.
OptionOutcome setSearch(const OptionValue& v) {
  // The number is an index that valueIndex found in SearchNames itself, so it lies within the
  // array, and the name passed on has the table's own spelling whatever case the user typed.
  return chooseSearch(SearchNames[v.number]) ? OptionOutcome::Taken : OptionOutcome::NoMemory;
}
// Of the skill level, UCI_LimitStrength and UCI_Elo the last one set wins, on one chosen strength: a
// level below the top limits it to that level's Elo (UCI_Elo then shows it), the top level lifts the limit.
OptionOutcome setSkillLevel(const OptionValue& v) {
  // The top level counts as no limit. With MaxSkillLevel as the value, limited is false, the limit
  // is lifted and the chosen Elo stays as it was.
  const bool limited = v.number < MaxSkillLevel;
  // The step that can fail comes first: on NoMemory the function leaves before the Elo is touched,
  // so a refused level does not change the number UCI_Elo shows.
  if (!limitStrength(limited)) return OptionOutcome::NoMemory;
  if (limited) chooseStrengthElo(skillLevelElo(v.number));
  return OptionOutcome::Taken;
}
OptionOutcome setLimitStrength(const OptionValue& v) {
  // Switches the limit alone and leaves the chosen Elo as it is, so UCI_Elo may be sent before or
  // after this option. Both directions can answer NoMemory.
  return limitStrength(v.number != 0) ? OptionOutcome::Taken : OptionOutcome::NoMemory;
}
// 0 is full strength; below the ladder's first rung the engine plays at that rung.
OptionOutcome setStrength(const OptionValue& v) {
  // As with the skill level, the limit is switched before the Elo is stored, so a lack of memory
  // leaves the Elo alone. The word "off" arrives here as 0, through the row's zeroWord.
  if (!limitStrength(v.number != 0)) return OptionOutcome::NoMemory;
  // The row's range starts at 0 so that full strength can be asked for, which lets through numbers
  // between 1 and MinStrengthElo. They are raised here: with a value of 1 the Elo chosen is
  // MinStrengthElo.
  if (v.number != 0) chooseStrengthElo(v.number < MinStrengthElo ? MinStrengthElo : v.number);
  return OptionOutcome::Taken;
}
// The modern table's static values and scores are the other evaluation's: they go when it changes.
OptionOutcome setModernEval(const OptionValue& v) {
  // Must be compared before the choice is made, since afterwards the chosen name would equal the
  // new one. Setting the evaluation already in use therefore keeps the modern search's table and
  // what it has learned.
  const bool changed = std::strcmp(chosenModernEvalName(), ModernEvalNames[v.number]) != 0;
  chooseModernEval(ModernEvalNames[v.number]);
  if (changed) clearModernSearch();
  return OptionOutcome::Taken;
}
// Why the last network file was refused, for the protocols' messages.
std::string networkRefusal;
// The modern table's static values and scores are the old net's: they go with it.
OptionOutcome setEvalFile(const OptionValue& v) {
  // A refused file returns before the clearing below, so the old net and the table filled with its
  // scores stay together. networkRefusal is passed along for the reason, which uciRefusal and
  // xboardFaultKind read on BadNetwork.
  if (!chooseNetworkFile(v.text, networkRefusal)) return OptionOutcome::BadNetwork;
  clearModernSearch();
  return OptionOutcome::Taken;
}
OptionOutcome setModernOff(const OptionValue& v) {
  // The whole comma-separated list goes through in one call, and a false answer refuses it as
  // holding an unknown name. uciRefusal then quotes the full list, not the single word.
  return chooseDisabledTechniques(v.text) ? OptionOutcome::Taken : OptionOutcome::UnknownTechnique;
}

// A remark when the value asks for more than the classic search, if chosen, does: it stays taken for the modern one.
const char* classicDoesOne(std::int32_t asked, const char* remark) {
  // SearchNames[0] is the classic search. With 3 lines asked for, the remark is returned while
  // that search is chosen and null while the modern one is; a count of 1 gives null for either, as
  // nothing is lost.
  return asked > 1 && std::strcmp(chosenSearchName(), SearchNames[0]) == 0 ? remark : nullptr;
}
// Reads the count in force instead of taking an argument, so it must be called after the option is
// set. classicUsesOneThread works the same way.
const char* classicShowsOneLine() {
  return classicDoesOne(chosenLineCount(), "the Classic search shows one line; the Modern search shows them all");
}
const char* classicUsesOneThread() {
  return classicDoesOne(chosenThreads(), "the Classic search uses one thread; the Modern search uses them all");
}

void announceTable() { announceTableSize(); }

// The endgame tables: their folders (a list that holds none is refused, the tables in use kept) and the probes.
OptionOutcome setSyzygyPath(const OptionValue& v) {
  // In a build without tablebase support an empty path is still taken, because interfaces often
  // send each option's default at the start and that should not bring an error. A path that names
  // something is refused.
  if (!tablebasesAvailable()) return *v.text == 0 ? OptionOutcome::Taken : OptionOutcome::NoTablebaseSupport;
  TablebaseLoad found;
  // The error is about the folders given; the tables already in use stay, which is what the row's
  // kept text tells the user.
  return loadTablebases(v.text, found) ? OptionOutcome::Taken : OptionOutcome::NoTablebases;
}
OptionOutcome setSyzygyProbeDepth(const OptionValue& v) {
  tablebaseSettings().probeDepth = v.number;
  return OptionOutcome::Taken;
}
OptionOutcome setSyzygyFiftyMoveRule(const OptionValue& v) {
  tablebaseSettings().fiftyMoveRule = v.number != 0;
  return OptionOutcome::Taken;
}
OptionOutcome setSyzygyProbeLimit(const OptionValue& v) {
  tablebaseSettings().probeLimit = v.number;
  return OptionOutcome::Taken;
}
// What the tables in use are, once a path is taken; the classic search plays without them.
const char* tablebaseNote() {
  // Static because the function hands out a plain pointer into it. The pointer is good until the
  // next call, which rewrites the text, so a caller that needs it longer must copy it.
  static std::string note;
  const TablebaseLoad loaded = tablebasesLoaded();
  if (!tablebasesAvailable()) return NoTablebaseSupportText;
  // Built from what is loaded now, not from the path. One table with a largest of 3 men reads "1
  // table found, up to 3 men"; two tables take the plural.
  note = loaded.tables == 0 ? "no tables in use"
                            : numberText(loaded.tables) + (loaded.tables == 1 ? " table" : " tables") + " found, up to " + numberText(loaded.largest) + " men";
  if (loaded.tables > 0 && std::strcmp(chosenSearchName(), SearchNames[0]) == 0) {
    note += "; the Classic search plays without them, the Modern search uses them";
  }
  return note.c_str();
}
// Within a terminal's width in --help either way.
const std::string SyzygyPathHelp = tablebasesAvailable() ? "folders of Syzygy endgame tables, separated by ':'"
                                                         : std::string("Syzygy folders; ") + NoTablebaseSupportText;

// Makes the fixed rows. The fields are given by position, so a new one in OptionRow must be added
// at the same place in each row here; null marks a word, text or function the row does not have.
// The order of the rows is also the order in which a walk of the table meets them.
std::vector<OptionRow> buildRows() {
  const std::uint8_t uciOnly = ReachUci;
  const std::uint8_t both = ReachUci | ReachXboard;
  // The numbers in the help come from the same constants that setStrength and the row's range use,
  // so the text follows when the ladder changes.
  const std::string strengthHelp =
      "play at about N Elo (below " + numberText(MinStrengthElo) + " as " + numberText(MinStrengthElo) + "; 0 or off: full)";
  // Speaks of the levels below the top one apart from it, because setSkillLevel treats the top as
  // no limit and it has no Elo to show.
  const std::string skillHelp = numberText(MaxSkillLevel) + " is full strength, 0 to " + numberText(MaxSkillLevel - 1) +
                                " play at about " + numberText(skillLevelElo(0)) + " to " +
                                numberText(skillLevelElo(MaxSkillLevel - 1)) + " Elo";
  // Defaults are read from fresh objects such as UciState{} and not from the live settings, so a
  // value set before the table is first built does not pass for the default. Live values come
  // through each row's current function. The last field, the UCI default, is given for Log File
  // and Search alone, where UCI starts from another value than the row's usual default.
  return {
      {"Hash", OptionKind::Spin, uciOnly, numberText(UciDefaultTableMegabytes), 1, MAX_TABLE_MEGABYTES, nullptr,
       nullptr, "megabytes", "transposition table size in megabytes", false, setTableSize,
       [] { return numberText(chosenTableSize()); }, "memory", "memory",
       "bad memory size", "the table", announceTable, nullptr},
      {"Clear Hash", OptionKind::Button, uciOnly, "", 0, 0, nullptr, nullptr, nullptr,
       "empty both searches' transposition tables", false, pressClearHash, nullptr, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr},
      {"Ponder", OptionKind::Check, uciOnly, checkText(UciState{}.ponder), 0, 1, CheckWords, nullptr, nullptr,
       "bestmove also names the reply the engine expects", false, setPonder,
       [] { return std::string(checkText(uci.ponder)); }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"Move Overhead", OptionKind::Spin, uciOnly, numberText(UciState{}.moveOverhead), 0, MaxMoveOverhead, nullptr,
       nullptr, "milliseconds", "milliseconds the interface loses on every move", false,
       setMoveOverhead, [] { return numberText(uci.moveOverhead); }, nullptr, nullptr, nullptr, nullptr, nullptr,
       nullptr},
      {"UCI_AnalyseMode", OptionKind::Check, uciOnly, checkText(UciState{}.analyseMode), 0, 1, CheckWords, nullptr,
       nullptr, "the interface analyses: no move comes from the book", false, setAnalyseMode,
       [] { return std::string(checkText(uci.analyseMode)); }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"OwnBook", OptionKind::Check, uciOnly, checkText(UciState{}.ownBook), 0, 1, CheckWords, nullptr, nullptr,
       "a timed move may come from the opening book", false, setOwnBook,
       [] { return std::string(checkText(uci.ownBook)); }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"BookFile", OptionKind::String, uciOnly, EmptyStringWord, 0, 0, nullptr, nullptr, nullptr,
       "another book.bin, with its bookc.bin beside it", false, setBookFile, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr, nullptr},
      {"BookVariety", OptionKind::Check, uciOnly, checkText(false), 0, 1, CheckWords, nullptr, nullptr,
       "draw the book move among all the book's moves, by weight", false, alwaysTaken<bool, turnBookVariety>,
       [] { return std::string(checkText(openingBook.variety)); }, nullptr, nullptr, nullptr, nullptr, nullptr,
       nullptr},
      {"Log File", OptionKind::String, both, JournalFileName, 0, 0, nullptr, nullptr, nullptr,
       "the journal's file; empty for none", false, setLogFile, [] { return std::string(journal.fileName); },
       nullptr, nullptr, nullptr, "the journal", nullptr, nullptr, ""},
      {"Search", OptionKind::Combo, both, SearchNames[0], 0, 0, SearchNames, nullptr, nullptr,
       "the search that plays", true, setSearch, [] { return std::string(chosenSearchName()); }, "search", nullptr,
       nullptr, nullptr, nullptr, nullptr, SearchNames[1]},
      {"Threads", OptionKind::Spin, uciOnly, numberText(ModernSettings{}.threads), 1, MaxSearchThreads, nullptr,
       nullptr, nullptr, "threads of the modern search", true, alwaysTaken<int, chooseThreadCount>,
       [] { return numberText(chosenThreads()); }, "threads", "cores", "bad core count", nullptr, nullptr,
       classicUsesOneThread},
      {"MultiPV", OptionKind::Spin, both, numberText(DefaultLineCount), 1, MaxMultiPv, nullptr, nullptr, nullptr,
       "lines the modern search's analysis shows", true, alwaysTaken<int, chooseLineCount>, [] { return numberText(chosenLineCount()); },
       nullptr, nullptr, nullptr, nullptr, nullptr, classicShowsOneLine},
      // Before UCI_LimitStrength and UCI_Elo: an interface that sends every option in this order ends on theirs.
      {"Skill Level", OptionKind::Spin, uciOnly, numberText(MaxSkillLevel), 0, MaxSkillLevel, nullptr, nullptr, nullptr,
       skillHelp, false, setSkillLevel,
       [] { return numberText(strengthLimited() ? skillLevelAt(chosenStrengthElo()) : MaxSkillLevel); }, nullptr,
       nullptr, nullptr, nullptr, nullptr, nullptr},
      {"UCI_LimitStrength", OptionKind::Check, uciOnly, checkText(false), 0, 1, CheckWords, nullptr, nullptr,
       "play at the Elo of UCI_Elo", false, setLimitStrength,
       [] { return std::string(checkText(strengthLimited())); }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"UCI_Elo", OptionKind::Spin, uciOnly, numberText(DefaultStrengthElo), MinStrengthElo, MaxStrengthElo, nullptr,
       nullptr, nullptr, "the Elo a limited strength plays at", false, alwaysTaken<std::int32_t, chooseStrengthElo>,
       [] { return numberText(chosenStrengthElo()); }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"UCI_ShowWDL", OptionKind::Check, uciOnly, checkText(UciState{}.showWdl), 0, 1, CheckWords, nullptr, nullptr,
       "each score also as win, draw and loss per mille", false, setShowWdl,
       [] { return std::string(checkText(uci.showWdl)); }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"UCI_Chess960", OptionKind::Check, uciOnly, checkText(false), 0, 1, CheckWords, nullptr, nullptr,
       "Chess960: X-FEN positions, castling as king takes rook", false, setChess960,
       [] { return std::string(checkText(chess960Chosen())); }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"Strength", OptionKind::Spin, ReachXboard, "0", 0, MaxStrengthElo, nullptr, "off", nullptr, strengthHelp, true,
       setStrength, [] { return numberText(strengthLimited() ? chosenStrengthElo() : 0); }, "strength", nullptr,
       nullptr, nullptr, nullptr, nullptr},
      {"EvalFile", OptionKind::String, both, builtInNetworkName(), 0, 0, nullptr, nullptr, nullptr,
       "ModernEval=Network's net: a file or the built-in net's name", true, setEvalFile,
       [] { return networkInUse()->name; }, nullptr, nullptr, nullptr, "the net in use", nullptr, nullptr},
      {SyzygyPathOption, OptionKind::String, uciOnly, "", 0, 0, nullptr, nullptr, nullptr, SyzygyPathHelp, false,
       setSyzygyPath, [] { return tablebaseFolders().empty() ? std::string(EmptyStringWord) : tablebaseFolders(); }, "syzygy", nullptr, nullptr, "the set of tables in use", nullptr,
       tablebaseNote},
      {"SyzygyProbeDepth", OptionKind::Spin, uciOnly, numberText(TablebaseSettings{}.probeDepth), 1, MostProbeDepth,
       nullptr, nullptr, nullptr, "least depth of a probe at the tables' full count of men", false,
       setSyzygyProbeDepth, [] { return numberText(tablebaseSettings().probeDepth); }, nullptr, nullptr, nullptr,
       nullptr, nullptr, nullptr},
      {"Syzygy50MoveRule", OptionKind::Check, uciOnly, checkText(TablebaseSettings{}.fiftyMoveRule), 0, 1, CheckWords,
       nullptr, nullptr, "a table win the fifty-move rule spoils counts as a draw", false, setSyzygyFiftyMoveRule,
       [] { return std::string(checkText(tablebaseSettings().fiftyMoveRule)); }, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr},
      {"SyzygyProbeLimit", OptionKind::Spin, uciOnly, numberText(TablebaseSettings{}.probeLimit), 0, MostTablebaseMen,
       nullptr, nullptr, nullptr, "most men of a position the tables are probed for (0: none)", false,
       setSyzygyProbeLimit, [] { return numberText(tablebaseSettings().probeLimit); }, nullptr, nullptr, nullptr,
       nullptr, nullptr, nullptr},
      {"ModernEval", OptionKind::Combo, ReachHidden, ModernEvalNames[static_cast<int>(ModernSettings{}.eval)], 0, 0,
       ModernEvalNames, nullptr, nullptr, "the modern search's evaluation", true, setModernEval,
       [] { return std::string(chosenModernEvalName()); }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"ModernOff", OptionKind::String, ReachHidden, "", 0, 0, nullptr, nullptr, nullptr,
       "modern techniques switched off, by name, comma-separated", true, setModernOff, nullptr, nullptr, nullptr,
       nullptr, nullptr, nullptr, nullptr},
  };
}

// The modern search's tunable parameters, one hidden spin each, drawn from their own table.
OptionRow searchParamOption(int index) {
  // The index must lie in 0 to SearchParamCount - 1; allRows passes just those.
  const SearchParamRow& param = SearchParamRows[index];
  // Both lambdas capture the index by value, as they outlive this call inside the table. The
  // setter hands index and number on, and the current function looks up the row's member pointer
  // again and reads that field of the chosen parameters.
  OptionRow row{param.name, OptionKind::Spin, ReachHidden, numberText(param.defaultValue), param.minimum,
                param.maximum, nullptr, nullptr, nullptr, "a modern search parameter, for tuning", true,
                [index](const OptionValue& v) {
                  chooseSearchParam(index, v.number);
                  return OptionOutcome::Taken;
                },
                [index] { return numberText(chosenSearchParams().*SearchParamRows[index].field); }, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr};
  return row;
}

// The tuning parameters come after the fixed rows. Since findOption returns the first match, a
// parameter that shared a name with a fixed option could not be reached.
std::vector<OptionRow> allRows() {
  std::vector<OptionRow> table = buildRows();
  for (int i = 0; i < SearchParamCount; ++i) table.push_back(searchParamOption(i));
  return table;
}

const std::vector<OptionRow>& rows() {
  // Built once, at the first call, and constant from then on. The row pointers handed out by
  // findOption, findOptionWord and optionRows rely on this: a table that grew later could move its
  // rows and leave them dangling.
  static const std::vector<OptionRow> table = allRows();
  return table;
}

// ---------------------------------------------------------------------------------------------
// Reading a value against its row
// ---------------------------------------------------------------------------------------------

// A whole decimal number in the row's range (or its word for 0); false otherwise.
bool readSpin(const OptionRow& row, const char* text, std::int32_t& value) {
  // The word for zero is swapped for "0" before parsing, so it passes through the same range check
  // as a typed number. For the Strength row "off", in any case, gives 0.
  if (row.zeroWord != nullptr && strcasecmp(text, row.zeroWord) == 0) text = "0";
  char* end = nullptr;
  // strtol sets errno when the number overflows but does not clear it on success, so a value left
  // by an earlier call would otherwise make a good number look bad.
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  // Each test catches another fault: end == text an empty or non-numeric text, *end != 0 trailing
  // characters as in "12ab", errno an overflow of long. The range is tested on the long itself, so
  // the cast below loses nothing. On failure value is left as it was.
  if (end == text || *end != 0 || errno != 0 || parsed < row.minimum || parsed > row.maximum) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

// The index of text among the values (any case); -1 when it is none of them.
int valueIndex(const char* const* values, const char* text) {
  // Needs a list closed by null. The index matters beyond the match: setters use it to pick the
  // name, and for CheckWords it is the truth value itself.
  for (int i = 0; values[i] != nullptr; ++i) {
    if (strcasecmp(values[i], text) == 0) return i;
  }
  return -1;
}

bool readValue(const OptionRow& row, const char* text, OptionValue& value) {
  // Points to the caller's text without copying it, so the value is meant for use during the
  // setter's call.
  value = OptionValue{0, text};
  switch (row.kind) {
    case OptionKind::Spin:
      return readSpin(row, text, value.number);
    case OptionKind::Check:
    case OptionKind::Combo:
      // Check and Combo rows share this: both carry a list of words, and their minimum and maximum
      // play no part. For a Check row "TRUE" gives 1, while "1" is not in the list, gives -1 and
      // is refused.
      value.number = valueIndex(row.values, text);
      return value.number >= 0;
    case OptionKind::String:
      // An exact match, case included. Any other text is accepted as it is; whether the file or
      // name is usable is left to the setter.
      if (std::strcmp(text, EmptyStringWord) == 0) value.text = "";
      return true;
    case OptionKind::Button:
      return true;
  }
  return false;
}

std::string lowered(const char* text) {
  std::string word = text;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// "A or B", "A, B or C".
std::string choiceList(const char* const* values, bool lower) {
  std::string list;
  for (int i = 0; values[i] != nullptr; ++i) {
    // Looks one entry ahead: before the last value the joint is " or ", before the earlier ones ",
    // ". Reading values[i + 1] stays inside the list, as the closing null is still part of it.
    if (i > 0) list += values[i + 1] == nullptr ? " or " : ", ";
    list += lower ? lowered(values[i]) : values[i];
  }
  return list;
}

// Ends an error message with what stays in force. The Hash row's "the table" gives "; the table is
// kept"; a row that names nothing adds nothing.
std::string keptSuffix(const OptionRow& row) { return row.keeps != nullptr ? std::string("; ") + row.keeps + " is kept" : ""; }

// Indexed by the number of the OptionKind, so the words must stand in the enum's order. They are
// the type words of the UCI protocol and, after a dash, of xboard's option feature.
const char* const KindNames[] = {"check", "spin", "combo", "button", "string"};
const char* kindName(OptionKind kind) { return KindNames[static_cast<int>(kind)]; }

}  // namespace

// The first of optionCount() rows lying one after another.
const OptionRow* optionRows() { return rows().data(); }
int optionCount() { return static_cast<int>(rows().size()); }

// Says whether a protocol should list the row. A hidden row is left out even if it also has the
// reach asked for, though findOption still finds it.
bool isAnnounced(const OptionRow& row, std::uint8_t reach) {
  return (row.reach & reach) != 0 && (row.reach & ReachHidden) == 0;
}

const OptionRow* findOption(const char* name, std::uint8_t reach) {
  for (const OptionRow& row : rows()) {
    // Adding the hidden bit to the mask lets a hidden row be set by name under either protocol.
    // Hash, which has UCI reach alone, is found for ReachUci under any spelling such as "hash" and
    // gives null for ReachXboard.
    if ((row.reach & (reach | ReachHidden)) != 0 && strcasecmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

// Searches by command word instead of option name, matching case exactly and not looking at reach.
// That is how xboard's "memory" arrives at the Hash row, which has no xboard reach under its own
// name. The console and xboard words may differ: "threads" and "cores" lead to the same row.
const OptionRow* findOptionWord(const char* word, bool console) {
  for (const OptionRow& row : rows()) {
    const char* own = console ? row.consoleWord : row.xboardWord;
    if (own != nullptr && std::strcmp(own, word) == 0) return &row;
  }
  return nullptr;
}

void applyUciDefaults() {
  for (const OptionRow& row : rows()) {
    // Null means that UCI has no start value of its own, which differs from an empty text: Log
    // File's "" is applied and turns the journal off. Going through applyOption gives these values
    // the same reading and setter as a user's.
    if (row.uciDefault != nullptr) applyOption(row, row.uciDefault);
  }
}

// The common way in for a value from any protocol. A text that does not fit the row is refused
// before the setter runs, so it changes nothing; after that the outcome is the setter's own. The
// row's announcement and note are not called here and remain the caller's task.
OptionOutcome applyOption(const OptionRow& row, const char* text) {
  OptionValue value{};
  if (!readValue(row, text, value)) return OptionOutcome::Refused;
  return row.set(value);
}

std::string optionRange(const OptionRow& row) {
  switch (row.kind) {
    case OptionKind::Spin:
      return numberText(row.minimum) + " to " + numberText(row.maximum);
    case OptionKind::Check:
      return std::string(checkText(true)) + " or " + checkText(false);
    case OptionKind::Combo:
      return choiceList(row.values, false);
    // Both kinds have no range to name, and the empty answer is a signal: consoleMeaning and
    // usageLine test for it and drop the range.
    case OptionKind::Button:
    case OptionKind::String:
      break;
  }
  return "";
}

std::string uciOptionLine(const OptionRow& row) {
  std::string line = std::string("option name ") + row.name + " type " + kindName(row.kind);
  // A button has no value, so its line ends here without a default. BookVariety, for comparison,
  // gives "option name BookVariety type check default false".
  if (row.kind == OptionKind::Button) return line;
  // The UCI default goes before the general one, so the line shows the value that applyUciDefaults
  // puts in force. An empty default is written as "<empty>", which readValue turns back into an
  // empty string.
  const std::string defaultText = row.uciDefault != nullptr ? row.uciDefault : row.defaultText;
  line += " default " + (defaultText.empty() ? std::string(EmptyStringWord) : defaultText);
  if (row.kind == OptionKind::Spin) line += " min " + numberText(row.minimum) + " max " + numberText(row.maximum);
  if (row.kind == OptionKind::Combo) {
    for (int i = 0; row.values[i] != nullptr; ++i) line += std::string(" var ") + row.values[i];
  }
  return line;
}

// Shows the value in force where the UCI line shows the default. The spin, check, string and combo
// cases call row.current, so the row must have one; those with xboard reach do, while BookFile and
// ModernOff do not.
std::string xboardOptionFeature(const OptionRow& row) {
  std::string feature = std::string(row.name) + " -" + kindName(row.kind);
  switch (row.kind) {
    case OptionKind::Spin:
      return feature + " " + row.current() + " " + numberText(row.minimum) + " " + numberText(row.maximum);
    case OptionKind::Check:
      // xboard takes a check's state as a number, so the word is turned back into its index:
      // "true" becomes 1.
      return feature + " " + numberText(valueIndex(row.values, row.current().c_str()));
    case OptionKind::String:
      return feature + " " + row.current();
    case OptionKind::Combo:
      // The protocol marks the value in use with a star.
      for (int i = 0; row.values[i] != nullptr; ++i) {
        // With values A and B and B in use this adds " A /// *B". The star depends on an exact
        // match, so current must return the value in the list's own spelling.
        feature += std::string(i > 0 ? " /// " : " ") + (row.current() == row.values[i] ? "*" : "") + row.values[i];
      }
      return feature;
    case OptionKind::Button:
      break;
  }
  return feature;
}

// Meant for outcomes other than Taken, which would get the "must be" sentence at the end as if the
// value had been refused.
std::string uciRefusal(const OptionRow& row, const char* text, OptionOutcome outcome) {
  const std::string kept = keptSuffix(row);
  switch (outcome) {
    case OptionOutcome::NoMemory:
      // A size of its own, or the one in use for the table a change of search or strength needs.
      return std::string("not enough memory for a table of ") + (row.unit != nullptr ? text : numberText(chosenTableSize())) +
             " MB" + (kept.empty() ? "; nothing is changed" : kept);
    case OptionOutcome::NameTooLong:
      return std::string(row.name) + ": the file name is too long" + kept;
    case OptionOutcome::UnknownTechnique:
      return std::string(row.name) + ": unknown technique in " + text;
    case OptionOutcome::BadNetwork:
      return std::string(row.name) + ": " + networkRefusal + kept;
    case OptionOutcome::NoTablebases:
      return std::string(row.name) + ": no Syzygy tables found in " + text + kept;
    case OptionOutcome::NoTablebaseSupport:
      return std::string(row.name) + ": " + NoTablebaseSupportText;
    case OptionOutcome::Taken:
    case OptionOutcome::Refused:
      break;
  }
  // A refused value ends here. String and Button rows accept any text in readValue, so a refusal
  // comes from a Spin, Check or Combo row, and for those optionRange has something to say.
  if (row.kind != OptionKind::Spin) return std::string(row.name) + " must be " + optionRange(row) + kept;
  // The unit turns the sentence into, for Move Overhead, "Move Overhead must be a whole number of
  // milliseconds from 0 to 5000".
  const std::string unit = row.unit != nullptr ? std::string(" of ") + row.unit : "";
  return std::string(row.name) + " must be a whole number" + unit + " from " + optionRange(row) + kept;
}

namespace {
// The faults of the endgame tables' folders, the same words for xboard and the console.
const char* tablebaseFault(OptionOutcome outcome) {
  // Null says that the outcome is not about the tables; both callers test for it and go on to
  // their other faults.
  if (outcome == OptionOutcome::NoTablebases) return "no Syzygy tables found";
  if (outcome == OptionOutcome::NoTablebaseSupport) return NoTablebaseSupportText;
  return nullptr;
}
}  // namespace

std::string xboardFaultKind(const OptionRow& row, OptionOutcome outcome, bool commandWord) {
  if (outcome == OptionOutcome::NoMemory) return "not enough memory";
  if (const char* fault = tablebaseFault(outcome)) return fault;
  if (outcome == OptionOutcome::NameTooLong) return "file name too long";
  if (outcome == OptionOutcome::BadNetwork) return "bad network file: " + networkRefusal;
  // A command word such as "memory" or "cores" has its own fault text, which must not be null when
  // commandWord is true; the rows with an xboard word have one. A value sent through the option
  // command gets the general words.
  return commandWord ? row.xboardFault : "bad option";
}

std::string consoleFaultKind(const OptionRow& row, OptionOutcome outcome) {
  if (outcome == OptionOutcome::NoMemory) return "not enough memory";
  if (const char* fault = tablebaseFault(outcome)) return fault;
  // Repeats what the command accepts instead of naming the mistake. Combo values are lowered to
  // look like typed commands, which works because they are matched in any case. The Strength row
  // gives "strength 0 to ", its highest Elo and ", or off". The row must have a console word.
  const std::string values = row.kind == OptionKind::Combo ? choiceList(row.values, true) : optionRange(row);
  const std::string zero = row.zeroWord != nullptr ? std::string(", or ") + row.zeroWord : "";
  return std::string(row.consoleWord) + " " + values + zero;
}

std::string consoleUsage(const OptionRow& row) {
  // A placeholder for the kind of value: "syzygy PATH" or "threads N". A Combo replaces it with
  // its values joined by bars, and a word for zero is added after another bar, as in "strength
  // N|off".
  std::string argument = row.kind == OptionKind::String ? "PATH" : "N";
  if (row.kind == OptionKind::Combo) {
    argument.clear();
    for (int i = 0; row.values[i] != nullptr; ++i) argument += (i > 0 ? "|" : "") + lowered(row.values[i]);
  }
  if (row.zeroWord != nullptr) argument += std::string("|") + row.zeroWord;
  return std::string(row.consoleWord) + " " + argument;
}

std::string consoleMeaning(const OptionRow& row) {
  // A Combo shows its default here, since consoleUsage already lists its values. It is the general
  // default and not the UCI one, so for Search it is the first name while the UCI line shows the
  // second.
  if (row.kind == OptionKind::Combo) return row.help + " (default " + lowered(row.defaultText.c_str()) + ")";
  const std::string range = optionRange(row);
  return range.empty() ? row.help : row.help + ", " + range;
}

std::string usageLine(const OptionRow& row) {
  std::string line = std::string(kindName(row.kind));
  const std::string range = optionRange(row);
  if (!range.empty()) line += " " + range;
  if (row.kind != OptionKind::Button) {
    // Uses the general default even where UCI has its own: Log File shows the journal's usual file
    // name here and "<empty>" in uciOptionLine.
    line += ", default " + (row.defaultText.empty() ? std::string(EmptyStringWord) : row.defaultText);
  }
  return line;
}
