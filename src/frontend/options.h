// The engine's options in one table: each row's name, kind, default, range or values, the protocols and words that take it, its help and its setter; the protocols' lines are drawn from it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class OptionKind : std::uint8_t { Check, Spin, Combo, Button, String };

// Where a row is announced and taken.
enum OptionReach : std::uint8_t {
  ReachUci = 1 << 0,     // listed after "uci", taken by setoption
  ReachXboard = 1 << 1,  // a "feature option=" of protocol 2, taken by "option NAME=VALUE" after protover 2
  ReachHidden = 1 << 2,  // taken by setoption and option, announced by neither (measurements only)
};

// What a setter answers: taken, refused by the row's own rule (kind, range, values), or a reason of its own.
enum class OptionOutcome : std::uint8_t {
  Taken, Refused, NoMemory, NameTooLong, UnknownTechnique,
  BadNetwork,           // the file is no network this engine reads
  NoTablebases,         // the folders hold no table that can be read
  NoTablebaseSupport,   // this build reads no endgame tables
};

// The row of the endgame tables' folders, which xboard's egtpath also sets.
constexpr const char* SyzygyPathOption = "SyzygyPath";

// A value as the setter gets it, already checked against the row: a spin's number, a check's 0 or 1, a combo's
// index among its values, a string's text.
struct OptionValue {
  std::int32_t number;
  const char* text;
};

struct OptionRow {
  const char* name;  // as UCI and xboard write it; UCI matches it in any case
  OptionKind kind;
  std::uint8_t reach;                // OptionReach bits
  std::string defaultText;           // what UCI announces as the default (a spin's number as text)
  std::int32_t minimum, maximum;     // a spin's range
  const char* const* values;         // a combo's values, ended by nullptr
  const char* zeroWord;              // a spin's word for 0 ("off"), or nullptr
  const char* unit;                  // what a spin counts ("megabytes"), or nullptr
  std::string help;                  // one line, for --help, the console's help and the manual page's test
  bool searchSetting;                // xboard takes it only after protover 2, whose feature line offered it
  // Functions, not plain pointers: the rows drawn from the search parameters' table each carry their index.
  std::function<OptionOutcome(const OptionValue& value)> set;
  std::function<std::string()> current;  // the value now, in the row's terms; empty for a button
  const char* consoleWord;           // the console's word for it ("threads"), or nullptr
  const char* xboardWord;            // xboard's command for it after protover 2 ("cores"), or nullptr
  const char* xboardFault;           // that command's error kind ("bad core count")
  const char* keeps;                 // what UCI's refusal says is kept ("the table"), or nullptr
  void (*confirm)();                 // what a console or xboard word prints once taken, or nullptr
  const char* (*note)();             // a remark the protocols add once taken ("info string", "# ", the console's line), or nullptr when none applies
  // UCI's default where its users expect another than the console's and xboard's (the strong search, the
  // interface's book, no journal): announced, and set as a UCI session starts; nullptr: defaultText.
  const char* uciDefault = nullptr;
};

// Every row, in the order UCI lists them; the count through optionCount().
const OptionRow* optionRows();
int optionCount();
// The row of that name (any case) that reaches one of the protocols in reach; nullptr when none.
const OptionRow* findOption(const char* name, std::uint8_t reach);
// The row a console or xboard command word sets; nullptr when none.
const OptionRow* findOptionWord(const char* word, bool console);
bool isAnnounced(const OptionRow& row, std::uint8_t reach);

// Every row's UCI default that differs from the others' takes effect (a UCI session's start, the bench).
void applyUciDefaults();
// Reads text as the row's kind and range and hands it to the setter; nothing changes unless Taken.
OptionOutcome applyOption(const OptionRow& row, const char* text);

// The protocols' lines of a row.
std::string uciOptionLine(const OptionRow& row);      // "option name ... type ..."
std::string xboardOptionFeature(const OptionRow& row);  // "NAME -spin VALUE MIN MAX", with current values
std::string uciRefusal(const OptionRow& row, const char* text, OptionOutcome outcome);  // after "info string "
std::string xboardFaultKind(const OptionRow& row, OptionOutcome outcome, bool commandWord);
std::string consoleFaultKind(const OptionRow& row, OptionOutcome outcome);
std::string consoleUsage(const OptionRow& row);       // "threads N", "search classic|modern"
std::string consoleMeaning(const OptionRow& row);     // its help line, with the range
std::string usageLine(const OptionRow& row);          // --help: "spin 1 to 64, default 1", above its help
// "1 to 64", "Classic or Modern", "true or false": the values a row takes, as its faults and help name them.
std::string optionRange(const OptionRow& row);
