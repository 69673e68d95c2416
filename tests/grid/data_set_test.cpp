// The data set over a table: filter, fields and the undo of transactions.
#include "tests/grid/grid_fixture.h"

using grid_test::GridFixture;

using DataSet = GridFixture;

TEST_F(DataSet, FilterSelectsRecordsAndRefusesBadExpressions) {
  std::string error;
  ASSERT_TRUE(data->SetFilter("status<>'C'", error)) << error;
  std::vector<long> records;
  ASSERT_TRUE(data->ForEachRecord([&](long r) { records.push_back(r); return true; }, error));
  EXPECT_EQ(records, (std::vector<long>{1, 2, 4, 5}));

  for (const char* bad : {"status=", "subject", "nosuchfield='x'"}) {
    EXPECT_FALSE(data->SetFilter(bad, error)) << bad;
    EXPECT_EQ(error.rfind("Invalid Filter: ", 0), 0u) << error;
    EXPECT_EQ(data->GetFilter(), "status<>'C'") << "the old filter stays";
  }
}

TEST_F(DataSet, AWalkToTheEndLeavesNoEngineError) {
  // A walk that reaches the end of the table has no record to stand on
  // afterwards; the engine must not be left with an error the next reader trips on.
  std::string error;
  std::vector<long> records;
  ASSERT_TRUE(data->ForEachRecord([&](long r) { records.push_back(r); return true; }, error)) << error;
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(c4.errorCode, 0) << c4.errorText;
}

TEST_F(DataSet, FieldsByName) {
  ASSERT_TRUE(data->GoToRecord(3));
  EXPECT_EQ(data->GetFieldString("ID"), "A3        ");
  EXPECT_EQ(data->GetFieldWidth("subject"), 40);
  EXPECT_EQ(data->GetFieldType("desc"), 'M');
  EXPECT_EQ(data->GetFieldMemo("desc"), "Details of A3\nsecond line");
  EXPECT_TRUE(data->GetFieldLogical("done"));
  EXPECT_EQ(data->GetFieldInteger("percent"), 100);
  EXPECT_FALSE(data->HasField("nosuch"));
  EXPECT_FALSE(data->SetFieldString("nosuch", "x"));
  EXPECT_FALSE(data->LastError().empty());
  EXPECT_FALSE(data->GoToRecord(99));
}

TEST_F(DataSet, AbortUndoesChangesDeletesAndAppends) {
  ASSERT_TRUE(data->GoToRecord(2));
  data->StartTransaction();
  ASSERT_TRUE(data->SetFieldString("subject", "Changed"));
  // A change made straight on the table (as a callback does) is undone too.
  f4assign(d4field(table, "status"), "C");
  ASSERT_TRUE(data->Delete());
  ASSERT_TRUE(data->GoToRecord(4));
  ASSERT_TRUE(data->SetFieldString("desc", "new memo"));
  EXPECT_EQ(data->AbortTransaction(), 1);

  EXPECT_EQ(FieldOf(2, "subject"), "Accruals review");
  EXPECT_EQ(FieldOf(2, "status"), "I");
  d4go(table, 2);
  EXPECT_FALSE(d4deleted(table));
  d4go(table, 4);
  EXPECT_EQ(f4memo_str(d4field(table, "desc")), "Details of A4\nsecond line");

  data->StartTransaction();
  ASSERT_TRUE(data->Append());
  ASSERT_TRUE(data->SetFieldString("id", "Z9"));
  ASSERT_TRUE(data->Update());
  long added = data->GetCurrentRecord();
  EXPECT_EQ(added, 7);
  EXPECT_EQ(data->AbortTransaction(), 1);
  d4go(table, added);
  EXPECT_TRUE(d4deleted(table)) << "a written append is taken back by deleting it";
}
