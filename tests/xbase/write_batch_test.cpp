// Write batches through the CodeBase-style calls: handles see held changes at
// once, nothing reaches the files before the end, and a batch whose writes
// fail says so, keeps the changes and writes them once it can.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "xbase/base/error.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

namespace {

const std::vector<xbase::FieldDef> kFields = {{"id", 'C', 10, 0}, {"desc", 'M', 10, 0}};
const std::vector<xbase::TagDef> kTags = {{"ID", "id", "", false, false}};

void Add(DATA4* d4, int n) {
  ASSERT_EQ(d4append_start(d4, 0), 0);
  d4blank(d4);
  ASSERT_EQ(f4assign(d4field(d4, "id"), "R" + std::to_string(n)), 0);
  ASSERT_EQ(f4memo_assign(d4field(d4, "desc"), std::string(300, static_cast<char>('a' + n % 26))), 0);
  ASSERT_EQ(d4append(d4), 0);
}

std::uintmax_t SizeOf(const std::string& path) { return std::filesystem::file_size(path); }

// Every record of the table as a fresh environment reads it, in tag order.
void ExpectRecords(const std::string& path, int count) {
  CODE4 c4;
  DATA4* d4 = d4open(&c4, path.c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  EXPECT_EQ(d4reccount(d4), count);
  d4tag_select(d4, d4tag(d4, "ID"));
  int seen = 0;
  for (int rc = d4top(d4); rc == r4success; rc = d4skip(d4, 1)) ++seen;
  EXPECT_EQ(seen, count);
  ASSERT_EQ(d4seek(d4, ("R" + std::to_string(count - 1)).c_str()), r4success);
  EXPECT_EQ(f4memo_str(d4field(d4, "desc")).size(), 300u);
  EXPECT_TRUE(xbase::Table::Open(path)->Check().empty());
}

TEST(WriteBatch, HandlesSeeHeldChangesAndTheFilesGetThemAtTheEnd) {
  testing_support::TempDir dir;
  const std::string path = dir.File("t.dbf");
  CODE4 c4;
  DATA4* writer = d4create(&c4, path.c_str(), kFields, kTags);
  ASSERT_NE(writer, nullptr) << c4.errorText;
  DATA4* reader = d4open(&c4, path.c_str());
  const auto before = SizeOf(path);
  {
    xbase::WriteBatch batch(writer);
    for (int n = 0; n < 50; ++n) Add(writer, n);
    EXPECT_EQ(SizeOf(path), before);  // nothing written yet
    EXPECT_EQ(d4reccount(reader), 50);
    ASSERT_EQ(d4seek(reader, "R42"), r4success);
    EXPECT_EQ(f4memo_str(d4field(reader, "desc")), std::string(300, 'q'));
    EXPECT_EQ(batch.Finish(), 0) << c4.errorText;
  }
  EXPECT_GT(SizeOf(path), before);
  EXPECT_EQ(d4batch_end(writer), -1);  // no batch left to end
  EXPECT_EQ(c4.errorCode, xbase::kErrUsage);
  d4close(reader);
  d4close(writer);
  ExpectRecords(path, 50);  // read afresh from the files
}

// Files may not grow past a limit while the batch ends: the end fails with a
// write error, the handles still see every change, and the next change
// writes them all once the files may grow again.
TEST(WriteBatch, AFailedEndKeepsTheChangesAndTheNextChangeWritesThem) {
  testing_support::TempDir dir;
  const std::string path = dir.File("t.dbf");
  CODE4 c4;
  c4.errOff = 1;
  DATA4* d4 = d4create(&c4, path.c_str(), kFields, kTags);
  ASSERT_NE(d4, nullptr) << c4.errorText;
  for (int n = 0; n < 5; ++n) Add(d4, n);
  ASSERT_EQ(d4batch_begin(d4), 0);
  for (int n = 5; n < 200; ++n) Add(d4, n);

  int ended = 0, code = 0;
  std::string text;
  {
    const testing_support::FileSizeLimit limit(SizeOf(xbase::SiblingPath(path, "fpt")) + 1000);
    ended = d4batch_end(d4);
    code = c4.errorCode;
    text = c4.errorText;
  }

  EXPECT_EQ(ended, -1);
  EXPECT_EQ(code, xbase::kErrWrite);
  EXPECT_NE(text.find("cannot write"), std::string::npos) << text;
  error4set(&c4, 0);
  EXPECT_EQ(d4reccount(d4), 200);  // still seen by the process

  Add(d4, 200);  // outside a batch: written at once, with what was held
  d4close(d4);
  ExpectRecords(path, 201);
}

}  // namespace
