// The grid's process subroutines: the checks run before a value or a new row
// is written and can refuse or change it; the others run after the write in
// a transaction of their own that a failure undoes.
#include "grid/data_set.h"
#include "grid/process.h"
#include "tests/grid/grid_fixture.h"

namespace {

using grid::kInsertRow;
using grid::ProcessEvent;
using grid::SubroutineCall;
using Strings = std::vector<std::string>;

// Each test adds a CProcess whose data-changed handler counts runs in changes.
class ProcessSubroutines : public grid_test::GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    process.SetDataChangedHandler([this] { ++changes; });
  }
  grid::CProcess process;
  Strings seen;
  int changes = 0;
};

// With no process, or with a process but no subroutine set, each call returns 0 and starts no
// transaction.
TEST_F(ProcessSubroutines, WithoutProcessOrSubroutineEveryCallAnswersZero) {
  std::string value = "x";
  EXPECT_EQ(grid.CallUpdateCheckSubroutine(data.get(), "subject", value), 0);
  EXPECT_EQ(grid.CallAppendSubroutine(data.get()), 0);
  grid.SetProcess(&process);
  EXPECT_EQ(grid.CallAppendCheckSubroutine(data.get()), 0);
  EXPECT_EQ(grid.CallUpdateSubroutine(data.get(), "subject", value), 0);
  EXPECT_TRUE(callback->calls.empty()) << "no transaction without a subroutine";
  EXPECT_EQ(changes, 0);
}

// A negative answer refuses the value before any callback call. Answering 1 with a changed
// call.value passes "Checked yes" on to CheckField and into the record.
TEST_F(ProcessSubroutines, UpdateCheckRefusesOrChangesTheValueBeforeTheCallback) {
  grid.SetProcess(&process);
  process.SetSubroutine(ProcessEvent::UpdateCheck, [this](SubroutineCall& call) {
    seen.push_back("check " + call.field + "=" + call.value);
    if (call.value == "no") return -1;
    call.value = "Checked " + call.value;
    return 1;
  });
  const long p = PositionOfId("A2");
  EXPECT_FALSE(grid.SetCellText(p, 1, "no"));
  EXPECT_TRUE(callback->calls.empty()) << "a refused value never reaches the callback";
  EXPECT_EQ(FieldOf(2, "subject"), "Accruals review");

  ASSERT_TRUE(grid.SetCellText(PositionOfId("A2"), 1, "yes"));
  EXPECT_EQ(callback->calls, (Strings{"Start", "CheckField subject=Checked yes", "Commit"}));
  EXPECT_EQ(FieldOf(2, "subject"), "Checked yes");
  EXPECT_EQ(seen, (Strings{"check subject=no", "check subject=yes"}));
  EXPECT_EQ(changes, 0) << "a check changes no data";
}

// After the edit's own Start/Commit, the Update subroutine runs in a second transaction. At result
// 1 its change to type is kept. At -5 that value is returned and the transaction is aborted, so
// record 4 keeps CN, yet changes still counts every run.
TEST_F(ProcessSubroutines, UpdateRunsAfterTheCommitInItsOwnTransaction) {
  grid.SetProcess(&process);
  int result = 1;
  process.SetSubroutine(ProcessEvent::Update, [&](SubroutineCall& call) {
    seen.push_back(call.field + "=" + call.value);
    call.data->SetFieldString("type", "ZZ");
    return result;
  });
  ASSERT_TRUE(grid.SetCellText(PositionOfId("A1"), 1, "Bank"));
  EXPECT_EQ(callback->calls, (Strings{"Start", "CheckField subject=Bank", "Commit", "Start", "Commit"}));
  EXPECT_EQ(FieldOf(1, "type"), "ZZ") << "a successful subroutine's change is kept";
  EXPECT_EQ(changes, 1);

  callback->calls.clear();
  result = -5;
  EXPECT_EQ(grid.CallUpdateSubroutine(data.get(), "status", "C"), -5);
  EXPECT_EQ(callback->calls, (Strings{"Start", "Abort"}));
  ASSERT_TRUE(data->GoToRecord(4));
  EXPECT_EQ(grid.CallUpdateSubroutine(data.get(), "status", "C"), -5);
  EXPECT_EQ(FieldOf(4, "type"), "CN") << "a failed subroutine's change is undone";
  EXPECT_EQ(changes, 3) << "the process hears of every run, failed or not";
  EXPECT_EQ(seen, (Strings{"subject=Bank", "status=C", "status=C"}));
}

// AppendCheck's -1 keeps the typed row pending with nothing written and no callback call, while 0
// lets it through. The Append subroutine then sees record 7 as current, inside its own
// Start/Commit after the row's.
TEST_F(ProcessSubroutines, AppendCheckKeepsTheTypedRowAndAppendSeesTheNewRecord) {
  grid.SetProcess(&process);
  int check = -1;
  process.SetSubroutine(ProcessEvent::AppendCheck, [&](SubroutineCall&) { return check; });
  long appended = 0;
  process.SetSubroutine(ProcessEvent::Append, [&](SubroutineCall& call) {
    appended = call.data->GetCurrentRecord();
    return 0;
  });
  grid.SetCellText(kInsertRow, 0, "B1");
  EXPECT_FALSE(grid.CommitNewRow());
  EXPECT_TRUE(grid.HasPendingNewRow());
  EXPECT_EQ(d4reccount(table), 6);
  EXPECT_TRUE(callback->calls.empty());

  check = 0;
  ASSERT_TRUE(grid.CommitNewRow());
  EXPECT_EQ(appended, 7);
  EXPECT_EQ(callback->calls, (Strings{"Start", "Append", "CheckField id=B1", "Commit", "Start", "Commit"}));
  EXPECT_EQ(changes, 1);
}

}  // namespace
