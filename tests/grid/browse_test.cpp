// The grid model over a real table: order, groups, selection, edits, appends
// and deletes through the callback protocol.
#include "grid/browse_kinds.h"
#include "tests/grid/grid_fixture.h"

using grid::kInsertRow;
using grid::RowMove;
using grid_test::GridFixture;
using Strings = std::vector<std::string>;

using Browse = GridFixture;

// Each case pairs a sort string of key;direction; entries with the expected order of ids. For
// "percent;-1;", A3 and A6 hold 100, then come A2 (40) and A5 (10), and last A1 and A4 (0), with
// each tie kept in record order. In "dueon;1;id;-1;", A2 and A5 share a due date, so the id key
// puts A5 first. The combo case sorts by list place N, I, W, C, not by code letter.
TEST_F(Browse, SortStrings) {
  struct Case {
    const char* sort;
    Strings ids;
  } cases[] = {
      {"", {"A1", "A2", "A3", "A4", "A5", "A6"}},  // record order
      {"subject;1;", {"A2", "A1", "A3", "A6", "A5", "A4"}},  // without regard to case
      {"percent;-1;", {"A3", "A6", "A2", "A5", "A1", "A4"}},  // numbers; ties in record order
      {"dueon;1;id;-1;", {"A3", "A5", "A2", "A4", "A1", "A6"}},  // two levels; blank date first
      {"status;1;", {"A1", "A4", "A2", "A5", "A3", "A6"}},  // a combo sorts by list place
      {"nosuch;1;subject;-1;", {"A4", "A5", "A6", "A3", "A1", "A2"}},  // unknown keys are ignored
  };
  for (const Case& c : cases) {
    grid.SetSortFields(c.sort);
    EXPECT_EQ(Ids(), c.ids) << c.sort;
  }
}

// Nothing is sorted yet, so positions 0 and 3 are A1 and A4, and column 4 is percent. With A4 at
// -20 and A1 at -5, ascending gives A4, A1, A5, A2, A3, A6. Descending reverses this, but A3 still
// comes before A6 in their tie.
TEST_F(Browse, NegativeNumbersSortBeforeZeroInBothDirections) {
  ASSERT_TRUE(grid.SetCellText(0, 4, "-5"));   // A1
  ASSERT_TRUE(grid.SetCellText(3, 4, "-20"));  // A4
  grid.SetSortFields("percent;1;");
  EXPECT_EQ(Ids(), (Strings{"A4", "A1", "A5", "A2", "A3", "A6"}));
  grid.SetSortFields("percent;-1;");
  EXPECT_EQ(Ids(), (Strings{"A3", "A6", "A2", "A5", "A1", "A4"}));
}

// The top groups are CN, PA and RN in ascending order. Inside each, status subgroups follow the
// combo's list order, and rows follow the id;-1 sort. For RN this gives A1 (N), A5 (W) and A3 (C).
// A heading reads the column title, the shown value and a count, with "item" used for one.
TEST_F(Browse, GroupingStringsBuildOpenableGroups) {
  grid.SetSortFields("id;-1;");
  grid.SetGroupFields("type;1;status;1;");
  ASSERT_TRUE(grid.IsGrouped());
  // Groups first, then the sort inside each group.
  EXPECT_EQ(Ids(), (Strings{"A4", "A2", "A6", "A1", "A5", "A3"}));
  const auto& groups = grid.GetGroups();
  ASSERT_EQ(grid.GetTopGroups().size(), 3u);
  const grid::GroupNode& cn = groups[grid.GetTopGroups()[0]];
  EXPECT_EQ(cn.text, "CN");
  EXPECT_EQ(cn.count, 2);
  EXPECT_EQ(cn.children.size(), 2u);  // N and I
  EXPECT_EQ(grid.GetGroupHeading(grid.GetTopGroups()[2]), "Type: RN (3 items)");
  EXPECT_EQ(grid.GetGroupHeading(groups[grid.GetTopGroups()[2]].children[0]), "Status: Not Started (1 item)");

  // A closed group hides its rows from the keys; it stays closed after a refresh.
  int pa = grid.GetTopGroups()[1];
  grid.SetGroupOpen(pa, false);
  grid.ClickRow(1, false, false);  // A2
  grid.MoveCurrent(RowMove::Down, false, false);
  EXPECT_EQ(grid.GetCellText(grid.GetCurrentPosition(), 0), "A1");
  grid.Refresh();
  EXPECT_FALSE(grid.GetGroups()[pa].open);
  EXPECT_FALSE(grid.IsPositionVisible(2));

  grid.SetGroupFields("");
  EXPECT_FALSE(grid.IsGrouped());
}

// With no sort, position p shows record p+1. A shift-click takes positions 1 to 3, which are
// records 2 to 4. A control-click then removes record 3, and another adds record 6 and makes it
// current.
TEST_F(Browse, SelectionByMouseAndKeys) {
  grid.ClickRow(1, false, false);
  grid.ClickRow(3, true, false);  // shift: 1..3
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{2, 3, 4}));
  grid.ClickRow(2, false, true);  // control: toggles 2 off
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{2, 4}));
  grid.ClickRow(5, false, true);
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{2, 4, 6}));
  EXPECT_EQ(grid.GetCurrentRecord(), 6);

  // A plain click on record 3 starts a new selection. Two shift-downs reach record 5, and a
  // shift-up trims it to records 3 and 4.
  grid.ClickRow(2, false, false);
  grid.MoveCurrent(RowMove::Down, true, false);
  grid.MoveCurrent(RowMove::Down, true, false);
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{3, 4, 5}));
  grid.MoveCurrent(RowMove::Up, true, false);  // shrinks back towards the anchor
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{3, 4}));
  grid.MoveCurrent(RowMove::Down, false, true);  // control: moves only
  EXPECT_EQ(grid.GetCurrentRecord(), 5);
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{3, 4}));
  grid.MoveCurrent(RowMove::End, false, true);  // Ctrl+End: the last row, selected
  EXPECT_EQ(grid.GetCurrentRecord(), 6);
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{6}));
  grid.MoveCurrent(RowMove::Home, false, false);
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{1}));
  grid.MoveCurrent(RowMove::Up, false, false);  // above the first row: the insert row
  EXPECT_EQ(grid.GetCurrentPosition(), kInsertRow);
  EXPECT_EQ(grid.GetSelectedCount(), 0);
  grid.MoveCurrent(RowMove::PageDown, false, false, 4);
  EXPECT_EQ(grid.GetCurrentPosition(), 3);
  grid.SelectAll();
  EXPECT_EQ(grid.GetSelectedCount(), 6);
}

// After the subject sort, A3 ("cash count") is found by its id. The edit runs Start, CheckField
// and Commit, and moves the row last because "Zero" sorts last, while record 3 stays current. A
// value the callback refuses ends in Abort, and the stored subject stays as it was.
TEST_F(Browse, CellEditGoesThroughTheCallback) {
  grid.SetSortFields("subject;1;");
  long p = PositionOfId("A3");
  ASSERT_TRUE(grid.SetCellText(p, 1, "Zero-based budget"));
  EXPECT_EQ(callback->calls, (Strings{"Start", "CheckField subject=Zero-based budget", "Commit"}));
  EXPECT_EQ(FieldOf(3, "subject"), "Zero-based budget");
  EXPECT_EQ(Ids().back(), "A3") << "the row moved to its sorted place";
  EXPECT_EQ(grid.GetCurrentRecord(), 3);

  callback->calls.clear();
  callback->refuseValue = "Refused";
  EXPECT_FALSE(grid.SetCellText(grid.GetCurrentPosition(), 1, "Refused"));
  EXPECT_EQ(callback->calls, (Strings{"Start", "CheckField subject=Refused", "Abort"}));
  EXPECT_EQ(FieldOf(3, "subject"), "Zero-based budget");

  // Read-only grids, columns and the host's test keep cells as they are.
  grid.SetIsNonEditable([](long long record, grid::CBrowseField* f, grid::CDataSet*) {
    return record == 1 && f->GetFieldName() == "subject" ? 1 : 0;
  });
  EXPECT_FALSE(grid.SetCellText(PositionOfId("A1"), 1, "x"));
  EXPECT_TRUE(grid.SetCellText(PositionOfId("A1"), 3, "PA"));
  grid.SetReadOnly(true);
  EXPECT_FALSE(grid.SetCellText(PositionOfId("A2"), 1, "x"));
  EXPECT_FALSE(grid.HasInsertRow());
}

// Typed cells wait in the grid until CommitNewRow runs. It then makes a single pass of Start,
// Append, a CheckField for id and one for subject, and Commit. The new row is record 7, and its
// status N comes from the callback's Append, not from typing.
TEST_F(Browse, InsertRowAppendsThroughTheCallback) {
  ASSERT_TRUE(grid.HasInsertRow());
  EXPECT_TRUE(grid.SetCellText(kInsertRow, 0, "B1"));
  EXPECT_TRUE(grid.SetCellText(kInsertRow, 1, "New issue"));
  EXPECT_TRUE(callback->calls.empty()) << "nothing is written while the row is typed";
  ASSERT_TRUE(grid.CommitNewRow());
  EXPECT_EQ(callback->calls, (Strings{"Start", "Append", "CheckField id=B1", "CheckField subject=New issue", "Commit"}));
  EXPECT_EQ(d4reccount(table), 7);
  EXPECT_EQ(FieldOf(7, "subject"), "New issue");
  EXPECT_EQ(FieldOf(7, "status"), "N") << "the callback's default";
  EXPECT_EQ(grid.GetCurrentRecord(), 7);
  EXPECT_FALSE(grid.HasPendingNewRow());

  // A refused value keeps the typed row and writes nothing.
  callback->calls.clear();
  // A refused id aborts after Append and its check. The count stays at 7, and the typed row waits
  // until DeleteRecordBuffer(0) drops it.
  callback->refuseValue = "bad";
  grid.SetCellText(kInsertRow, 0, "bad");
  EXPECT_FALSE(grid.CommitNewRow());
  EXPECT_EQ(callback->calls, (Strings{"Start", "Append", "CheckField id=bad", "Abort"}));
  EXPECT_EQ(d4reccount(table), 7);
  EXPECT_TRUE(grid.HasPendingNewRow());
  grid.DeleteRecordBuffer(0);
  EXPECT_FALSE(grid.HasPendingNewRow());
}

// Positions 1 to 3 are A2, A3 and A4. Initialize runs once, then each row gets its own
// DeleteCheck, transaction and Delete. Delete answers 1 for A4, which aborts that row before
// DeleteDependantRecords runs, so 2 of 3 go. Records 2 and 3 stay in the table marked deleted.
TEST_F(Browse, ThreeRowDeleteWithOneRefused) {
  callback->refuseDeleteOf = "A4";
  grid.ClickRow(1, false, false);
  grid.ClickRow(3, true, false);
  EXPECT_EQ(grid.DeleteSelectedRows(), 2);
  EXPECT_EQ(callback->calls, (Strings{"Initialize",
                                      "DeleteCheck 1", "Start", "Delete A2", "DeleteDependantRecords", "Commit",
                                      "DeleteCheck 1", "Start", "Delete A3", "DeleteDependantRecords", "Commit",
                                      "DeleteCheck 1", "Start", "Delete A4", "Abort"}));
  EXPECT_EQ(Ids(), (Strings{"A1", "A4", "A5", "A6"}));
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{4})) << "the refused row stays selected";
  for (long record : {2, 3}) {
    d4go(table, record);
    EXPECT_TRUE(d4deleted(table));
  }
  d4go(table, 4);
  EXPECT_FALSE(d4deleted(table));
}

// The filter drops A3 and A6, whose status is C. "COUNT" matches A5's subject at position 3
// regardless of case; A3's "cash count" is filtered out.
TEST_F(Browse, FilterFindAndRefresh) {
  std::string error;
  ASSERT_TRUE(grid.SetFilter("status<>'C'", error)) << error;
  EXPECT_EQ(Ids(), (Strings{"A1", "A2", "A4", "A5"}));
  ASSERT_NE(grid.GetProcessFilter(), nullptr);
  EXPECT_FALSE(grid.SetFilter("status=", error));
  EXPECT_EQ(grid.GetRowCount(), 4) << "a refused filter leaves the rows";
  EXPECT_EQ(grid.Find("COUNT", -1), 3);         // A5 "Inventory "count"", any column
  EXPECT_EQ(grid.Find("review", 1), 1) << "wraps around to the start";
  EXPECT_EQ(grid.Find("nowhere", -1), grid::kNoRow);

  // An edit that takes a row out of the filter drops it.
  ASSERT_TRUE(grid.SetCellText(0, 2, "C"));
  EXPECT_EQ(Ids(), (Strings{"A2", "A4", "A5"}));
  // The given order is kept. The unknown key and the hidden memo column are left out, and they are
  // left out again when the list is read back.
  grid.SetVisibleColumns("subject;id;nosuch;desc;");
  ASSERT_EQ(grid.GetColumnCount(), 2) << "unknown and hidden columns are left out";
  EXPECT_EQ(grid.GetColumn(0)->GetFieldName(), "subject");
  EXPECT_EQ(grid.GetVisibleColumns(), "subject;id;");
}

// Ending the inner deferral still leaves 6 rows. The filter and the subject sort show only when
// the outer deferral ends, as Accruals, Bank, Inventory, Payroll. A filter's text is still checked
// when it is set.
TEST_F(Browse, ADeferredRefreshReadsTheRowsOnceWhenTheLastDeferralEnds) {
  std::string error;
  {
    const grid::CBrowse::RefreshDeferral outer(grid);
    {
      const grid::CBrowse::RefreshDeferral inner(grid);
      ASSERT_TRUE(grid.SetFilter("status<>'C'", error)) << error;
      grid.SetSortFields("subject;1;");
    }
    EXPECT_EQ(grid.GetRowCount(), 6) << "the rows wait for the outer deferral";
    EXPECT_FALSE(grid.SetFilter("status=", error)) << "a broken filter is still refused at once";
  }
  EXPECT_EQ(Ids(), (Strings{"A2", "A1", "A5", "A4"}));
  {
    const grid::CBrowse::RefreshDeferral nothingAsked(grid);
  }
  EXPECT_EQ(Ids(), (Strings{"A2", "A1", "A5", "A4"}));
}

// Position 2 is A3. Its combo cell shows the label for C, its number cell shows 100, and its
// logical cell shows "True".
TEST_F(Browse, CellTextsByKind) {
  long p = 2;  // A3
  EXPECT_EQ(grid.GetCellText(p, 2), "Completed");
  EXPECT_EQ(grid.GetCellText(p, 4), "100");
  EXPECT_EQ(grid.GetCellText(p, 5), "True");
  EXPECT_TRUE(grid.GetCellLogical(p, 5));
  EXPECT_EQ(grid.GetCellEditText(0, 6), "2026-03-01");
  grid.SetVisibleColumns("desc;");  // hidden: not shown
  EXPECT_EQ(grid.GetColumnCount(), 0);
}

TEST(BrowseKinds, ListGridHasNoInsertRow) {
  grid::CListBrowse list;
  list.SetInsertRowText("");
  EXPECT_FALSE(list.HasInsertRow());
}

namespace {

// A column whose tooltip is the row's memo.
class MemoTipField : public grid::CBrowseField {
 public:
  using grid::CBrowseField::CBrowseField;
  // The tooltip is the desc memo read from the data set passed in.
  std::string GetTooltip(grid::CDataSet& data) const override { return data.GetFieldMemo("desc"); }
};

}  // namespace

// Every type group is closed first, so finding A5 must open its group to show the row. The find
// also makes record 5 current and the only one selected.
TEST_F(Browse, FindNextMovesTheCurrentRowAndOpensItsGroup) {
  grid.SetGroupFields("type;1;");
  for (int g = 0; g < static_cast<int>(grid.GetGroups().size()); ++g) grid.SetGroupOpen(g, false);
  const long found = grid.FindNext("inventory");
  ASSERT_NE(found, grid::kNoRow);
  EXPECT_EQ(grid.GetCurrentRecord(), 5);
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{5}));
  EXPECT_TRUE(grid.IsPositionVisible(found));
  EXPECT_EQ(grid.FindNext("no such text"), grid::kNoRow);
  EXPECT_EQ(grid.GetCurrentRecord(), 5) << "nothing found, nothing moved";
  EXPECT_TRUE(grid.UpdateCommand(grid::ID_EDIT_FIND).enabled);

  // Executing ID_EDIT_FIND reaches FindRequested on the added listener once. The listener is
  // removed while it is still in scope.
  struct Listener : grid::BrowseObserver {
    int finds = 0;
    void FindRequested() override { ++finds; }
  } listener;
  grid.AddObserver(&listener);
  EXPECT_TRUE(grid.ExecuteCommand(grid::ID_EDIT_FIND));
  grid.RemoveObserver(&listener);
  EXPECT_EQ(listener.finds, 1) << "the Find command asks the view";
}

// The added column is last. HoverAt gives text only after the mouse rests 500 on one cell: nothing
// at 10,000 or 10,499, and text at 10,500. Moving to row 2 at 10,600 restarts the wait, so its
// text shows at 11,100.
TEST_F(Browse, HoverTextShowsAfterTheMouseRestsOnOneCell) {
  grid.AddField(std::make_unique<MemoTipField>("subject", "Subject tip"));
  const int tip = grid.GetColumnCount() - 1;
  EXPECT_EQ(grid.HoverAt(1, tip, 10'000), std::nullopt) << "just arrived";
  EXPECT_EQ(grid.HoverAt(1, tip, 10'499), std::nullopt);
  EXPECT_EQ(grid.HoverAt(1, tip, 10'500).value_or(""), "Details of A2\nsecond line");
  EXPECT_EQ(grid.HoverAt(2, tip, 10'600), std::nullopt) << "another cell starts the wait again";
  EXPECT_EQ(grid.HoverAt(2, tip, 11'100).value_or(""), "Details of A3\nsecond line");
  EXPECT_EQ(grid.HoverAt(2, 1, 20'000), std::nullopt) << "a column without a tooltip";
  EXPECT_EQ(grid.HoverAt(kInsertRow, tip, 30'000), std::nullopt);
  EXPECT_EQ(grid.HoverAt(kInsertRow, tip, 31'000), std::nullopt) << "never on the insert row";
}
