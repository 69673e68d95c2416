// A table, memo file and compound index written by another xBase program
// (tests/fixtures/xbase): the engine reads its records and walks its tags as
// that program does, and keeps the files sound and readable by others while
// it changes, appends and deletes records itself.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_python.h"
#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(PAPYREL_FIXTURES) / "xbase";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The record numbers of each tag in the order the other program walks it.
std::map<std::string, std::vector<long>> PeerWalks() {
  std::map<std::string, std::vector<long>> walks;
  std::ifstream in(kFixture / "peer-tags.txt");
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream numbers(line.substr(colon + 1));
    auto& walk = walks[line.substr(0, colon)];
    for (long n; numbers >> n;) walk.push_back(n);
  }
  return walks;
}

std::vector<long> Walk(DATA4* d4, const char* tag) {
  std::vector<long> out;
  d4tag_select(d4, d4tag(d4, tag));
  for (int rc = d4top(d4); rc == r4success && !d4eof(d4); rc = d4skip(d4, 1)) out.push_back(d4recno(d4));
  return out;
}

// The walk each tag must give, worked out from the records: ascending by key
// then record number (reversed for the descending tag), records outside the
// FOR expression left out; the unique tag lists each key once.
struct ExpectedTag {
  std::vector<std::pair<std::string, long>> entries;  // in walk order
  bool unique = false;
};

std::map<std::string, ExpectedTag> ExpectedWalks(DATA4* d4) {
  std::map<std::string, ExpectedTag> tags;
  tags["TU"].unique = true;
  d4tag_select(d4, nullptr);
  for (long r = 1; r <= d4reccount(d4); ++r) {
    d4go(d4, r);
    tags["T1"].entries.emplace_back(f4str(d4field(d4, "KXGUID")), r);
    tags["T14"].entries.emplace_back(Upper(f4str(d4field(d4, "ID"))), r);
    if (!f4true(d4field(d4, "CLEARED"))) tags["TS"].entries.emplace_back(f4str(d4field(d4, "STATUS")), r);
    tags["TD"].entries.emplace_back(f4str(d4field(d4, "DUEON")), r);
    tags["TU"].entries.emplace_back(f4str(d4field(d4, "ID")), r);
  }
  for (auto& [name, tag] : tags) {
    std::sort(tag.entries.begin(), tag.entries.end());
    if (name == "TD") std::reverse(tag.entries.begin(), tag.entries.end());
  }
  return tags;
}

void ExpectWalksMatchRecords(DATA4* d4) {
  for (const auto& [name, expected] : ExpectedWalks(d4)) {
    std::vector<long> walk = Walk(d4, name.c_str());
    if (!expected.unique) {
      std::vector<long> want;
      for (const auto& e : expected.entries) want.push_back(e.second);
      EXPECT_EQ(walk, want) << "tag " << name;
      continue;
    }
    // One record per key, whichever record of the key the tag keeps.
    std::vector<std::string> keys, walkedKeys;
    for (const auto& e : expected.entries) {
      if (keys.empty() || keys.back() != e.first) keys.push_back(e.first);
    }
    d4tag_select(d4, nullptr);
    for (long r : walk) {
      d4go(d4, r);
      walkedKeys.push_back(f4str(d4field(d4, "ID")));
    }
    EXPECT_EQ(walkedKeys, keys) << "tag " << name;
  }
}

void ExpectSound(const std::string& path) {
  auto problems = xbase::Table::Open(path)->Check();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

class PeerTable : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"peer.dbf", "peer.fpt", "peer.cdx"}) fs::copy_file(kFixture / name, dir.path() / name);
    path = dir.File("peer.dbf");
  }
  testing_support::TempDir dir;
  std::string path;
  CODE4 c4;
};

TEST_F(PeerTable, ReadsRecordsAndWalksTagsAsTheOtherProgram) {
  ExpectSound(path);
  DATA4* d4 = d4open(&c4, path.c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;

  Json::Value records;
  std::ifstream(kFixture / "peer-records.json") >> records;
  ASSERT_EQ(d4reccount(d4), static_cast<long>(records.size()));
  for (const Json::Value& rec : records) {
    const long r = rec["_recno"].asInt();
    ASSERT_EQ(d4go(d4, r), r4success);
    EXPECT_EQ(d4deleted(d4) != 0, rec["_deleted"].asBool()) << "record " << r;
    for (const char* text : {"KXGUID", "ID", "SUBJECT", "STATUS"}) {
      EXPECT_EQ(f4trmstr(d4field(d4, text)), rec[text].asString()) << "record " << r << " " << text;
    }
    EXPECT_EQ(f4true(d4field(d4, "CLEARED")) != 0, rec["CLEARED"].asBool()) << "record " << r;
    EXPECT_DOUBLE_EQ(f4double(d4field(d4, "PERCENT")), rec["PERCENT"].asDouble()) << "record " << r;
    EXPECT_DOUBLE_EQ(f4double(d4field(d4, "AMOUNT")), rec["AMOUNT"].asDouble()) << "record " << r;
    std::string day = rec["DUEON"].asString();
    day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
    EXPECT_EQ(f4trmstr(d4field(d4, "DUEON")), day) << "record " << r;
    EXPECT_EQ(f4memo_str(d4field(d4, "DESC")), rec["DESC"].isNull() ? "" : rec["DESC"].asString()) << "record " << r;
  }

  for (const auto& [tag, walk] : PeerWalks()) EXPECT_EQ(Walk(d4, tag.c_str()), walk) << "tag " << tag;

  // Seeks in every tag, on keys of a record: the character tags on text, the
  // date tag on CCYYMMDD.
  d4tag_select(d4, nullptr);
  d4go(d4, 17);
  const std::string guid = f4str(d4field(d4, "KXGUID")), id = f4trmstr(d4field(d4, "ID")),
                    due = f4str(d4field(d4, "DUEON"));
  const std::pair<const char*, std::string> seeks[] = {{"T1", guid}, {"T14", id}, {"TU", id}, {"TD", due}, {"TS", "C"}};
  for (const auto& [tag, key] : seeks) {
    d4tag_select(d4, d4tag(d4, tag));
    ASSERT_EQ(d4seek(d4, key.c_str()), r4success) << "tag " << tag << " key " << key;
    if (std::string(tag) != "TS") {
      EXPECT_EQ(d4recno(d4), 17) << "tag " << tag;
    } else {
      EXPECT_EQ(f4str(d4field(d4, "STATUS")), "C");
    }
  }
  d4close(d4);
}

TEST_F(PeerTable, StaysSoundAndReadableWhileTheEngineChangesIt) {
  DATA4* d4 = d4open(&c4, path.c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  d4tag_select(d4, nullptr);
  // Changes that move keys across pages, give the unique tag repeated keys
  // and take records in and out of the FOR expression.
  for (long r = 3; r <= 400; r += 7) {
    ASSERT_EQ(d4go(d4, r), r4success);
    f4assign(d4field(d4, "ID"), r % 2 ? "999" : std::to_string(5000 + r));
    f4assign(d4field(d4, "DUEON"), r % 3 ? "20251231" : "");
    f4assign(d4field(d4, "CLEARED"), f4true(d4field(d4, "CLEARED")) ? "F" : "T");
    f4assign(d4field(d4, "STATUS"), "W");
    if (r % 5 == 0) d4delete(d4);
    ASSERT_EQ(d4flush(d4), 0) << c4.errorText;
  }
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(d4append_start(d4, 0), 0);
    d4blank(d4);
    char guid[23];
    std::snprintf(guid, sizeof guid, "N%021d", (i * 7919) % 1000);
    f4assign(d4field(d4, "KXGUID"), guid);
    f4assign(d4field(d4, "ID"), std::to_string(i % 120));
    f4assign(d4field(d4, "STATUS"), std::string(1, "NIWDC"[i % 5]));
    f4assign(d4field(d4, "CLEARED"), i % 4 ? "F" : "T");
    f4assign_double(d4field(d4, "AMOUNT"), -i * 1.5);
    f4assign(d4field(d4, "DUEON"), i % 9 ? "2024" + std::string(i % 2 ? "03" : "11") + std::to_string(10 + i % 18) : "");
    f4memo_assign(d4field(d4, "DESC"), std::string(static_cast<std::size_t>(i % 70), 'm'));
    ASSERT_EQ(d4append(d4), 0) << c4.errorText;
  }
  for (long r = 1; r <= 700; r += 11) {
    d4go(d4, r);
    d4delete(d4);
    d4flush(d4);
  }
  ExpectSound(path);
  ExpectWalksMatchRecords(d4);

  ASSERT_EQ(d4pack(d4), 0) << c4.errorText;
  ExpectSound(path);
  ExpectWalksMatchRecords(d4);
  const long count = d4reccount(d4);
  d4close(d4);

  // Other readers read what the engine left.
  std::string out;
  int rc = testing_support::RunPython(dir, R"(
import sys
try:
    import dbfread
except ImportError:
    sys.exit(77)
t = dbfread.DBF(sys.argv[0].replace('script.py', 'peer.dbf'))
rows = list(t)
print(len(rows), sum(1 for r in rows if r['ID'] == '999'))
)", out);
  if (rc == testing_support::kMissingModule) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(std::stol(out), count) << out;
}

}  // namespace
