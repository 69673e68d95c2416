// Rows in memory: row images, growth, column types.
#include <gtest/gtest.h>

#include "store/memory_rowset.h"

namespace {

using VariantVariable::Variable;

TEST(RowImage, DigitKeysAreColumnNumbersOtherKeysNamesWithoutCase) {
  VirtualRowset::RowImage row;
  row.Set("2", Variable("second"));
  row.Set("Subject", Variable("hello"));
  EXPECT_EQ(row.GetAt(2).ToString(), "second");
  // Names match without case, so "SUBJECT" and "subject" both find "Subject", and a missing name
  // gives an empty Variable rather than failing.
  EXPECT_EQ(row.Get("SUBJECT").ToString(), "hello");
  EXPECT_TRUE(row.Has("subject"));
  EXPECT_FALSE(row.Has("1"));
  EXPECT_TRUE(row.Get("missing").IsEmpty());
  EXPECT_EQ(row.GetColumnCount(), 1);
  EXPECT_TRUE(row.Remove("2"));
  EXPECT_FALSE(row.Has("2"));
}

TEST(MemoryRowset, RowsAreAddressedByRecordNumber) {
  MemoryRowset::Rowset rows;
  // A fresh rowset has no current row, reported as -1.
  EXPECT_EQ(rows.GetCurrentRow(), -1);
  // Writing row 5 of an empty rowset creates rows 0 to 5, so the count is 6. Rows never written
  // and rows past the end (100) read as empty. A negative row is refused.
  EXPECT_TRUE(rows.SetValueIn(5, "note", Variable("five")));
  EXPECT_EQ(rows.GetRecordCount(), 6);  // one more than the highest row used
  EXPECT_EQ(rows.ValueIn(5, "NOTE").ToString(), "five");
  EXPECT_TRUE(rows.ValueIn(4, "note").IsEmpty());
  EXPECT_TRUE(rows.ValueIn(100, "note").IsEmpty());
  EXPECT_FALSE(rows.SetValueIn(-1, "note", Variable("x")));

  // A bookmark moves the current row, so GetValue reads row 5 without a row argument.
  rows.SetBookmark(CodeBaseRowset::Bookmark(5));
  EXPECT_EQ(rows.GetValue("note").ToString(), "five");
  EXPECT_EQ(VirtualRowset::BookmarkRecordNumber(*rows.GetBookmark()), 5u);
  // The kEndOfTable bookmark places the rowset past its last row, which IsEOF reports.
  rows.SetBookmark(CodeBaseRowset::Bookmark(VirtualRowset::kEndOfTable));
  EXPECT_TRUE(rows.IsEOF());

  // Growing to row 20 keeps the values already stored, as row 5 still reads "five".
  EXPECT_TRUE(rows.SetValueIn(20, "note", Variable("twenty")));  // grows past the first allocation
  EXPECT_EQ(rows.GetRecordCount(), 21);
  EXPECT_EQ(rows.ValueIn(5, "note").ToString(), "five");

  // A bookmark this rowset never handed out is refused; the rowset stays put
  // and does not grow towards it.
  rows.SetBookmark(CodeBaseRowset::Bookmark(5));
  // With 21 rows, any bookmark above 21 is refused, including very large values, and the current
  // row stays at 5.
  for (std::uint32_t bogus : {22u, 0x10000u, 0xFFFFFFFEu}) {
    EXPECT_FALSE(rows.SetBookmark(CodeBaseRowset::Bookmark(bogus))) << bogus;
    EXPECT_EQ(rows.GetCurrentRow(), 5);
  }
  // Row 21 is the single slot just past the end. Its bookmark is accepted, and writing there
  // raises the count to 22.
  EXPECT_TRUE(rows.SetBookmark(CodeBaseRowset::Bookmark(21)));  // the next new row
  rows.SetValue("note", Variable("new"));
  EXPECT_EQ(rows.GetRecordCount(), 22);
}

TEST(MemoryRowset, WalksRowsAndAddsColumns) {
  MemoryRowset::Rowset rows;
  // AddNew makes the new row current, so the following SetValue fills it.
  rows.AddNew();
  rows.SetValue("a", Variable(1));
  rows.AddNew();
  rows.SetValue("a", Variable(2));
  // AddColumn returns 1 when it adds the column and 0 when the name already exists in any case.
  // The given value fills every existing row, as "1x" and "2x" show, and the second call does not
  // overwrite it.
  EXPECT_EQ(rows.AddColumn("b", Variable("x")), 1);
  EXPECT_EQ(rows.AddColumn("B", Variable("y")), 0);  // exists
  std::vector<std::string> seen;
  for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
    seen.push_back(rows.GetValue("a").ToString() + rows.GetValue("b").ToString());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1x", "2x"}));
  rows.MoveLast();
  // Column "a" is column number 1 in the row image.
  EXPECT_EQ(rows.GetRecord().GetAt(1).ToString(), "2");
  EXPECT_EQ(rows.GetRecord().Get("b").ToString(), "x");
}

TEST(MemoryRowset, ColumnTypesWiden) {
  using platform::VARTYPE;
  struct Case {
    VARTYPE current, incoming, result;
  };
  // An empty column takes the incoming type, with kShortString becoming VT_BSTR. VT_BSTR absorbs
  // anything, and a string entering a boolean or integer column gives VT_BSTR. Integer with
  // currency or decimal gives VT_R8. VT_NULL leaves the column as it is, and VT_DATE stays VT_DATE
  // even when a string arrives.
  const Case cases[] = {
      {platform::VT_EMPTY, platform::VT_I4, platform::VT_I4},
      {platform::VT_EMPTY, VariantVariable::kShortString, platform::VT_BSTR},
      {platform::VT_BSTR, platform::VT_R8, platform::VT_BSTR},
      {platform::VT_BOOL, platform::VT_LPSTR, platform::VT_BSTR},
      {platform::VT_BOOL, platform::VT_I4, platform::VT_BOOL},
      {platform::VT_I2, platform::VT_BSTR, platform::VT_BSTR},
      {platform::VT_INT, platform::VT_CY, platform::VT_R8},
      {platform::VT_I4, platform::VT_DECIMAL, platform::VT_R8},
      {platform::VT_I4, platform::VT_NULL, platform::VT_I4},
      {platform::VT_DATE, platform::VT_BSTR, platform::VT_DATE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MemoryRowset::WidenColumnType(c.current, c.incoming), c.result)
        << c.current << " + " << c.incoming;
  }
  MemoryRowset::Rowset rows;
  // An integer in row 1 and a double in row 2 widen column "n" to VT_R8, while an unknown column
  // reports VT_NULL.
  rows.SetValueIn(1, "n", Variable(1));
  rows.SetValueIn(2, "n", Variable(1.5));
  EXPECT_EQ(rows.GetFieldType("n"), platform::VT_R8);
  EXPECT_EQ(rows.GetFieldType("none"), platform::VT_NULL);
}

}  // namespace
