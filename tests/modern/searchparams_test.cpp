// The search parameters' table: each row's default within its range, a tuning step, one field and one name each.
#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "modern/searchparams.h"

namespace {

TEST(SearchParamTable, EachRowHoldsItsDefaultInItsRangeWithAStep) {
  for (const SearchParamRow& row : SearchParamRows) {
    SCOPED_TRACE(row.name);
    EXPECT_LT(row.minimum, row.maximum);
    EXPECT_LE(row.minimum, row.defaultValue);
    EXPECT_LE(row.defaultValue, row.maximum);
    EXPECT_GT(row.step, 0.0);
    // A step as wide as the range would push every perturbation onto a bound.
    EXPECT_LT(2 * row.step, row.maximum - row.minimum);
    EXPECT_EQ(DefaultSearchParams.*row.field, row.defaultValue);
  }
}

// The names are option names too (UCI matches them in any case) and words of OpenBench's comma-separated lines.
TEST(SearchParamTable, NamesAreSingleWordsAndEachNameAndFieldIsUsedOnce) {
  std::set<std::string> names;
  std::vector<int SearchParams::*> fields;
  for (const SearchParamRow& row : SearchParamRows) {
    SCOPED_TRACE(row.name);
    std::string lowered;
    for (const char* c = row.name; *c != 0; ++c) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*c))) << "'" << *c << "'";
      lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    EXPECT_FALSE(lowered.empty());
    EXPECT_TRUE(names.insert(lowered).second) << "a second row of that name";
    EXPECT_EQ(std::find(fields.begin(), fields.end(), row.field), fields.end()) << "a second row of that field";
    fields.push_back(row.field);
  }
  EXPECT_EQ(static_cast<int>(fields.size()), SearchParamCount);
}

// Divisors must stay above 0 whatever a setting asks for.
TEST(SearchParamTable, NoSettingDividesByZero) {
  for (int SearchParams::*divisor : {&SearchParams::nullMoveDepthDivisor, &SearchParams::nullMoveMarginPerPly,
                                     &SearchParams::reductionDivisor, &SearchParams::reductionHistoryDivisor}) {
    EXPECT_GT(searchParamRow(divisor).minimum, 0) << searchParamRow(divisor).name;
  }
}

}  // namespace
