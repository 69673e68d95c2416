// Records read out of record order (a walk in tag order, seeks) come from a
// mapping of the table file: they are the records as they stand after every
// kind of change, by another handle, inside a write batch, after pack and zap.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace {

// Wide records, so that the table is well past the size that is mapped.
const std::vector<xbase::FieldDef> kFields = {{"id", 'C', 10, 0}, {"name", 'C', 200, 0}};
const std::vector<xbase::TagDef> kTags = {{"NAME", "name", "", false, false}};
constexpr int kRecords = 1500;

// id -> name, as a walk in the NAME tag's order reads them.
std::map<std::string, std::string> WalkInTagOrder(DATA4* d4) {
  std::map<std::string, std::string> seen;
  xbase::ReadBatch read(d4);
  d4tag_select(d4, d4tag(d4, "NAME"));
  for (int rc = d4top(d4); rc == r4success && !d4eof(d4); rc = d4skip(d4, 1)) {
    seen[f4trmstr(d4field(d4, "id"))] = f4trmstr(d4field(d4, "name"));
  }
  return seen;
}

TEST(TagOrderReads, SeeEveryKindOfChange) {
  testing_support::TempDir dir;
  const std::string path = dir.File("t.dbf");
  CODE4 c4;
  DATA4* d4 = d4create(&c4, path.c_str(), kFields, kTags);
  ASSERT_NE(d4, nullptr) << c4.errorText;
  std::map<std::string, std::string> expected;
  {
    xbase::WriteBatch batch(d4);
    for (int i = 1; i <= kRecords; ++i) {
      // Names in an order far from the records' order.
      const std::string id = std::to_string(i), name = "n" + std::to_string((i * 7919) % kRecords);
      d4append_start(d4, 0);
      f4assign(d4field(d4, "id"), id);
      f4assign(d4field(d4, "name"), name);
      ASSERT_EQ(d4append(d4), 0) << c4.errorText;
      expected[id] = name;
    }
    ASSERT_EQ(batch.Finish(), 0) << c4.errorText;
  }
  DATA4* other = d4open(&c4, path.c_str());  // another handle of the process
  ASSERT_NE(other, nullptr) << c4.errorText;
  auto rename = [&](DATA4* handle, long record, const std::string& name) {
    ASSERT_EQ(d4go(handle, record), 0);
    f4assign(d4field(handle, "name"), name);
    ASSERT_EQ(d4flush(handle), 0) << c4.errorText;
    expected[f4trmstr(d4field(handle, "id"))] = name;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"as written", [] {}},
      {"a record changed by another handle", [&] { rename(other, 700, "changed by the other handle"); }},
      {"appended records",
       [&] {
         for (int i = kRecords + 1; i <= kRecords + 300; ++i) {
           d4append_start(other, 0);
           f4assign(d4field(other, "id"), std::to_string(i));
           f4assign(d4field(other, "name"), "appended " + std::to_string(i));
           ASSERT_EQ(d4append(other), 0) << c4.errorText;
           expected[std::to_string(i)] = "appended " + std::to_string(i);
         }
       }},
      {"pack",
       [&] {
         ASSERT_EQ(d4go(other, 5), 0);
         expected.erase(f4trmstr(d4field(other, "id")));
         d4delete(other);
         ASSERT_EQ(d4flush(other), 0);
         ASSERT_EQ(d4pack(other), 0) << c4.errorText;
       }},
      {"zap", [&] {
         ASSERT_EQ(d4zap(other), 0) << c4.errorText;
         expected.clear();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(WalkInTagOrder(d4), expected);
  }
  d4close(other);
  d4close(d4);
}

TEST(TagOrderReads, SeeTheChangesAWriteBatchHolds) {
  testing_support::TempDir dir;
  const std::string path = dir.File("t.dbf");
  CODE4 c4;
  DATA4* d4 = d4create(&c4, path.c_str(), kFields, kTags);
  ASSERT_NE(d4, nullptr) << c4.errorText;
  for (int i = 1; i <= kRecords; ++i) {
    d4append_start(d4, 0);
    f4assign(d4field(d4, "id"), std::to_string(i));
    f4assign(d4field(d4, "name"), "n" + std::to_string((i * 7919) % kRecords));
    ASSERT_EQ(d4append(d4), 0) << c4.errorText;
  }
  EXPECT_EQ(WalkInTagOrder(d4).size(), static_cast<std::size_t>(kRecords));  // the file mapped
  xbase::WriteBatch batch(d4);
  ASSERT_EQ(d4go(d4, 321), 0);
  f4assign(d4field(d4, "name"), "held in the batch");
  ASSERT_EQ(d4flush(d4), 0);
  d4tag_select(d4, d4tag(d4, "NAME"));
  ASSERT_EQ(d4seek(d4, "held in the batch"), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "321");
  EXPECT_EQ(WalkInTagOrder(d4).at("321"), "held in the batch");
  ASSERT_EQ(batch.Finish(), 0) << c4.errorText;
  d4close(d4);
}

}  // namespace
