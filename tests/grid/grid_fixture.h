/*
 * Sets up, for each test, a temporary table with eight fields holding six sample tasks, a data set
 * over it, and a grid with a column for each field, the memo column hidden. The grid owns the
 * RecordingCallback, while the fixture keeps a raw pointer to read its log. Tests look at what the
 * grid shows through Ids and PositionOfId, and at what is stored through FieldOf, which reads the
 * table directly.
 */
#pragma once
// A small table of tasks for the grid tests, made in a temporary folder, with
// a grid over it and a callback that records what the grid asks it.

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grid/browse.h"
#include "grid/callback.h"
#include "grid/codebase_data_set.h"
#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace grid_test {

// One sample row. percent and done go into numeric and logical fields; the rest are text.
struct Task {
  std::string id, subject, status, type;
  int percent;
  bool done;
  std::string due;  // "YYYY-MM-DD" or empty
};

// Rows 1..6 in record order.
inline std::vector<Task> SampleTasks() {
  // The data feeds the sort, find and export tests. A2 and A5 share a due date, and A3 has none.
  // A3's subject is lower case, A4's has a comma and A5's has quotes. A3 and A6 are C.
  return {
      {"A1", "Bank reconciliation", "N", "RN", 0, false, "2026-03-01"},
      {"A2", "Accruals review", "I", "CN", 40, false, "2026-01-15"},
      {"A3", "cash count", "C", "RN", 100, true, ""},
      {"A4", "Payroll, March", "N", "CN", 0, false, "2026-02-10"},
      {"A5", "Inventory \"count\"", "W", "RN", 10, false, "2026-01-15"},
      {"A6", "Fixed assets", "C", "PA", 100, true, "2026-04-30"},
  };
}

// The callback's side of the protocol, as text: "CheckField subject=New",
// "Append", "Delete 1", "Commit", "Abort" ...
class RecordingCallback : public grid::CCallback {
 public:
  std::vector<std::string> calls;
  std::string refuseValue;    // CheckField refuses this value
  std::string refuseDeleteOf; // Delete refuses the record whose id is this
  int initializes = 0;

  // The name is lower-cased so the log reads "subject" in whatever case the table gives it, and a
  // null field logs "?". It returns 0 to refuse only when the value equals a non-empty
  // refuseValue, so an empty refuseValue refuses nothing.
  int CheckField(FIELD4* field, std::string& value, grid::CBrowseField*) override {
    std::string name = field ? f4name(field) : "?";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    calls.push_back("CheckField " + name + "=" + value);
    return value == refuseValue && !refuseValue.empty() ? 0 : 1;
  }
  int Append(int) override {
    calls.push_back("Append");
    f4assign(d4field(GetTable(), "status"), "N");  // a default of the new row
    return 1;
  }
  void Initialize() override { ++initializes; calls.push_back("Initialize"); }
  int DeleteCheck(int multiple) override {
    calls.push_back("DeleteCheck " + std::to_string(multiple));
    return 0;
  }
  // The convention here is the reverse of CheckField: 1 refuses the delete and 0 lets it go on.
  int Delete(int multiple) override {
    std::string id = f4trmstr(d4field(GetTable(), "id"));
    calls.push_back("Delete " + id);
    (void)multiple;
    return id == refuseDeleteOf ? 1 : 0;
  }
  int DeleteDependantRecords(int) override {
    calls.push_back("DeleteDependantRecords");
    return 0;
  }
  void StartTransaction(grid::CDataSet*) override { calls.push_back("Start"); }
  // After logging, the call is passed to CCallback's own commit or abort.
  int CommitTransaction(grid::CDataSet* data) override {
    calls.push_back("Commit");
    return CCallback::CommitTransaction(data);
  }
  int AbortTransaction(grid::CDataSet* data) override {
    calls.push_back("Abort");
    return CCallback::AbortTransaction(data);
  }
};

class GridFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    table = d4create(&c4, dir.File("tasks").c_str(),
                     {{"id", 'C', 10, 0},
                      {"subject", 'C', 40, 0},
                      {"status", 'C', 1, 0},
                      {"type", 'C', 2, 0},
                      {"percent", 'N', 3, 0},
                      {"done", 'L', 1, 0},
                      {"dueon", 'C', 19, 0},
                      {"desc", 'M', 10, 0}});
    ASSERT_NE(table, nullptr) << c4.errorText;
    // Each task is appended on a blanked record buffer, so any field not assigned starts blank.
    for (const Task& t : SampleTasks()) {
      ASSERT_EQ(d4append_start(table), 0);
      d4blank(table);
      f4assign(d4field(table, "id"), t.id);
      f4assign(d4field(table, "subject"), t.subject);
      f4assign(d4field(table, "status"), t.status);
      f4assign(d4field(table, "type"), t.type);
      f4assign_long(d4field(table, "percent"), t.percent);
      f4assign(d4field(table, "done"), t.done ? "T" : "F");
      f4assign(d4field(table, "dueon"), t.due);
      // The memo is "Details of <id>" plus a second line, which the clipboard and hover tests
      // compare against.
      f4memo_assign(d4field(table, "desc"), "Details of " + t.id + "\nsecond line");
      ASSERT_EQ(d4append(table), 0);
    }
    data = std::make_unique<grid::CCodebaseDataSet>(table);
    // The callback gets the table so its Append and Delete can read and write fields. The pointer
    // is taken before ownership moves to the grid.
    auto recording = std::make_unique<RecordingCallback>();
    recording->SetTable(table);
    callback = recording.get();
    grid.SetCallback(std::move(recording));
    using grid::FieldKind;
    // Column indices follow this order: id 0, subject 1, status 2, type 3, percent 4, done 5,
    // dueon 6. Tests address cells by these numbers.
    grid.AddField(std::make_unique<grid::CBrowseField>("id", "Number"));
    grid.AddField(std::make_unique<grid::CBrowseField>("subject", "Subject"));
    auto status = std::make_unique<grid::CBrowseField>("status", "Status", FieldKind::Combo);
    status->SetItems({{"N", "Not Started"}, {"I", "In Progress"}, {"W", "Waiting On Someone"}, {"C", "Completed"}});
    grid.AddField(std::move(status));
    grid.AddField(std::make_unique<grid::CBrowseField>("type", "Type"));
    grid.AddField(std::make_unique<grid::CBrowseField>("percent", "Percent Complete", FieldKind::Number));
    grid.AddField(std::make_unique<grid::CBrowseField>("done", "Done", FieldKind::Logical));
    grid.AddField(std::make_unique<grid::CBrowseField>("dueon", "Due On", FieldKind::Date));
    grid.AddField(std::make_unique<grid::CBrowseField>("desc", "Description", FieldKind::Memo, grid::kFieldHidden));
    grid.SetInsertRowText("Click here to add a new issue");
    grid.SetDataSet(data.get());
  }

  // The ids of the shown rows, in display order.
  std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (long p = 0; p < grid.GetRowCount(); ++p) ids.push_back(grid.GetCellText(p, 0));
    return ids;
  }
  long PositionOfId(const std::string& id) {
    for (long p = 0; p < grid.GetRowCount(); ++p)
      if (grid.GetCellText(p, 0) == id) return p;
    return grid::kNoRow;
  }
  // This moves the table's current record as a side effect, and returns the text without trailing
  // spaces.
  std::string FieldOf(long record, const char* field) {
    d4go(table, record);
    return f4trmstr(d4field(table, field));
  }

  // Members are destroyed in reverse order, so the folder outlives the table, the data set and the
  // grid.
  testing_support::TempDir dir;
  CODE4 c4;
  DATA4* table = nullptr;
  std::unique_ptr<grid::CCodebaseDataSet> data;
  RecordingCallback* callback = nullptr;
  grid::CBrowse grid;
};

}  // namespace grid_test
