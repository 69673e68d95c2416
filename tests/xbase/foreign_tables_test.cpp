// Tables that other programs write, in the variants met in real files: the
// engine reads them as other readers do, or refuses them naming what it does
// not support. Tables are built here by Python's xBase writer or byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/run_python.h"
#include "tests/support/temp_dir.h"
#include "xbase/codebase.h"
#include "xbase/table.h"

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

// A language byte with no known page, or a page this system cannot convert,
// refuses the table naming the byte or the page.
TEST_F(ForeignTable, UnknownLanguageBytesAreNamed) {
  {
    DATA4* d4 = d4create(&c4, dir.File("t.dbf").c_str(), {{"name", 'C', 10, 0}}, {});
    ASSERT_NE(d4, nullptr) << c4.errorText;
    d4close(d4);
  }
  const std::string bytes = ReadAll(dir.File("t.dbf"));
  const std::pair<unsigned char, const char*> cases[] = {{0xEE, "language byte 0xEE"}, {0x69, "620"}};
  for (const auto& [byte, named] : cases) {
    std::string changed = bytes;
    changed[29] = static_cast<char>(byte);
    WriteAll(dir.File("t.dbf"), changed);
    CODE4 fresh;
    fresh.errOff = 1;
    EXPECT_EQ(d4open(&fresh, dir.File("t.dbf").c_str()), nullptr);
    EXPECT_NE(fresh.errorText.find(named), std::string::npos) << fresh.errorText;
  }
}

}  // namespace
