// What papyrel-issues does when the issue table cannot take a write (new,
// edit, complete, delete): files
// it may only read, a full disk, text the table's code page cannot hold, and
// records after the counted ones. Each is one clear line and exit status 1
// (never an abort), and the issues read back as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/client_fixture.h"
#include "tests/app/run_program.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::IssuesProgram;
using app_test::ProgramResult;
using app_test::RunProgram;

class StorageErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.File("acme");
    ASSERT_EQ(Run({"init", base_, "--user", "jdoe"}).status, 0);
    const ProgramResult first = Run({"new", base_, "--subject", "first", "--user", "jdoe"});
    ASSERT_EQ(first.status, 0) << first.err;
    number_ = first.out.substr(0, first.out.find('\n'));
  }
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(IssuesProgram(), args, scratch_.path()); }
  // The issues as a user sees them: every column of every live issue.
  std::string Listing() {
    const ProgramResult r = Run({"list", base_, "--filter", ".T.", "--format", "csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  std::string File(const char* suffix) const { return base_ + suffix; }

  testing_support::TempDir dir_;
  testing_support::TempDir scratch_;
  std::string base_;
  std::string number_;
};

// Whole records after the counted ones: a copy of the last record added
// behind it, the count left as it was.
void AddUncountedRecord(const std::string& table) {
  std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
  char head[12] = {};
  f.read(head, sizeof head);
  auto u32 = [&](int at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(head[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(head[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(head[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(head[at + 3])) << 24;
  };
  const std::uint32_t count = u32(4);
  const std::uint16_t headerLength = static_cast<std::uint16_t>(static_cast<unsigned char>(head[8]) |
                                                                static_cast<unsigned char>(head[9]) << 8);
  const std::uint16_t recordLength = static_cast<std::uint16_t>(static_cast<unsigned char>(head[10]) |
                                                                static_cast<unsigned char>(head[11]) << 8);
  ASSERT_GT(count, 0u);
  std::vector<char> record(recordLength);
  f.seekg(headerLength + std::streamoff(count - 1) * recordLength);
  f.read(record.data(), recordLength);
  f.seekp(headerLength + std::streamoff(count) * recordLength);
  f.write(record.data(), recordLength);
  f.put('\x1a');
}

TEST_F(StorageErrors, WritingWordsSayWhyAndStoreNothing) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> args;
    std::string message;  // part of the one line on standard error
    bool fullDisk = false;
    bool readOnly = false;
  };
  const std::string omega = "\xCE\xA9";  // Ω: not in code page 1252
  const std::string longText(6000, 'x');
  const Case cases[] = {
      {"subject outside the code page", {}, {"new", base_, "--subject", "sigma " + omega, "--user", "jdoe"},
       "the subject holds a character the client file's code page cannot store: '" + omega + "'"},
      {"edit: description outside the code page", {},
       {"edit", base_, number_, "--subject", "changed", "--description", "x" + omega, "--user", "jdoe"},
       "the description holds a character the client file's code page cannot store: '" + omega + "'"},
      {"new on a full disk", {}, {"new", base_, "--subject", "second", "--description", longText, "--user", "jdoe"},
       "was not saved", true},
      {"edit on a full disk", {},
       {"edit", base_, number_, "--subject", "changed", "--description", longText, "--user", "jdoe"},
       "was not saved", true},
      {"new on read-only files", {}, {"new", base_, "--subject", "second", "--user", "jdoe"}, "was not saved", false,
       true},
      {"edit on read-only files", {}, {"edit", base_, number_, "--subject", "changed", "--user", "jdoe"},
       "was not saved", false, true},
      {"complete on read-only files", {}, {"complete", base_, number_, "--user", "jdoe"}, "could not be written",
       false, true},
      {"delete on read-only files", {}, {"delete", base_, number_, "--yes", "--user", "jdoe"},
       "could not be deleted: cannot delete record", false, true},
      {"new with records after the counted ones", [&] { AddUncountedRecord(File("ts.dbf")); },
       {"new", base_, "--subject", "second", "--user", "jdoe"}, "repair"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir saved;
    for (const char* suffix : {"ts.dbf", "ts.fpt", "ts.cdx"})
      std::filesystem::copy_file(File(suffix), saved.File(suffix));
    if (c.prepare) c.prepare();
    const std::string before = Listing();

    std::vector<std::string> args = c.args;
    std::string program = IssuesProgram();
    if (c.readOnly) {
      for (const char* suffix : {"ts.dbf", "ts.fpt", "ts.cdx"}) ::chmod(File(suffix).c_str(), 0444);
      if (::geteuid() == 0) {
        // Files are never read-only to root: the program runs as nobody.
        ::chmod(dir_.path().c_str(), 0755);
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", IssuesProgram()});
        program = "/usr/bin/setpriv";
      }
    }
    ProgramResult r;
    if (c.fullDisk) {
      // The table and memo file may not grow: writes past their ends fail
      // as on a full disk.
      const auto size = std::max(std::filesystem::file_size(File("ts.dbf")), std::filesystem::file_size(File("ts.fpt")));
      testing_support::FileSizeLimit limit(size);
      r = RunProgram(program, args, scratch_.path());
    } else {
      r = RunProgram(program, args, scratch_.path());
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Listing(), before);

    for (const char* suffix : {"ts.dbf", "ts.fpt", "ts.cdx"}) {
      ::chmod(File(suffix).c_str(), 0644);
      std::filesystem::copy_file(saved.File(suffix), File(suffix), std::filesystem::copy_options::overwrite_existing);
    }
  }
}

TEST_F(StorageErrors, CompleteRefusedOnADamagedTableLeavesTheIndexAlone) {
  AddUncountedRecord(File("ts.dbf"));
  const std::string index = app_test::FileBytes(File("ts.cdx"));
  const std::string table = app_test::FileBytes(File("ts.dbf"));
  const ProgramResult r = Run({"complete", base_, number_, "--user", "jdoe"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.err.find("repair"), std::string::npos) << r.err;
  EXPECT_EQ(app_test::FileBytes(File("ts.cdx")), index);
  EXPECT_EQ(app_test::FileBytes(File("ts.dbf")), table);
}

}  // namespace
