// Files are exchanged with the xBase readers and writers of Debian's Python:
// what the engine writes they read, and what they write the engine reads.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_python.h"
#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace {

using testing_support::kMissingModule;
using testing_support::kPython;
using testing_support::RunPython;

// Prepended to every script: when either module fails to import, the script exits early, and the
// tests treat a kMissingModule exit as a skip rather than a failure.
const char* kImport = R"(
import sys
try:
    import dbf, dbfread
except ImportError:
    sys.exit(77)
)";

class PythonInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp means no test body runs when the interpreter is absent.
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
  }
  testing_support::TempDir dir;
};

// Writes a table with every field kind plus an index tag, then has both Python libraries print
// each record. The exact output then pins down text encoding, number formatting, blank dates, memo
// lengths and deletion flags.
TEST_F(PythonInterop, EngineTablesAreReadByBothPythonReaders) {
  std::string path = dir.File("out.dbf");
  {
    CODE4 c4;
    DATA4* d4 = d4create(&c4, path.c_str(),
                         {{"name", 'C', 12, 0}, {"amt", 'N', 8, 2}, {"ok", 'L', 1, 0}, {"day", 'D', 8, 0},
                          {"notes", 'M', 10, 0}},
                         {{"NAME", "upper(name)", "", false, false}});
    ASSERT_NE(d4, nullptr) << c4.errorText;
    // The rows cover a non-ASCII name, a negative amount with a blank date and a 3000-byte memo,
    // and an empty memo.
    struct Row {
      const char* name;
      double amt;
      const char* ok;
      const char* day;
      std::string notes;
    } rows[] = {{"café €", 12.5, "T", "20240229", "first memo"},
                {"second", -3, "F", "", std::string(3000, 'm') + " end"},
                {"third", 0, "T", "19991231", ""}};
    for (const auto& r : rows) {
      ASSERT_EQ(d4append_start(d4, 0), 0);
      // The new record is blanked first so that any fields left unassigned hold blank values.
      d4blank(d4);
      f4assign(d4field(d4, "name"), r.name);
      f4assign_double(d4field(d4, "amt"), r.amt);
      f4assign(d4field(d4, "ok"), r.ok);
      f4assign(d4field(d4, "day"), r.day);
      f4memo_assign(d4field(d4, "notes"), r.notes);
      ASSERT_EQ(d4append(d4), 0) << c4.errorText;
    }
    // A changed memo that no longer fits its blocks moves; one that fits stays.
    ASSERT_EQ(d4go(d4, 1), r4success);
    ASSERT_EQ(f4memo_assign(d4field(d4, "notes"), std::string(200, 'x')), 0);
    ASSERT_EQ(d4go(d4, 2), r4success);
    ASSERT_EQ(f4memo_assign(d4field(d4, "notes"), "now short"), 0);
    ASSERT_EQ(d4go(d4, 3), r4success);
    // Record 3 is marked deleted: dbf lists it with True in its last column, while dbfread leaves
    // it out, so dbfread prints only two lines.
    d4delete(d4);
    // d4delete returns nothing checked here, so the shared error code is checked afterwards.
    ASSERT_EQ(c4.errorCode, 0) << c4.errorText;
  }
  std::string out;
  int rc = RunPython(dir, std::string(kImport) + R"(
t = dbf.Table(')" + path + R"(')
t.open()
for r in t:
    print('dbf|%s|%s|%s|%s|%d|%s|%s' % (r.name.strip(), r.amt, r.ok, r.day, len(r.notes), r.notes[:9], dbf.is_deleted(r)))
t.close()
for r in dbfread.DBF(')" + path + R"(', encoding='cp1252', load=True).records:
    print('dbfread|%s|%s|%s|%s|%d' % (r['NAME'], r['AMT'], r['OK'], r['DAY'], len(r['NOTES'] or '')))
)", out);
  if (rc == kMissingModule) GTEST_SKIP() << "python3-dbf or python3-dbfread is not installed";
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out,
            "dbf|café €|12.5|True|2024-02-29|200|xxxxxxxxx|False\n"
            "dbf|second|-3.0|False|None|9|now short|False\n"
            "dbf|third|0.0|True|1999-12-31|0||True\n"
            "dbfread|café €|12.5|True|2024-02-29|200\n"
            "dbfread|second|-3.0|False|None|9\n");
}

// Python writes a cp1252 table with a memo field and one deleted record. The engine reads it,
// writes to it, and Python reads the result.
TEST_F(PythonInterop, PythonTablesAreReadByTheEngine) {
  std::string path = dir.File("py.dbf");
  std::string out;
  int rc = RunPython(dir, std::string(kImport) + R"(
t = dbf.Table(')" + path + R"(', 'name C(10); notes M; amt N(8,2); ok L; d D', dbf_type='fp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('abc', 'hello memo', 1.5, True, dbf.Date(2023, 5, 17)))
t.append(('x€y', 'é' * 2000, -2, False, None))
t.append(('gone', '', 7, True, None))
dbf.delete(t[2])
t.close()
)", out);
  if (rc == kMissingModule) GTEST_SKIP() << "python3-dbf or python3-dbfread is not installed";
  ASSERT_EQ(rc, 0) << out;
  CODE4 c4;
  DATA4* d4 = d4open(&c4, path.c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  // The code page the Python writer declared must be detected when the table is opened.
  EXPECT_EQ(d4code_page(d4), 1252);
  EXPECT_EQ(d4reccount(d4), 3);
  ASSERT_EQ(d4top(d4), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "name")), "abc");
  EXPECT_EQ(f4memo_str(d4field(d4, "notes")), "hello memo");
  EXPECT_DOUBLE_EQ(f4double(d4field(d4, "amt")), 1.5);
  EXPECT_EQ(f4true(d4field(d4, "ok")), 1);
  EXPECT_EQ(f4str(d4field(d4, "d")), "20230517");
  ASSERT_EQ(d4skip(d4, 1), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "name")), "x€y");
  std::string accents;
  // Rebuilds the 2000 accented characters the script wrote, so the whole memo is compared.
  for (int i = 0; i < 2000; ++i) accents += "é";
  EXPECT_EQ(f4memo_str(d4field(d4, "notes")), accents);
  EXPECT_EQ(d4deleted(d4), 0);
  ASSERT_EQ(d4skip(d4, 1), r4success);
  // The third record was deleted by Python, so the engine must see its deleted flag.
  EXPECT_EQ(d4deleted(d4), 1);
  // The engine can go on writing the table, and Python reads the result.
  ASSERT_EQ(f4memo_assign(d4field(d4, "notes"), "added by the engine"), 0);
  ASSERT_EQ(d4append_start(d4, 0), 0);
  d4blank(d4);
  f4assign(d4field(d4, "name"), "engine");
  ASSERT_EQ(d4append(d4), 0) << c4.errorText;
  d4close(d4);
  out.clear();
  // Slicing from index 2 prints only the changed deleted record and the appended one.
  rc = RunPython(dir, std::string(kImport) + R"(
t = dbf.Table(')" + path + R"(')
t.open()
print([(r.name.strip(), r.notes) for r in t][2:])
)", out);
  ASSERT_EQ(rc, 0) << out;
  // The appended record never had its memo assigned and reads back as an empty string.
  EXPECT_EQ(out, "[('gone', 'added by the engine'), ('engine', '')]\n");
}

}  // namespace
