// Whole records through the clipboard formats, and export of the shown rows.
#include <fstream>
#include <sstream>

#include "grid/export.h"
#include "grid/record_clipboard.h"
#include "tests/grid/grid_fixture.h"

using grid_test::GridFixture;
using Strings = std::vector<std::string>;

using RecordClipboard = GridFixture;

// The writer keeps both formats and the reader returns the records text, so a paste reads what the
// last copy wrote. Positions 1 and 4 are records 2 and 5, which the line-number format lists one
// per line. All 8 table fields travel, but the pasted copy of A5 (record 8) gets an empty memo.
TEST_F(RecordClipboard, CopyAndPasteWholeRecords) {
  std::string records, lines;
  grid.SetClipboard(
      [&](const grid::CBrowse::ClipboardContent& content) {
        records = content.records;
        lines = content.lineNumbers;
      },
      [&] { return records; });
  grid.ClickRow(1, false, false);
  grid.ClickRow(4, false, true);
  EXPECT_EQ(grid.CopyRecords(), 2);
  EXPECT_EQ(lines, "2\n5\n");
  grid::RecordBlock block;
  std::string error;
  ASSERT_TRUE(grid::RecordsFromText(records, block, error)) << error;
  ASSERT_EQ(block.records.size(), 2u);
  EXPECT_EQ(block.fields.size(), 8u);
  EXPECT_EQ(block.records[1][7], "Details of A5\nsecond line") << "memo fields go whole";

  callback->calls.clear();
  EXPECT_EQ(grid.PasteRecords(), 2);
  EXPECT_EQ(d4reccount(table), 8);
  EXPECT_EQ(FieldOf(8, "subject"), "Inventory \"count\"");
  d4go(table, 8);
  EXPECT_EQ(f4memo_str(d4field(table, "desc")), "") << "hidden fields are the new row's own";
  EXPECT_EQ(callback->calls[0], "Start");
  EXPECT_EQ(callback->calls[1], "Append");

  // Cut: copy, then the delete protocol.
  grid.ClickRow(0, false, false);
  // Cutting the first row deletes it, leaving 7 of the 8 rows.
  EXPECT_EQ(grid.CutRecords(), 1);
  EXPECT_EQ(grid.GetRowCount(), 7);

  // The last bad text has one field but two values in its record.
  for (const char* bad : {"", "not json", "{\"fields\":[\"id\"],\"records\":[[\"a\",\"b\"]]}"}) {
    EXPECT_FALSE(grid::RecordsFromText(bad, block, error)) << bad;
    records = bad;
    EXPECT_EQ(grid.PasteRecords(), 0);
  }
}

// The rows are shown as A6 down to A1 with three columns. The progress callback runs once per row,
// 6 times in all, and returning true lets the export go on.
TEST_F(RecordClipboard, ExportCsvAndWorkbook) {
  grid.SetSortFields("id;-1;");
  grid.SetVisibleColumns("id;subject;percent;");
  std::string error;
  std::string csv = dir.File("out.csv");
  long calls = 0;
  ASSERT_EQ(grid::ExportCsv(grid, csv, [&](long, long total) { ++calls; return total == 6; }, error),
            grid::ExportResult::Done) << error;
  EXPECT_EQ(calls, 6);
  std::ifstream in(csv, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The 83 characters are the header of column titles plus the first two rows, each ending in
  // CRLF. A5's quotes are doubled inside a quoted field.
  EXPECT_EQ(text.str().substr(0, 83),
            "Number,Subject,Percent Complete\r\nA6,Fixed assets,100\r\nA5,\"Inventory \"\"count\"\"\",10\r\n");

  std::string xlsx = dir.File("out.xlsx");
  ASSERT_EQ(grid::ExportXlsx(grid, xlsx, "All Issues", nullptr, error), grid::ExportResult::Done) << error;
  std::ifstream book(xlsx, std::ios::binary);
  char magic[2] = {};
  book.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "PK");

  // Cancelled after two rows: no file, not even a partial one.
  std::string cancelled = dir.File("cancelled.xlsx");
  // The callback stops the export once 2 rows are done. Neither the target nor a ".part" file is
  // left, and a missing folder fails with an error text.
  EXPECT_EQ(grid::ExportXlsx(grid, cancelled, "x", [](long done, long) { return done < 2; }, error),
            grid::ExportResult::Cancelled);
  EXPECT_FALSE(std::ifstream(cancelled).good());
  EXPECT_FALSE(std::ifstream(cancelled + ".part").good());
  EXPECT_EQ(grid::ExportCsv(grid, dir.File("no/such/folder.csv"), nullptr, error), grid::ExportResult::Failed);
  EXPECT_FALSE(error.empty());
}
