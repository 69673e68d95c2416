/*
 * Checks the two-way mapping between stored column keys and their display names. Keys are matched
 * in any case, but converting back always gives the lower-case key. Unknown or empty text gives an
 * empty string. The list of offered display names has 25 entries in a fixed order, and each of
 * them converts to a key and back to itself.
 */
#include "custom/column_names.h"

#include <gtest/gtest.h>

namespace {

using custom::GetColumnDisplayStringFromColumnString;
using custom::GetColumnStringFromColumnDisplayString;

// Each case puts its key in the failure message, so a failing row is named.
TEST(ColumnNames, ConvertBothWaysIgnoringCase) {
  struct Case { const char* key; const char* display; };
  for (const Case& c : {Case{"DUEON", "Due On"}, Case{"id", "Number"}, Case{"kxdated", "Description Modified On"},
                        Case{"completeby", "Completed By"}, Case{"field", "Object Extra"}}) {
    EXPECT_EQ(GetColumnDisplayStringFromColumnString(c.key), c.display) << c.key;
  }
  EXPECT_EQ(GetColumnStringFromColumnDisplayString("due on"), "dueon");
  EXPECT_EQ(GetColumnStringFromColumnDisplayString("Number"), "id");
  // "Id" is the identity column, not the reference number.
  EXPECT_EQ(GetColumnStringFromColumnDisplayString("Id"), "kxguid");
  EXPECT_EQ(GetColumnStringFromColumnDisplayString("RETAIN ON CLEANUP"), "archive");
}

TEST(ColumnNames, UnknownTextsGiveEmpty) {
  EXPECT_EQ(GetColumnDisplayStringFromColumnString("nosuch"), "");
  EXPECT_EQ(GetColumnDisplayStringFromColumnString(""), "");
  // "Due" is only the start of "Due On": lookup needs the whole display name, not a prefix.
  EXPECT_EQ(GetColumnStringFromColumnDisplayString("Due"), "");
}

TEST(ColumnNames, OfferedColumnsAreTheTwentyFiveInOrderAndConvert) {
  const auto& offered = custom::OfferedColumnDisplayNames();
  ASSERT_EQ(offered.size(), 25u);
  EXPECT_EQ(offered.front(), "Document");
  EXPECT_EQ(offered[2], "Number");
  EXPECT_EQ(offered.back(), "Description Modified On");
  for (const std::string& name : offered) {
    const std::string key = GetColumnStringFromColumnDisplayString(name);
    ASSERT_FALSE(key.empty()) << name;
    // The identity column is never offered, so no offered name may map to kxguid.
    EXPECT_NE(key, "kxguid");
    EXPECT_EQ(GetColumnDisplayStringFromColumnString(key), name);
  }
}

}  // namespace
