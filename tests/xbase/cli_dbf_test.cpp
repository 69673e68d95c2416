// papyrel-dbf on small tables: what it prints, its exit statuses, and that
// check finds damage the engine would otherwise trip over.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"
#include "xbase/index/cdx_file.h"

namespace {

// Tool's exit status stays -1 when popen fails or the child ends other than by exiting, such as by
// a signal.
struct ToolRun {
  int status = -1;
  std::string out;  // standard output and standard error
};

// Runs papyrel-dbf through the shell. The arguments are pasted into the command line as given, so
// an argument with blanks must bring its own quotes, as the filter and eval texts below do. The
// appended "2>&1" sends standard error into the same pipe as standard output.
ToolRun Tool(const std::string& args) {
  std::string tool = std::string(PAPYREL_BINARY_DIR) + "/xbase/cli/papyrel-dbf";
  ToolRun run;
  FILE* pipe = popen((tool + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  // pclose waits for the child and returns its wait status, which WIFEXITED and WEXITSTATUS unpack
  // into the exit code.
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class DbfTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(PAPYREL_BINARY_DIR) + "/xbase/cli/papyrel-dbf")) {
      GTEST_SKIP() << "papyrel-dbf is not built";
    }
    path = dir.File("ts.dbf");
    CODE4 c4;
    // The fifth flag of BIG is what info prints as DESCENDING, and its FOR condition keeps only
    // records with amt above 10. BIG is the default tag because it sorts first by name.
    DATA4* d4 = d4create(&c4, path.c_str(), {{"id", 'C', 4, 0}, {"amt", 'N', 6, 2}, {"notes", 'M', 10, 0}},
                         {{"T14", "id", "", false, false}, {"BIG", "amt", "amt > 10", false, true}});
    ASSERT_NE(d4, nullptr) << c4.errorText;
    const struct {
      const char* id;
      double amt;
      const char* notes;
    } rows[] = {{"B", 20, "say \"hi\", then go"}, {"A", 5.5, ""}, {"C", 30, "€"}};
    for (const auto& r : rows) {
      d4append_start(d4, 0);
      d4blank(d4);
      f4assign(d4field(d4, "id"), r.id);
      f4assign_double(d4field(d4, "amt"), r.amt);
      f4memo_assign(d4field(d4, "notes"), r.notes);
      ASSERT_EQ(d4append(d4), 0);
    }
    d4tag_select(d4, nullptr);
    // Record 2 is A. Deleting it only marks it, so it still counts and still shows, with * in the
    // _deleted column.
    d4go(d4, 2);
    d4delete(d4);
  }
  testing_support::TempDir dir;
  std::string path;
};

TEST_F(DbfTool, InfoDumpAndEval) {
  ToolRun info = Tool("info " + path);
  EXPECT_EQ(info.status, 0) << info.out;
  // The count of 3 includes the deleted record.
  EXPECT_NE(info.out.find("records: 3"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("code page: 1252"), std::string::npos);
  EXPECT_NE(info.out.find("BIG: amt FOR amt > 10 DESCENDING (default)"), std::string::npos) << info.out;

  // The tag name matches regardless of case. In T14 order the rows come A, B, C; amt keeps its two
  // decimals; the note with quotes is wrapped in quotes with each inner quote doubled.
  ToolRun csv = Tool("dump " + path + " --tag t14");
  EXPECT_EQ(csv.status, 0) << csv.out;
  EXPECT_EQ(csv.out,
            "_recno,_deleted,ID,AMT,NOTES\n"
            "2,*,A,5.50,\n"
            "1,,B,20.00,\"say \"\"hi\"\", then go\"\n"
            "3,,C,30.00,€\n");
  ToolRun big = Tool("dump " + path + " --tag BIG --format json");
  EXPECT_EQ(big.status, 0) << big.out;
  // BIG is descending, so C (30) comes before B (20). A (5.5) fails its FOR condition and is
  // absent.
  EXPECT_LT(big.out.find("\"C\""), big.out.find("\"B\"")) << big.out;
  ToolRun filtered = Tool("dump " + path + " --filter \"amt < 10\"");
  // Only A has amt below 10, and the deleted record is still dumped.
  EXPECT_NE(filtered.out.find("2,*,A"), std::string::npos) << filtered.out;
  EXPECT_EQ(filtered.out.find(",B,"), std::string::npos) << filtered.out;

  ToolRun eval = Tool("eval " + path + " \"trim(id) + str(amt * 2, 6, 1)\" --recno 3");
  EXPECT_EQ(eval.status, 0) << eval.out;
  // Record 3 is C with amt 30. trim gives "C" and str(60, 6, 1) gives "  60.0", so the output is
  // "C  60.0".
  EXPECT_EQ(eval.out, "C  60.0\n");
}

TEST_F(DbfTool, ErrorsAndUsage) {
  // Status 2 is expected for usage errors (no command, no path, unknown format). Status 1 is
  // expected for failures on a real table: a missing file, an unknown tag, a filter that does not
  // parse, and record 9 of a 3-record table. Each case must also print something.
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"", 2},
      {"dump", 2},
      {"dump " + path + " --format xml", 2},
      {"info " + dir.File("none.dbf"), 1},
      {"dump " + path + " --tag nosuch", 1},
      {"dump " + path + " --filter \"amt >\"", 1},
      {"eval " + path + " id --recno 9", 1},
  };
  for (const auto& c : cases) {
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_FALSE(run.out.empty()) << c.args;
  }
}

TEST_F(DbfTool, CheckPackAndReindex) {
  ToolRun ok = Tool("check " + path);
  EXPECT_EQ(ok.status, 0) << ok.out;
  {
    // The index is opened directly, without the table, and C's entry (key padded to id's width of
    // 4, record 3) is taken out of T14. The table still holds the record, so check must report the
    // tag. The block ends cdx's life before the tool runs.
    auto cdx = xbase::CdxFile::Open(dir.File("ts.cdx"));
    cdx->FindTag("T14")->Remove(std::string("C   "), 3);
  }
  ToolRun bad = Tool("check " + path);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("tag T14"), std::string::npos) << bad.out;
  // reindex rebuilds the tags from the records, so the check passes again.
  EXPECT_EQ(Tool("reindex " + path).status, 0);
  EXPECT_EQ(Tool("check " + path).status, 0);

  ToolRun pack = Tool("pack " + path);
  EXPECT_EQ(pack.status, 0) << pack.out;
  // Pack drops record 2 (A), the one deleted record, and leaves B and C.
  EXPECT_NE(pack.out.find("1 deleted records removed, 2 left"), std::string::npos) << pack.out;
  EXPECT_EQ(Tool("check " + path).status, 0);
  ToolRun csv = Tool("dump " + path);
  EXPECT_EQ(csv.out.find(",A,"), std::string::npos) << csv.out;

  // A table whose count promises more records than the file holds.
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // In the dBASE header, bytes 4 to 7 hold the little-endian record count. Writing 9 into its
    // low byte claims 9 records while the file holds 2.
    f.seekp(4);
    f.put(static_cast<char>(9));
  }
  ToolRun damaged = Tool("check " + path);
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.out.find("record count"), std::string::npos) << damaged.out;
}

// The table of another xBase program: every tag listed, the check passes,
// and a walk of its descending date tag starts at the latest date.
TEST_F(DbfTool, TableOfAnotherProgram) {
  // The fixtures are copied into the temporary folder, so the tool works on copies.
  for (const char* name : {"peer.dbf", "peer.fpt", "peer.cdx"}) {
    std::filesystem::copy_file(std::filesystem::path(PAPYREL_FIXTURES) / "xbase" / name, dir.path() / name);
  }
  const std::string peer = dir.File("peer.dbf");
  ToolRun info = Tool("info " + peer);
  EXPECT_EQ(info.status, 0) << info.out;
  for (const char* tag : {"T1: KXGUID (default)", "T14: UPPER(ID)", "TD: DUEON DESCENDING", "TS: STATUS FOR !CLEARED",
                          "TU: ID UNIQUE"}) {
    EXPECT_NE(info.out.find(tag), std::string::npos) << tag << "\n" << info.out;
  }
  ToolRun check = Tool("check " + peer);
  EXPECT_EQ(check.status, 0) << check.out;
  ToolRun dump = Tool("dump " + peer + " --tag td");
  // The first line of the dump is the CSV header. The first four characters after it must be the
  // _recno of the first row, record 400.
  EXPECT_EQ(dump.out.substr(dump.out.find('\n') + 1, 4), "400,") << dump.out.substr(0, 300);
}

}  // namespace
