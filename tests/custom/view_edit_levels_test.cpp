// The View Sort and View Grouping levels: loading, consistency between the
// levels, and the string OK builds.

#include "custom/view_edit_grouping.h"
#include "custom/view_edit_sort.h"

#include <gtest/gtest.h>

namespace {

using custom::CKXTaskViewEditSort;

TEST(ViewLevels, FourLevelsEachFromItsOwnFieldList) {
  CKXTaskViewEditSort sort("");
  ASSERT_TRUE(sort.SelectFieldName(0, "Due On"));
  ASSERT_TRUE(sort.SelectFieldName(1, "Document"));
  sort.SelectOrder(1, true);
  ASSERT_TRUE(sort.SelectFieldName(2, "Type"));
  ASSERT_TRUE(sort.SelectFieldName(3, "Subject"));
  sort.SelectOrder(3, true);
  sort.OnOK();
  EXPECT_EQ(sort.Result(), "dueon;1;docid;-1;type;1;subject;-1;");
  EXPECT_EQ(sort.Title(), "View Sort");
}

TEST(ViewLevels, NoneClearsAndDisablesTheLevelsBelow) {
  CKXTaskViewEditSort sort("dueon;1;docid;-1;type;1;subject;-1;");
  sort.SelectField(1, 0);
  EXPECT_TRUE(sort.At(1).enabled);
  for (int level : {2, 3}) {
    EXPECT_FALSE(sort.At(level).enabled);
    EXPECT_EQ(sort.At(level).FieldName(), "None");
    EXPECT_FALSE(sort.At(level).descending);
  }
  EXPECT_EQ(sort.GetSort(), "dueon;1;");
  // A disabled level takes no choice.
  sort.SelectField(2, 3);
  EXPECT_EQ(sort.GetSort(), "dueon;1;");
}

TEST(ViewLevels, AChosenColumnIsOfferedInNoOtherLevel) {
  CKXTaskViewEditSort sort("dueon;1;");
  const auto& second = sort.At(1).fields;
  EXPECT_EQ(second.front(), "None");
  EXPECT_EQ(std::count(second.begin(), second.end(), "Due On"), 0);
  EXPECT_EQ(std::count(sort.At(0).fields.begin(), sort.At(0).fields.end(), "Due On"), 1);
  EXPECT_EQ(sort.At(0).fields.size(), 26u);  // None and the 25 columns
  EXPECT_FALSE(sort.SelectFieldName(1, "Due On"));
}

TEST(ViewLevels, LoadingStoredStrings) {
  struct Case {
    const char* stored;
    const char* rebuilt;
  };
  const Case cases[] = {
      {"", ""},
      {"DUEON;-1;", "dueon;-1;"},
      // a fifth pair replaces the fourth level
      {"a1;1;dueon;1;docid;1;type;1;subject;1;id;-1;", ""},
      {"dueon;1;docid;1;type;1;subject;1;id;-1;", "dueon;1;docid;1;type;1;id;-1;"},
      // a key without a column name leaves its level on None, and those below go too
      {"dueon;1;nosuch;1;type;1;", "dueon;1;"},
      // the same column twice keeps the upper level only
      {"dueon;1;dueon;-1;", "dueon;1;"},
  };
  for (const Case& c : cases) {
    CKXTaskViewEditSort sort(c.stored);
    EXPECT_EQ(sort.GetSort(), c.rebuilt) << c.stored;
  }
}

TEST(ViewLevels, CancelKeepsTheTextAndGroupingBehavesTheSame) {
  custom::CKXTaskViewEditGrouping grouping("type;1;");
  grouping.SelectFieldName(0, "Status");
  EXPECT_EQ(grouping.Result(), "type;1;");
  grouping.OnOK();
  EXPECT_EQ(grouping.Result(), "status;1;");
  EXPECT_EQ(grouping.Title(), "View Grouping");
}

}  // namespace
