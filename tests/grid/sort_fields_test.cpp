/*
 * Checks ParseSortFields against key;direction; strings. Keys come back lower-cased and trimmed,
 * -1 sets the descending flag, and 1, 0, a missing direction or a missing ";" give ascending.
 * SortFieldsText writes the pairs back with 1 and -1.
 */
#include <gtest/gtest.h>

#include "grid/sort_fields.h"

using grid::SortField;

TEST(SortFields, ParsesPairsOfKeyAndDirection) {
  struct Case {
    const char* text;
    std::vector<SortField> expected;
  } cases[] = {
      {"", {}},
      {"dueon;1;docid;1;", {{"dueon", false}, {"docid", false}}},
      {"DueOn;-1;", {{"dueon", true}}},
      {"type;1", {{"type", false}}},            // no closing ";"
      {"status", {{"status", false}}},          // no direction: ascending
      {" id ; -1 ;subject;0;", {{"id", true}, {"subject", false}}},
      {"a;1;b;1;c;1;d;1;e;-1;", {{"a", false}, {"b", false}, {"c", false}, {"d", false}, {"e", true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid::ParseSortFields(c.text), c.expected) << c.text;
  EXPECT_EQ(grid::SortFieldsText({{"dueon", false}, {"id", true}}), "dueon;1;id;-1;");
}
