// Tables that other readers read, in the variants met in real files: each
// fixture of tests/fixtures/xbase/foreign (built by make_fixtures.py there,
// with what python3-dbfread reads from it kept beside it) is read through
// `papyrel-dbf dump` as dbfread reads it. Those this engine reads but does
// not write open for reading only: `info` shows the warnings, `check`
// reports them, and every change is refused with the files left as they were.
#include <gtest/gtest.h>
#include <json/json.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace {

namespace fs = std::filesystem;

const std::string kFolder = std::string(PAPYREL_FIXTURES) + "/xbase/foreign";

struct ToolRun {
  int status = -1;
  std::string out, err;
};

ToolRun Tool(const std::string& args) {
  const std::string tool = std::string(PAPYREL_BINARY_DIR) + "/xbase/cli/papyrel-dbf";
  testing_support::TempDir scratch;
  const std::string errFile = scratch.File("err");
  ToolRun run;
  FILE* pipe = popen((tool + " " + args + " 2>" + errFile).c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  run.err.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  std::istringstream in(text);
  Json::CharReaderBuilder builder;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &v, &errors)) << errors << "\n" << text;
  return v;
}

// dbfread's answer against the engine's. Values dbfread refuses ({"invalid":
// text}) are read as NULL here; numbers compare as numbers; a memo field
// without a memo (`emptyMemo`) is NULL to dbfread and empty here.
void ExpectSameValue(const Json::Value& want, const Json::Value& got, bool emptyMemo, const std::string& where) {
  if (want.isObject() && want.isMember("invalid")) {
    EXPECT_TRUE(got.isNull()) << where << ": \"" << want["invalid"].asString() << "\" reads as " << got;
  } else if (want.isNumeric()) {
    ASSERT_TRUE(got.isNumeric()) << where << ": " << got;
    EXPECT_NEAR(want.asDouble(), got.asDouble(), 1e-9) << where;
  } else if (want.isNull() && emptyMemo) {
    EXPECT_EQ(got, Json::Value("")) << where;
  } else {
    EXPECT_EQ(want, got) << where;
  }
}

struct Case {
  const char* table;
  std::vector<const char*> copies;  // the table's files, copied to a folder of the test's own
  std::vector<const char*> warnings;  // empty: read and written as usual
  const char* memoField = "";  // a memo field: no memo is None to dbfread, "" here
};

const Case kCases[] = {
    {"varchar", {"varchar.dbf"}, {}},
    {"dbase4", {"dbase4.dbf", "dbase4.dbt"}, {}, "NOTES"},
    {"invalid", {"invalid.dbf"}, {}},
    {"mazovia", {"mazovia.dbf"}, {}},
    {"reclen_long", {"reclen_long.dbf"}, {"record length of 11 bytes but the fields need 10"}},
    {"reclen_short", {"reclen_short.dbf"}, {"record length of 9 bytes but the fields need 10"}},
    {"nulnum", {"nulnum.dbf"}, {"field NOTHING has width 0", "field QTY holds numbers padded with NUL bytes"}},
    {"nomemo", {"nomemo.dbf"}, {"the memo file", "nomemo.fpt is missing; memo fields read as NULL"}},
    {"unknown_lang", {"unknown_lang.dbf"}, {"language byte 0xF0 names no known code page"}},
};

class ReadableTables : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(PAPYREL_BINARY_DIR) + "/xbase/cli/papyrel-dbf")) GTEST_SKIP() << "papyrel-dbf is not built";
    for (const char* f : GetParam().copies) fs::copy_file(kFolder + "/" + f, dir.File(f));
    path = dir.File(std::string(GetParam().table) + ".dbf");
  }
  testing_support::TempDir dir;
  std::string path;
};

TEST_P(ReadableTables, ReadAsDbfreadReadsThem) {
  const Case& c = GetParam();
  const Json::Value want = ParseJson(ReadAll(kFolder + "/" + c.table + ".json"));
  const ToolRun dump = Tool("dump --format json " + path);
  ASSERT_EQ(dump.status, 0) << dump.err;
  const Json::Value got = ParseJson(dump.out);
  ASSERT_EQ(got.size(), want.size());
  for (Json::ArrayIndex r = 0; r < want.size(); ++r) {
    for (const auto& name : want[r].getMemberNames()) {
      const std::string where = std::string(c.table) + " record " + std::to_string(r + 1) + " " + name;
      ASSERT_TRUE(got[r].isMember(name)) << where;
      ExpectSameValue(want[r][name], got[r][name], name == c.memoField, where);
    }
  }
  // The warnings on standard error, and nothing else there.
  if (c.warnings.empty()) EXPECT_EQ(dump.err, "");
  std::istringstream lines(dump.err);
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("papyrel-dbf: warning: ", 0), 0u) << line;
  for (const char* w : c.warnings) EXPECT_NE(dump.err.find(w), std::string::npos) << dump.err;
}

TEST_P(ReadableTables, LenientTablesShowTheirWarningsAndRefuseEveryChange) {
  const Case& c = GetParam();
  const ToolRun info = Tool("info " + path);
  ASSERT_EQ(info.status, 0) << info.err;
  if (c.warnings.empty()) {
    EXPECT_EQ(info.out.find("read only"), std::string::npos) << info.out;
    return;
  }
  EXPECT_NE(info.out.find("read only: yes\nwarnings:\n"), std::string::npos) << info.out;
  for (const char* w : c.warnings) EXPECT_NE(info.out.find(w), std::string::npos) << info.out;

  const ToolRun check = Tool("check " + path);
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find(c.warnings.front()), std::string::npos) << check.err;

  std::vector<std::string> before;
  for (const char* f : c.copies) before.push_back(ReadAll(dir.File(f)));
  CODE4 c4;
  c4.errOff = 1;
  DATA4* d4 = d4open(&c4, path.c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  ASSERT_EQ(d4top(d4), r4success);
  EXPECT_NE(f4assign(d4field_j(d4, 1), "x"), 0);
  EXPECT_NE(c4.errorText.find("is open for reading only: "), std::string::npos) << c4.errorText;
  c4.errorCode = 0;
  d4append_start(d4, 0);
  d4blank(d4);
  EXPECT_NE(d4append(d4), 0);
  c4.errorCode = 0;
  EXPECT_NE(d4pack(d4), 0);
  c4.errorCode = 0;
  EXPECT_NE(d4zap(d4), 0);
  c4.errorCode = 0;
  d4close(d4);
  for (std::size_t i = 0; i < c.copies.size(); ++i) EXPECT_EQ(ReadAll(dir.File(c.copies[i])), before[i]) << c.copies[i];
  // Repair leaves them as they are, but for a missing memo file, which it
  // creates empty (and blanks the pointers into it).
  if (c.table == std::string("nomemo")) return;
  const ToolRun repair = Tool("repair " + path);
  EXPECT_NE(repair.status, 0);
  EXPECT_NE(repair.err.find("nothing was changed"), std::string::npos) << repair.err;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().extension(), ".dbf") << entry.path();  // no copies made either
  }
  for (std::size_t i = 0; i < c.copies.size(); ++i) EXPECT_EQ(ReadAll(dir.File(c.copies[i])), before[i]) << c.copies[i];
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReadableTables, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.table); });

// Values that are no date or no logical read as NULL; `check` names the
// record, the field and the stored text.
TEST(ReadableTableValues, CheckNamesInvalidDatesAndLogicals) {
  const ToolRun check = Tool("check " + kFolder + "/invalid.dbf");
  EXPECT_EQ(check.status, 1);
  for (const char* line : {"record 1 field BORN: \"NotAYear\" is not a date", "record 1 field OK: \"1\" is not a logical value",
                           "record 2 field OK: \"2\" is not a logical value", "record 3 field OK: \"0\" is not a logical value"}) {
    EXPECT_NE(check.err.find(line), std::string::npos) << line << "\n" << check.err;
  }
  EXPECT_EQ(check.err.find("record 5"), std::string::npos) << check.err;  // "00000000" and "?" are empty values
}

// Text written to a Mazovia table goes through the same table of letters
// the reading uses, and a letter the page lacks is refused naming it.
TEST(ReadableTableValues, MazoviaTextIsWrittenWithItsOwnTable) {
  testing_support::TempDir dir;
  fs::copy_file(kFolder + "/mazovia.dbf", dir.File("m.dbf"));
  CODE4 c4;
  c4.errOff = 1;
  DATA4* d4 = d4open(&c4, dir.File("m.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  EXPECT_EQ(d4code_page(d4), 620);
  ASSERT_EQ(d4top(d4), r4success);
  ASSERT_EQ(f4assign(d4field(d4, "name"), "Łódź żółw"), 0) << c4.errorText;
  ASSERT_EQ(d4flush(d4), 0) << c4.errorText;
  EXPECT_LT(f4assign(d4field(d4, "name"), "Ř"), 0);
  EXPECT_NE(c4.errorText.find("cannot be stored in code page 620"), std::string::npos) << c4.errorText;
  d4close(d4);
  const std::string bytes = ReadAll(dir.File("m.dbf"));
  EXPECT_NE(bytes.find("\x9C\xA2""d\xA6 \xA7\xA2\x92w"), std::string::npos);
}

}  // namespace
