// Tables that other programs write, in the variants met in real files: the
// engine reads them as other readers do, or refuses them naming what it does
// not support. Tables are built here by Python's xBase writer or byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/run_python.h"
#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"
#include "xbase/index/cdx_file.h"
#include "xbase/index/index_key.h"
#include "xbase/table/table.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ForeignTable : public ::testing::Test {
 protected:
  // Runs a Python script that builds tables in the test's folder (`folder` in
  // the script); skips the test when Python's xBase modules are missing.
  void Build(const std::string& script) {
    std::string out;
    const int rc = testing_support::RunPython(dir, R"(
import os, sys
try:
    import dbf
except ImportError:
    sys.exit(77)
folder = os.path.dirname(os.path.abspath(sys.argv[0]))
)" + script, out);
    if (rc == testing_support::kMissingModule) GTEST_SKIP() << "python3-dbf is not installed";
    ASSERT_EQ(rc, 0) << out;
  }
  testing_support::TempDir dir;
  CODE4 c4;
};

// Text in the code page the header's language byte names, one-byte and
// two-byte pages alike, in fields and memos.
TEST_F(ForeignTable, LanguageBytesNameTheCodePageOfTheText) {
  Build(R"(
for name, cp, text in [('zh', 'cp936', '中文测试'), ('ru', 'cp1251', 'Привет'), ('pl', 'cp852', 'Zażółć gęślą'),
                       ('el', 'cp737', 'Γειά σου'), ('jp', 'cp932', '日本語'), ('tr', 'cp857', 'Işık')]:
    t = dbf.Table(os.path.join(folder, name + '.dbf'), 'name C(20); notes M', dbf_type='fp', codepage=cp)
    t.open(dbf.READ_WRITE)
    t.append((text, 'memo ' + text))
    t.close()
)");
  if (IsSkipped()) return;
  const std::pair<const char*, const char*> cases[] = {
      {"zh", "中文测试"}, {"ru", "Привет"}, {"pl", "Zażółć gęślą"}, {"el", "Γειά σου"}, {"jp", "日本語"}, {"tr", "Işık"}};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    DATA4* d4 = d4open(&c4, dir.File(std::string(name) + ".dbf").c_str());
    ASSERT_NE(d4, nullptr) << c4.errorText;
    ASSERT_EQ(d4top(d4), r4success);
    EXPECT_EQ(f4trmstr(d4field(d4, "name")), text);
    EXPECT_EQ(f4memo_str(d4field(d4, "notes")), std::string("memo ") + text);
    // Written back in the same page.
    ASSERT_EQ(f4assign(d4field(d4, "name"), std::string(text) + "!"), 0) << c4.errorText;
    ASSERT_EQ(d4flush(d4), 0);
    EXPECT_EQ(f4trmstr(d4field(d4, "name")), std::string(text) + "!");
    d4close(d4);
  }
}

// UPPER() and LOWER() change the letters of the table's code page, in
// expressions and in tag keys; in a page of two-byte characters the second
// byte of a character is never taken for a letter.
TEST_F(ForeignTable, UpperAndLowerFollowTheCodePage) {
  Build(R"(
for name, cp, text in [('pl', 'cp1250', 'Łódź źdźbło'), ('ru', 'cp1251', 'Привет мир'), ('cs', 'cp852', 'Žluťoučký kůň'),
                       ('zh', 'cp936', '乤ab')]:
    t = dbf.Table(os.path.join(folder, name + '.dbf'), 'name C(24); notes M', dbf_type='fp', codepage=cp)
    t.open(dbf.READ_WRITE)
    t.append((text, ''))
    t.append(('other', ''))
    t.close()
)");
  if (IsSkipped()) return;
  const struct { const char* name; const char* upper; const char* lower; } cases[] = {
      {"pl", "ŁÓDŹ ŹDŹBŁO", "łódź źdźbło"},
      {"ru", "ПРИВЕТ МИР", "привет мир"},
      {"cs", "ŽLUŤOUČKÝ KŮŇ", "žluťoučký kůň"},
      {"zh", "乤AB", "乤ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".dbf");
    DATA4* d4 = d4open(&c4, path.c_str());
    ASSERT_NE(d4, nullptr) << c4.errorText;
    ASSERT_EQ(d4top(d4), r4success);
    for (const auto& [text, want] : {std::pair<const char*, const char*>{"TRIM(UPPER(name))", c.upper},
                                     std::pair<const char*, const char*>{"TRIM(LOWER(name))", c.lower}}) {
      EXPR4* e = expr4parse(d4, text);
      ASSERT_NE(e, nullptr) << c4.errorText;
      EXPECT_EQ(expr4str(e), want) << text;
      expr4free(e);
    }
    // A tag on UPPER(name) finds the record by its upper-case text.
    d4close(d4);
    xbase::Table::Open(path)->CreateIndex({{"UNAME", "UPPER(name)", "", false, false}});
    d4 = d4open(&c4, path.c_str());
    ASSERT_NE(d4, nullptr) << c4.errorText;
    d4tag_select(d4, d4tag(d4, "UNAME"));
    ASSERT_EQ(d4seek(d4, c.upper), r4success) << c4.errorText;
    EXPECT_EQ(d4recno(d4), 1);
    auto problems = xbase::Table::Open(path)->Check();
    EXPECT_TRUE(problems.empty()) << problems.front();
    d4close(d4);
  }
}

// A language byte with no known page is read byte for byte, for reading
// only, with a warning naming the byte; Mazovia (0x69), which iconv does not
// know, is read with the engine's own table.
TEST_F(ForeignTable, UnknownLanguageBytesAreNamed) {
  {
    DATA4* d4 = d4create(&c4, dir.File("t.dbf").c_str(), {{"name", 'C', 10, 0}}, {});
    ASSERT_NE(d4, nullptr) << c4.errorText;
    d4close(d4);
  }
  const std::string bytes = ReadAll(dir.File("t.dbf"));
  const std::tuple<unsigned char, int, const char*> cases[] = {{0xEE, 0, "language byte 0xEE"}, {0x69, 620, ""}};
  for (const auto& [byte, page, named] : cases) {
    std::string changed = bytes;
    changed[29] = static_cast<char>(byte);
    WriteAll(dir.File("t.dbf"), changed);
    CODE4 fresh;
    fresh.errOff = 1;
    DATA4* d4 = d4open(&fresh, dir.File("t.dbf").c_str());
    ASSERT_NE(d4, nullptr) << fresh.errorText;
    EXPECT_EQ(d4code_page(d4), page);
    const auto& warnings = xbase::Table::Open(dir.File("t.dbf"))->OpenWarnings();
    if (*named) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings.front().find(named), std::string::npos) << warnings.front();
    } else {
      EXPECT_TRUE(warnings.empty());
    }
    d4close(d4);
  }
}

// A Visual FoxPro table built byte by byte: varchar and varbinary fields
// whose _NullFlags bit says the last byte holds the length, NULL values, a
// blob without data, an all-zero date-time and a date field holding text.
struct VfpField {
  const char* name;
  char type;
  int length;
  std::uint8_t flags;
};

std::string VfpTable(const std::vector<VfpField>& fields, const std::vector<std::string>& records) {
  int recordLength = 1;
  for (const auto& f : fields) recordLength += f.length;
  const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1 + 263;
  std::string out(32, '\0');
  out[0] = 0x30;
  out[1] = 124;
  out[2] = 1;
  out[3] = 1;
  out[4] = static_cast<char>(records.size());
  out[8] = static_cast<char>(headerLength & 0xFF);
  out[9] = static_cast<char>(headerLength >> 8);
  out[10] = static_cast<char>(recordLength & 0xFF);
  out[11] = static_cast<char>(recordLength >> 8);
  out[28] = 0x02;  // has a memo file
  out[29] = 0x03;
  int offset = 1;
  for (const auto& f : fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name, std::strlen(f.name));
    d[11] = f.type;
    d[12] = static_cast<char>(offset);
    d[16] = static_cast<char>(f.length & 0xFF);
    d[17] = static_cast<char>(f.length >> 8);  // character fields wider than 255
    d[18] = static_cast<char>(f.flags);
    out += d;
    offset += f.length;
  }
  out += '\x0D';
  out.append(263, '\0');
  for (const auto& r : records) {
    EXPECT_EQ(r.size(), static_cast<std::size_t>(recordLength));
    out += r;
  }
  return out;
}

TEST_F(ForeignTable, VisualFoxProVarcharsNullsBlobsAndEmptyDates) {
  // _NullFlags bits: V varlength 0, V null 1, Q varlength 2, W null 3, D null 4.
  const std::vector<VfpField> fields = {{"NAME", 'C', 6, 0}, {"V", 'V', 10, 2}, {"Q", 'Q', 6, 4}, {"W", 'W', 4, 2},
                                        {"D", 'D', 8, 2},   {"T", 'T', 8, 0},  {"_NullFlags", '0', 1, 5}};
  const std::string zeros8(8, '\0');
  const std::vector<std::string> records = {
      std::string(" first ") + "London   \x06" + std::string("xy\0\0\0\x02", 6) + std::string(4, '\0') + "20240102" +
          zeros8 + "\x05",
      std::string(" nulls ") + std::string(10, ' ') + "123456" + std::string(4, '\0') + std::string(8, ' ') + zeros8 +
          "\x1A",
      std::string(" baddt ") + "ABCDEFGHIJ" + std::string("\0\0\0\0\0\0", 6) + std::string(4, '\0') + "garbage!" +
          zeros8 + "\x04",
  };
  WriteAll(dir.File("v.dbf"), VfpTable(fields, records));
  std::string memo(512, '\0');
  memo[3] = 8;
  memo[7] = 64;
  WriteAll(dir.File("v.fpt"), memo);

  DATA4* d4 = d4open(&c4, dir.File("v.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  struct Row {
    std::string v, q, w, d, t;
    bool vNull, wNull, dNull;
  } rows[] = {{"London", "xy", "", "20240102", "", false, false, false},
              {"", "123456", "", "", "", true, true, true},
              {"ABCDEFGHIJ", "", "", "", "", false, false, false}};
  EXPR4* isNull = expr4parse(d4, "ISNULL(v) .and. ISNULL(d) .and. EMPTY(d) .and. EMPTY(t)");
  ASSERT_NE(isNull, nullptr) << c4.errorText;
  for (long r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    const Row& want = rows[r - 1];
    ASSERT_EQ(d4go(d4, r), r4success);
    EXPECT_EQ(f4str(d4field(d4, "v")), want.v);
    EXPECT_EQ(f4str(d4field(d4, "q")), want.q);
    EXPECT_EQ(f4memo_str(d4field(d4, "w")), want.w);
    EXPECT_EQ(f4trmstr(d4field(d4, "d")), want.d);
    EXPECT_EQ(f4trmstr(d4field(d4, "t")), want.t);
    EXPECT_EQ(f4null(d4field(d4, "v")) != 0, want.vNull);
    EXPECT_EQ(f4null(d4field(d4, "w")) != 0, want.wNull);
    EXPECT_EQ(f4null(d4field(d4, "d")) != 0, want.dNull);
    EXPECT_EQ(expr4true(isNull) != 0, r == 2);
  }
  expr4free(isNull);
  // A value given to a NULL field takes the mark off.
  ASSERT_EQ(d4go(d4, 2), r4success);
  ASSERT_EQ(f4assign(d4field(d4, "d"), "20250505"), 0) << c4.errorText;
  EXPECT_EQ(f4null(d4field(d4, "d")), 0);
  EXPECT_EQ(f4null(d4field(d4, "v")), 1);
  EXPECT_EQ(f4str(d4field(d4, "d")), "20250505");
  d4close(d4);

  // The date that is no date is the one problem the check names.
  auto problems = xbase::Table::Open(dir.File("v.dbf"))->Check();
  ASSERT_EQ(problems.size(), 1u) << problems.front();
  EXPECT_NE(problems[0].find("record 3 field D"), std::string::npos) << problems[0];
}

// Assigning varchar and varbinary fields: a value shorter than the field
// keeps its length in the last byte and sets the field's varlength bit; one
// of the whole width clears it. A nullable field can be made NULL, another
// cannot. Python's reader reads the bytes and flags back.
TEST_F(ForeignTable, VarcharAndVarbinaryFieldsAreAssigned) {
  // _NullFlags bits: V varlength 0, V null 1, Q varlength 2.
  const std::vector<VfpField> fields = {{"NAME", 'C', 6, 0}, {"V", 'V', 10, 2}, {"Q", 'Q', 6, 0},
                                        {"_NullFlags", '0', 1, 5}};
  WriteAll(dir.File("a.dbf"),
           VfpTable(fields, {std::string(" first ") + "London   \x06" + std::string("xy\0\0\0\x02", 6) + "\x05"}));
  DATA4* d4 = d4open(&c4, dir.File("a.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  FIELD4* v = d4field(d4, "v");
  FIELD4* q = d4field(d4, "q");
  ASSERT_EQ(d4go(d4, 1), r4success);
  ASSERT_EQ(f4assign(v, "Paris"), 0) << c4.errorText;
  ASSERT_EQ(f4assign(q, "abcdef"), 0) << c4.errorText;
  ASSERT_EQ(d4append_start(d4, 0), 0);
  d4blank(d4);
  f4assign(d4field(d4, "name"), "second");
  f4assign(v, "ABCDEFGHIJ");
  f4assign(q, "z");
  ASSERT_EQ(d4append(d4), 0) << c4.errorText;
  ASSERT_EQ(d4append_start(d4, 0), 0);
  d4blank(d4);
  f4assign(d4field(d4, "name"), "third");
  ASSERT_EQ(f4assign_null(v), 0) << c4.errorText;
  ASSERT_EQ(d4append(d4), 0) << c4.errorText;
  c4.errOff = 1;
  EXPECT_NE(f4assign_null(q), 0);
  EXPECT_EQ(c4.errorCode, xbase::kErrType);
  EXPECT_NE(f4assign(v, "eleven char"), 0);
  EXPECT_EQ(c4.errorCode, xbase::kErrType);
  d4close(d4);

  d4 = d4open(&c4, dir.File("a.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  v = d4field(d4, "v");
  q = d4field(d4, "q");
  const struct { const char* v; const char* q; bool vNull; } want[] = {
      {"Paris", "abcdef", false}, {"ABCDEFGHIJ", "z", false}, {"", "", true}};
  for (long r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(d4go(d4, r), r4success);
    EXPECT_EQ(f4str(v), want[r - 1].v);
    EXPECT_EQ(f4str(q), want[r - 1].q);
    EXPECT_EQ(f4null(v) != 0, want[r - 1].vNull);
  }
  d4close(d4);
  auto problems = xbase::Table::Open(dir.File("a.dbf"))->Check();
  EXPECT_TRUE(problems.empty()) << problems.front();

  std::string out;
  const int rc = testing_support::RunPython(dir, R"(
import sys
try:
    import dbfread
except ImportError:
    sys.exit(77)
class Raw(dbfread.FieldParser):
    def parseV(self, field, data): return data
    def parseQ(self, field, data): return data
for r in dbfread.DBF(')" + dir.File("a.dbf") + R"(', parserclass=Raw):
    print(r['NAME'], r['V'], r['Q'], r['_NullFlags'][0] & 7)
)", out);
  if (rc == testing_support::kMissingModule) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out,
            "first b'Paris    \\x05' b'abcdef' 1\n"
            "second b'ABCDEFGHIJ' b'z\\x00\\x00\\x00\\x00\\x01' 4\n"
            "third b'          ' b'\\x00\\x00\\x00\\x00\\x00\\x00' 6\n");
}

// Character fields wider than 255 keep the width's high byte in the
// decimals byte; the fields after them stay in place.
TEST_F(ForeignTable, CharacterFieldsWiderThan255) {
  WriteAll(dir.File("w.dbf"), VfpTable({{"BIG", 'C', 300, 0}, {"AFTER", 'C', 5, 0}},
                                       {" " + std::string(299, 'x') + "y" + "tail "}));
  DATA4* d4 = d4open(&c4, dir.File("w.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  ASSERT_EQ(d4top(d4), r4success);
  EXPECT_EQ(f4len(d4field(d4, "big")), 300);
  EXPECT_EQ(f4trmstr(d4field(d4, "big")), std::string(299, 'x') + "y");
  EXPECT_EQ(f4trmstr(d4field(d4, "after")), "tail");
  d4close(d4);
}

// Headers other readers accept: a field list that ends in 0x00 or 0x0A,
// field names with hyphens or letters of the code page, a field of width 0.
TEST_F(ForeignTable, HeaderVariantsOtherReadersAccept) {
  const std::vector<VfpField> fields = {{"PART-NO", 'C', 4, 0}, {"NOTHING", 'C', 0, 0}, {"R\xC9SUM\xC9", 'C', 3, 0}};
  const std::string table = VfpTable(fields, {" A-1 \xE9t\xE9"});
  const std::size_t terminator = 32 + 32 * fields.size();
  for (char end : {'\x0D', '\x00', '\x0A'}) {
    SCOPED_TRACE(static_cast<int>(end));
    std::string bytes = table;
    bytes[terminator] = end;
    WriteAll(dir.File("h.dbf"), bytes);
    DATA4* d4 = d4open(&c4, dir.File("h.dbf").c_str());
    ASSERT_NE(d4, nullptr) << c4.errorText;
    ASSERT_EQ(d4top(d4), r4success);
    EXPECT_EQ(f4trmstr(d4field(d4, "part-no")), "A-1");
    EXPECT_EQ(f4str(d4field(d4, "nothing")), "");
    EXPECT_EQ(f4str(d4field_j(d4, 3)), "\xC3\xA9t\xC3\xA9");
    d4close(d4);
  }
}

// dBase II tables are refused by name.
TEST_F(ForeignTable, DbaseIIIsNamed) {
  std::string dbase2(521, '\0');
  dbase2[0] = 0x02;
  dbase2[1] = 1;  // record count, then date and record length, then fields at byte 8
  std::memcpy(dbase2.data() + 8, "NAME", 4);
  WriteAll(dir.File("d2.dbf"), dbase2);
  c4.errOff = 1;
  EXPECT_EQ(d4open(&c4, dir.File("d2.dbf").c_str()), nullptr);
  EXPECT_NE(c4.errorText.find("dBase II"), std::string::npos) << c4.errorText;
}

// A dBase III or IV table (NAME C 8, NOTES M 10) with the given version byte.
std::string DbaseTable(std::uint8_t version, const std::vector<std::string>& records) {
  std::string out(32, '\0');
  out[0] = static_cast<char>(version);
  out[1] = 124;
  out[2] = 1;
  out[3] = 1;
  out[4] = static_cast<char>(records.size());
  out[8] = 32 + 2 * 32 + 1;
  out[10] = 1 + 8 + 10;
  for (const auto& [name, type, length, offset] : {std::tuple<const char*, char, int, int>{"NAME", 'C', 8, 1},
                                                   std::tuple<const char*, char, int, int>{"NOTES", 'M', 10, 9}}) {
    std::string d(32, '\0');
    std::memcpy(d.data(), name, std::strlen(name));
    d[11] = type;
    d[12] = static_cast<char>(offset);
    d[16] = static_cast<char>(length);
    out += d;
  }
  out += '\x0D';
  for (const auto& r : records) out += r;
  return out + '\x1A';
}

// dBase memo files (.dbt) are read: dBase III memos end at 0x1A and may run
// over several 512-byte blocks; dBase IV memos carry their length (here in
// blocks of 512 and of 1024 bytes). Python's reader reads the same texts. They are not
// written: a new memo text and pack are refused naming the file, and the
// other fields can still be changed.
TEST_F(ForeignTable, DbaseMemoFilesAreRead) {
  const std::string longText = std::string(600, 'x') + " end";
  const std::vector<std::string> records = {" one     " + std::string(9, ' ') + "1", " two     " + std::string(10, ' '),
                                            " three   0000000002"};
  // The head FF FF 08 00 and the length with the head; the text is followed
  // by 0x1F 0x1F, as dBase IV writes it.
  const std::vector<std::string> dbase4Blocks = {
      std::string("\xFF\xFF\x08\x00\x12\x00\x00\x00", 8) + "first memo\x1F\x1F",
      std::string("\xFF\xFF\x08\x00\x64\x02\x00\x00", 8) + longText + "\x1F\x1F"};
  struct Case {
    const char* name;
    std::uint8_t version;
    std::uint32_t blockSize;
    std::vector<std::string> blocks;  // from block 1 on, each padded to the block size
  } cases[] = {
      {"d3", 0x83, 512, {"first memo\x1A\x1A", longText + "\x1A\x1A", ""}},
      {"d4", 0x8B, 512, dbase4Blocks},
      {"d4big", 0x8B, 1024, dbase4Blocks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string table = dir.File(std::string(c.name) + ".dbf");
    WriteAll(table, DbaseTable(c.version, std::vector<std::string>(records)));
    std::string memo(c.blockSize, '\0');
    memo[0] = static_cast<char>(1 + c.blocks.size());  // next free block
    memo[20] = static_cast<char>(c.blockSize & 0xFF);
    memo[21] = static_cast<char>(c.blockSize >> 8);
    for (std::string block : c.blocks) {
      block.resize((block.size() + c.blockSize - 1) / c.blockSize * c.blockSize, '\0');
      memo += block;
    }
    WriteAll(dir.File(std::string(c.name) + ".dbt"), memo);

    CODE4 code;
    code.errOff = 1;
    DATA4* d4 = d4open(&code, table.c_str());
    ASSERT_NE(d4, nullptr) << code.errorText;
    const std::string want[] = {"first memo", "", longText};
    for (long r = 1; r <= 3; ++r) {
      ASSERT_EQ(d4go(d4, r), r4success);
      EXPECT_EQ(f4memo_str(d4field(d4, "notes")), want[r - 1]) << r;
    }
    EXPECT_TRUE(xbase::Table::Open(table)->Check().empty());

    ASSERT_EQ(d4go(d4, 2), r4success);
    EXPECT_NE(f4memo_assign(d4field(d4, "notes"), "new"), 0);
    EXPECT_NE(code.errorText.find("reads but does not write"), std::string::npos) << code.errorText;
    d4delete(d4);
    EXPECT_NE(d4pack(d4), 0);
    EXPECT_NE(code.errorText.find(".dbt"), std::string::npos) << code.errorText;
    d4recall(d4);
    ASSERT_EQ(f4assign(d4field(d4, "name"), "changed"), 0) << code.errorText;
    d4close(d4);
    auto problems = xbase::Table::Open(table)->Check();
    EXPECT_TRUE(problems.empty()) << problems.front();

    if (c.blockSize != 512) continue;  // Python's reader takes every block to be 512 bytes
    std::string out;
    const int rc = testing_support::RunPython(dir, R"(
import sys
try:
    import dbfread
except ImportError:
    sys.exit(77)
for r in dbfread.DBF(')" + table + R"('):
    print(r['NAME'], len(r['NOTES'] or ''), (r['NOTES'] or '')[-3:])
)", out);
    if (rc == testing_support::kMissingModule) GTEST_SKIP() << "python3-dbfread is not installed";
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "one 10 emo\nchanged 0 \nthree 604 end\n");
  }
}

// Tags on integer and logical fields: integer keys are 4 bytes (big-endian,
// sign bit flipped), logical keys one byte. They are walked, sought,
// checked, rebuilt by reindex and pack, and read back.
TEST_F(ForeignTable, TagsOnIntegerAndLogicalFields) {
  const int numbers[] = {5, -7, 300, 0, -70000};
  std::vector<std::string> records;
  for (int i = 0; i < 5; ++i) {
    std::string r(" ");
    std::int32_t n = numbers[i];
    r.append(reinterpret_cast<const char*>(&n), 4);
    r += (i % 2) ? 'T' : 'F';
    records.push_back(r);
  }
  records[3][0] = '*';  // deleted: pack drops it
  WriteAll(dir.File("i.dbf"), VfpTable({{"N", 'I', 4, 0}, {"OK", 'L', 1, 0}}, records));
  xbase::TagInfo num{"NUM", "N", "", false, false, xbase::KeyType::Numeric, 4};
  xbase::TagInfo ok{"OK", "OK", "", false, true, xbase::KeyType::Logical, 1};  // unique
  std::vector<xbase::IndexEntry> numEntries, okEntries;
  for (std::uint32_t r = 1; r <= 5; ++r) {
    numEntries.push_back({xbase::EncodeKey(xbase::Value::Num(numbers[r - 1]), xbase::KeyType::Numeric, 4), r});
    okEntries.push_back({(r % 2) ? "F" : "T", r});
  }
  xbase::CdxFile::Create(dir.File("i.cdx"), {num, ok}, {numEntries, okEntries}).reset();

  auto walk = [&](DATA4* d4, const char* tag) {
    std::vector<long> out;
    d4tag_select(d4, d4tag(d4, tag));
    for (int rc = d4top(d4); rc == r4success && !d4eof(d4); rc = d4skip(d4, 1)) out.push_back(d4recno(d4));
    return out;
  };
  DATA4* d4 = d4open(&c4, dir.File("i.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  EXPECT_EQ(walk(d4, "NUM"), (std::vector<long>{5, 2, 4, 1, 3}));  // -70000 -7 0 5 300
  EXPECT_EQ(walk(d4, "OK"), (std::vector<long>{1, 2}));           // unique: first F, first T
  d4tag_select(d4, d4tag(d4, "NUM"));
  ASSERT_EQ(d4seek_double(d4, -7), r4success);
  EXPECT_EQ(d4recno(d4), 2);
  EXPECT_TRUE(xbase::Table::Open(dir.File("i.dbf"))->Check().empty());

  ASSERT_EQ(d4reindex(d4), 0) << c4.errorText;
  EXPECT_EQ(walk(d4, "NUM"), (std::vector<long>{5, 2, 4, 1, 3}));
  ASSERT_EQ(d4pack(d4), 0) << c4.errorText;
  EXPECT_EQ(walk(d4, "NUM"), (std::vector<long>{4, 2, 1, 3}));  // record 4 gone, 5 renumbered 4
  EXPECT_EQ(walk(d4, "OK"), (std::vector<long>{1, 2}));
  auto problems = xbase::Table::Open(dir.File("i.dbf"))->Check();
  EXPECT_TRUE(problems.empty()) << problems.front();
  d4close(d4);
}

// Tags over nullable fields: every key starts with a marker byte, 0x00 for
// NULL (NULLs come first) and 0x80 for a value. The keys are walked, sought,
// kept by changes, rebuilt by reindex and pack, and checked; Python's reader
// reads what pack leaves.
TEST_F(ForeignTable, TagsOnNullableFieldsCarryTheNullMarker) {
  // _NullFlags bits: NAME 0, AMT 1.
  const std::vector<VfpField> fields = {{"NAME", 'C', 8, 2}, {"AMT", 'I', 4, 2}, {"_NullFlags", '0', 1, 5}};
  auto record = [](char flag, const char* name, std::int32_t amt, char nulls) {
    std::string r(1, flag);
    r += std::string(name) + std::string(8 - std::strlen(name), ' ');
    r.append(reinterpret_cast<const char*>(&amt), 4);
    return r + nulls;
  };
  WriteAll(dir.File("n.dbf"), VfpTable(fields, {record(' ', "London", 5, 0), record(' ', "", 0, 3),
                                                record(' ', "Berlin", -7, 0), record('*', "Aachen", 9, 0)}));
  const std::string value("\x80", 1), null("\0", 1);
  auto amt = [&](int n) { return value + xbase::EncodeKey(xbase::Value::Num(n), xbase::KeyType::Numeric, 4); };
  xbase::TagInfo name{"NAME", "name", "", false, false, xbase::KeyType::Character, 9, true};
  xbase::TagInfo amount{"AMT", "AMT", "", false, false, xbase::KeyType::Numeric, 5, true};
  xbase::CdxFile::Create(dir.File("n.cdx"), {name, amount},
                         {{{value + "London  ", 1}, {null + "        ", 2}, {value + "Berlin  ", 3}, {value + "Aachen  ", 4}},
                          {{amt(5), 1}, {null + xbase::EncodeKey(xbase::Value::Num(0), xbase::KeyType::Numeric, 4), 2},
                           {amt(-7), 3}, {amt(9), 4}}})
      .reset();

  auto walk = [&](DATA4* d4, const char* tag) {
    std::vector<long> out;
    d4tag_select(d4, d4tag(d4, tag));
    for (int rc = d4top(d4); rc == r4success && !d4eof(d4); rc = d4skip(d4, 1)) out.push_back(d4recno(d4));
    return out;
  };
  auto check = [&] {
    auto problems = xbase::Table::Open(dir.File("n.dbf"))->Check();
    EXPECT_TRUE(problems.empty()) << problems.front();
  };
  DATA4* d4 = d4open(&c4, dir.File("n.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  check();
  EXPECT_EQ(walk(d4, "NAME"), (std::vector<long>{2, 4, 3, 1}));  // NULL, Aachen, Berlin, London
  EXPECT_EQ(walk(d4, "AMT"), (std::vector<long>{2, 3, 1, 4}));   // NULL, -7, 5, 9
  d4tag_select(d4, d4tag(d4, "NAME"));
  ASSERT_EQ(d4seek(d4, "Berlin"), r4success);
  EXPECT_EQ(d4recno(d4), 3);
  d4tag_select(d4, d4tag(d4, "AMT"));
  ASSERT_EQ(d4seek_double(d4, 5), r4success);
  EXPECT_EQ(d4recno(d4), 1);

  ASSERT_EQ(d4go(d4, 2), r4success);
  ASSERT_EQ(f4assign(d4field(d4, "name"), "Zürich"), 0) << c4.errorText;
  EXPECT_EQ(walk(d4, "NAME"), (std::vector<long>{4, 3, 1, 2}));
  check();
  ASSERT_EQ(d4reindex(d4), 0) << c4.errorText;
  EXPECT_EQ(walk(d4, "NAME"), (std::vector<long>{4, 3, 1, 2}));
  EXPECT_EQ(walk(d4, "AMT"), (std::vector<long>{2, 3, 1, 4}));
  check();
  ASSERT_EQ(d4pack(d4), 0) << c4.errorText;
  EXPECT_EQ(walk(d4, "NAME"), (std::vector<long>{3, 1, 2}));
  EXPECT_EQ(walk(d4, "AMT"), (std::vector<long>{2, 3, 1}));
  check();
  d4close(d4);
  {
    // The rebuilt index keeps the marker: the NULL amount first, values after.
    auto cdx = xbase::CdxFile::Open(dir.File("n.cdx"));
    xbase::CdxTag& tag = cdx->Tag(0);
    ASSERT_EQ(tag.Info().name, "AMT");
    ASSERT_EQ(tag.Info().keyLength, 5);
    EXPECT_EQ(tag.First()->key.substr(0, 1), null);
    EXPECT_EQ(tag.Last()->key.substr(0, 1), value);
  }

  std::string out;
  const int rc = testing_support::RunPython(dir, R"(
import sys
try:
    import dbfread
except ImportError:
    sys.exit(77)
for r in dbfread.DBF(')" + dir.File("n.dbf") + R"(', encoding='cp1252'):
    print(r['NAME'])
)", out);
  if (rc == testing_support::kMissingModule) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "London\nZürich\nBerlin\n");
}

// A tag whose expression the engine cannot compile (a long field name of a
// database container) is left out with its reason: the table opens, reads
// and walks its other tags, and refuses changes that would leave the tag
// behind.
TEST_F(ForeignTable, TagThatCannotBeCompiledIsMarkedUnusable) {
  WriteAll(dir.File("u.dbf"), VfpTable({{"ID", 'C', 4, 0}}, {" b   ", " a   "}));
  xbase::TagInfo id{"ID", "ID", "", false, false, xbase::KeyType::Character, 4};
  xbase::TagInfo lng{"LONG", "customer_name_long", "", false, false, xbase::KeyType::Character, 4};
  xbase::CdxFile::Create(dir.File("u.cdx"), {id, lng}, {{{"b   ", 1}, {"a   ", 2}}, {}}).reset();

  DATA4* d4 = d4open(&c4, dir.File("u.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  auto table = xbase::Table::Open(dir.File("u.dbf"));
  ASSERT_EQ(table->UnusableTags().size(), 1u);
  EXPECT_EQ(table->UnusableTags()[0].name, "LONG");
  EXPECT_NE(table->UnusableTags()[0].reason.find("customer_name_long"), std::string::npos) << table->UnusableTags()[0].reason;
  EXPECT_EQ(d4tag(d4, "LONG"), nullptr);
  d4tag_select(d4, d4tag(d4, "ID"));
  ASSERT_EQ(d4top(d4), r4success);
  EXPECT_EQ(d4recno(d4), 2);
  EXPECT_TRUE(table->Check().empty());

  c4.errOff = 1;
  EXPECT_LT(f4assign(d4field(d4, "id"), "c"), 0);
  EXPECT_NE(c4.errorText.find("tag LONG"), std::string::npos) << c4.errorText;
  error4set(&c4, 0);
  EXPECT_NE(d4reindex(d4), 0);
  d4close(d4);
  EXPECT_EQ(xbase::CdxFile::Open(dir.File("u.cdx"))->TagCount(), 2u);  // nothing dropped
}

}  // namespace
