// The manual page against the options' table: every announced option is described with its kind and range, and no other.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/options.h"

namespace {

const char* const KindWords[] = {"check", "spin", "combo", "button", "string"};

// ".B Name" or ".B "Two words"": the name; empty for any other line.
std::string boldName(const std::string& line) {
  if (line.rfind(".B ", 0) != 0) return "";
  std::string name = line.substr(3);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return name;
}

// "(spin, 1 to 64 ...": the line opens with a kind of option.
bool opensWithKind(const std::string& line) {
  for (const char* kind : KindWords) {
    const std::string open = std::string("(") + kind;
    if (line.rfind(open, 0) == 0 && (line.size() == open.size() || line[open.size()] == ',' || line[open.size()] == ')')) {
      return true;
    }
  }
  return false;
}

// Every option the page describes, by name, with the lines that describe it: a bold name, then its kind.
std::map<std::string, std::vector<std::string>> describedOptions() {
  std::ifstream in(std::string(TARZO_SOURCE_DIR) + "/doc/tarzo.6");
  EXPECT_TRUE(in.good()) << "no manual page";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::map<std::string, std::vector<std::string>> described;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string name = boldName(lines[i]);
    if (!name.empty() && opensWithKind(lines[i + 1])) described[name].push_back(lines[i + 1]);
  }
  return described;
}

TEST(ManualPage, DescribesEveryAnnouncedOptionWithItsKindAndRangeAndNoOther) {
  const auto described = describedOptions();
  std::map<std::string, const OptionRow*> announced;
  for (int i = 0; i < optionCount(); ++i) {
    const OptionRow& row = optionRows()[i];
    if (isAnnounced(row, ReachUci) || isAnnounced(row, ReachXboard)) announced[row.name] = &row;
  }
  for (const auto& [name, row] : announced) {
    SCOPED_TRACE(name);
    const auto found = described.find(name);
    if (found == described.end()) {
      ADD_FAILURE() << "the page does not describe it";
      continue;
    }
    const std::string kind = std::string("(") + KindWords[static_cast<int>(row->kind)];
    for (const std::string& line : found->second) {
      EXPECT_EQ(line.rfind(kind, 0), 0u) << line;
      EXPECT_NE(line.find(optionRange(*row)), std::string::npos) << line << " lacks " << optionRange(*row);
    }
  }
  for (const auto& entry : described) {
    EXPECT_EQ(announced.count(entry.first), 1u) << entry.first << " is described but the engine has no such option";
  }
}

}  // namespace
