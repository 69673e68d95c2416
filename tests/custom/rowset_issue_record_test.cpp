/*
 * Runs SaveIssueTypes against a real xbase table through RowsetIssueRecord. It creates a one-row
 * table of type RN with roll set and marks the first two default types as retained. After both
 * types are saved together through a rowset positioned on that row, the table shows type --, roll
 * cleared, archive set and both ids in the exinfo memo.
 */
#include "custom/rowset_issue_record.h"

#include <gtest/gtest.h>

#include "store/codebase_rowset.h"
#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace {

TEST(RowsetIssueRecord, ChoosingSeveralTypesWritesTheIssueTable) {
  testing_support::TempDir dir;
  CODE4 c4;
  DATA4* ts = d4create(&c4, dir.File("ts.dbf").c_str(),
                       {{"id", 'C', 20, 0}, {"type", 'C', 2, 0}, {"roll", 'L', 1, 0}, {"archive", 'L', 1, 0},
                        {"exinfo", 'M', 10, 0}});
  ASSERT_NE(ts, nullptr) << c4.errorText;
  ASSERT_EQ(d4append_start(ts, 0), 0);
  d4blank(ts);
  f4assign(d4field(ts, "id"), "1");
  f4assign(d4field(ts, "type"), "RN");
  f4assign(d4field(ts, "roll"), "T");
  ASSERT_EQ(d4append(ts), 0);

  host::CXMLValueCollection catalogue;
  custom::WriteDefaultTypes(catalogue, "");
  const auto types = custom::ListIssueTypes(catalogue);
  catalogue.SetBooleanValue(custom::TypeElementPath(types[0].elementIndex) + "/archive", true);
  catalogue.SetBooleanValue(custom::TypeElementPath(types[1].elementIndex) + "/archive", true);

  // The rowset opens the same file in the same environment. It must be moved to the first record
  // before the record adapter reads or writes through it.
  CodeBaseRowset::Rowset rowset(&c4, dir.File("ts.dbf"));
  ASSERT_TRUE(rowset.IsOpen());
  ASSERT_TRUE(rowset.MoveFirst());
  custom::RowsetIssueRecord record(rowset);
  // A field the table does not have reads as empty text.
  EXPECT_EQ(record.GetFieldText("nosuch"), "");
  EXPECT_TRUE(custom::SaveIssueTypes(catalogue, {types[0], types[1]}, record));

  ASSERT_EQ(d4top(ts), r4success);
  EXPECT_EQ(f4trmstr(d4field(ts, "type")), "--");
  EXPECT_FALSE(f4true(d4field(ts, "roll")));
  EXPECT_TRUE(f4true(d4field(ts, "archive")));
  EXPECT_EQ(custom::GetChosenIssueTypes(f4memo_str(d4field(ts, "exinfo"))), (std::vector<std::string>{"CI", "CN"}));
}

}  // namespace
