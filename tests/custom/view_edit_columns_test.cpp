// The View Columns dialog: the two lists, moving names, enabling, and the
// column list OK builds.

#include "custom/view_edit_columns.h"

#include <gtest/gtest.h>

namespace {

using custom::CKXTaskViewEditColumns;
namespace ids = custom::view_columns;

// Collects display names in list order.
std::vector<std::string> Names(const CKXTaskViewEditColumns::List& list) {
  std::vector<std::string> names;
  for (const auto& item : list) names.push_back(item.name);
  return names;
}

TEST(ViewColumns, OpeningSplitsTheColumnsFromTheOffered) {
  CKXTaskViewEditColumns columns("docid;id;nosuch;subject;");
  // An unknown key keeps its place in the selected list, with an empty name.
  EXPECT_EQ(Names(columns.Selected()), (std::vector<std::string>{"Document", "Number", "", "Subject"}));
  EXPECT_EQ(columns.Available().size(), 22u);
  // The available list holds the columns not already chosen and starts with Type.
  EXPECT_EQ(columns.Available().front().name, "Type");
  // An unknown key comes back as an empty key.
  columns.OnOK();
  EXPECT_EQ(columns.Result(), "docid;id;;subject;");
}

TEST(ViewColumns, AddRemoveUpDownAndTheirEnabling) {
  CKXTaskViewEditColumns columns("docid;id;");
  EXPECT_FALSE(columns.AddEnabled());
  EXPECT_FALSE(columns.RemoveEnabled());
  EXPECT_FALSE(columns.UpEnabled());
  columns.SetAvailableSelected(1, true);  // Subject
  columns.SetAvailableSelected(0, true);  // Type
  EXPECT_TRUE(columns.AddEnabled());
  // Selected items are added in available-list order, so Type comes before Subject. They are
  // appended after the existing columns and selected there, and focus moves to the selected list.
  columns.OnAdd();
  EXPECT_EQ(Names(columns.Selected()), (std::vector<std::string>{"Document", "Number", "Type", "Subject"}));
  EXPECT_EQ(columns.Focus(), ids::kSelectedList);
  EXPECT_TRUE(columns.Selected()[2].selected && columns.Selected()[3].selected);
  // Up needs exactly one selected item that is not first; Down needs one that is not last.
  EXPECT_FALSE(columns.UpEnabled());  // two selected
  columns.SetSelectedSelected(2, false);
  EXPECT_TRUE(columns.UpEnabled());
  EXPECT_FALSE(columns.DownEnabled());  // the last
  // Two Ups move Subject from index 3 to 1; one Down then puts it at 2, after Number.
  columns.OnUp();
  columns.OnUp();
  EXPECT_EQ(Names(columns.Selected()), (std::vector<std::string>{"Document", "Subject", "Number", "Type"}));
  EXPECT_TRUE(columns.Selected()[1].selected);
  columns.OnDown();
  EXPECT_EQ(columns.Text(), "docid;id;subject;type;");
  // The removed name is appended to the available list and selected, and focus moves there.
  columns.OnRemove();
  EXPECT_EQ(columns.Focus(), ids::kAvailableList);
  EXPECT_EQ(columns.Available().back().name, "Subject");
  EXPECT_TRUE(columns.Available().back().selected);
  // Removing everything is accepted here; the view editor refuses it.
  for (int i = 0; i < 3; ++i) columns.SetSelectedSelected(i, true);
  columns.OnRemove();
  // With no columns left, OK builds an empty string.
  columns.OnOK();
  EXPECT_EQ(columns.Result(), "");
}

TEST(ViewColumns, CancelKeepsTheTextAndOneNameCannotMove) {
  CKXTaskViewEditColumns columns("docid;");
  columns.SetSelectedSelected(0, true);
  // A single column can move neither up nor down.
  EXPECT_FALSE(columns.UpEnabled());
  EXPECT_FALSE(columns.DownEnabled());
  columns.OnRemove();
  // Without OnOK, Result keeps the opening text.
  EXPECT_EQ(columns.Result(), "docid;");
}

}  // namespace
