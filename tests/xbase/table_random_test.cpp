// Long random sequences of appends, changes (also of memo and key fields),
// deletes, recalls and packs, compared against a simple in-memory model; the
// table, memo file and every tag must stay consistent throughout. Run again
// in write batches, the same sequence must leave the very same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

namespace {

struct Row {
  std::string id, name, notes;
  long amt = 0;
  bool flag = false;
  bool deleted = false;
};

std::string Join(const std::vector<std::string>& problems) {
  std::string out;
  for (const auto& p : problems) out += p + "\n";
  return out;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the sequence on a new table at `path`. With `batched`, most of it runs
// in write batches (ended, flushed half-way, and packed in), and handles
// check the model while the changes are still held.
void RunRandomOperations(const std::string& path, bool batched) {
  CODE4 c4;
  DATA4* a = d4create(&c4, path.c_str(),
                      {{"id", 'C', 8, 0}, {"name", 'C', 12, 0}, {"amt", 'N', 9, 0}, {"flag", 'L', 1, 0},
                       {"notes", 'M', 10, 0}},
                      {{"NAME", "name", "", true, false},          // unique
                       {"AMT", "amt", "", false, true},            // descending
                       {"FLAGGED", "id", "flag", false, false}});  // FOR
  ASSERT_NE(a, nullptr) << c4.errorText;
  DATA4* b = d4open(&c4, path.c_str());
  ASSERT_NE(b, nullptr);
  d4tag_select(a, nullptr);
  d4tag_select(b, nullptr);

  std::mt19937 rng(12345);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<Row> model;
  const std::vector<std::string> names = {"alpha", "beta", "gamma", "delta", "eps", "zeta", "eta"};
  auto memoText = [&]() {
    int kind = pick(4);
    if (kind == 0) return std::string();
    if (kind == 1) return std::string("short");
    return std::string(static_cast<std::size_t>(pick(700)), static_cast<char>('a' + pick(26))) + "!";
  };
  auto verify = [&](int step) {
    auto table = xbase::Table::Open(path);
    auto problems = table->Check();
    ASSERT_TRUE(problems.empty()) << "after step " << step << ":\n" << Join(problems);
    ASSERT_EQ(d4reccount(a), static_cast<long>(model.size()));
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(d4go(b, static_cast<long>(i + 1)), r4success);
      const Row& r = model[i];
      ASSERT_EQ(f4trmstr(d4field(b, "id")), r.id) << "record " << i + 1;
      ASSERT_EQ(f4trmstr(d4field(b, "name")), r.name);
      ASSERT_EQ(f4long(d4field(b, "amt")), r.amt);
      ASSERT_EQ(f4true(d4field(b, "flag")) != 0, r.flag);
      ASSERT_EQ(f4memo_str(d4field(b, "notes")), r.notes);
      ASSERT_EQ(d4deleted(b) != 0, r.deleted);
    }
    // The descending tag walks amounts from high to low.
    d4tag_select(b, d4tag(b, "AMT"));
    std::vector<long> amounts;
    for (int rc = d4top(b); rc == r4success; rc = d4skip(b, 1)) amounts.push_back(f4long(d4field(b, "amt")));
    ASSERT_EQ(amounts.size(), model.size());
    ASSERT_TRUE(std::is_sorted(amounts.rbegin(), amounts.rend()));
    d4tag_select(b, nullptr);
  };

  int nextId = 1;
  for (int step = 0; step < 3000; ++step) {
    if (batched && step % 200 == 0) { ASSERT_EQ(d4batch_begin(a), 0); }
    if (batched && step % 200 == 90) { ASSERT_EQ(d4flush(b), 0) << c4.errorText; }
    if (batched && step % 200 == 150 && step < 2800) { ASSERT_EQ(d4batch_end(b), 0) << c4.errorText; }
    DATA4* h = pick(2) ? a : b;
    int op = model.empty() ? 0 : pick(20);
    if (op < 6) {
      Row r{"I" + std::to_string(nextId++), names[static_cast<std::size_t>(pick(7))], memoText(), pick(1000) - 500,
            pick(2) == 1, false};
      ASSERT_EQ(d4append_start(h, 0), 0);
      d4blank(h);
      ASSERT_EQ(f4assign(d4field(h, "id"), r.id), 0);
      ASSERT_EQ(f4assign(d4field(h, "name"), r.name), 0);
      ASSERT_EQ(f4assign_long(d4field(h, "amt"), r.amt), 0);
      ASSERT_EQ(f4assign(d4field(h, "flag"), r.flag ? "T" : "F"), 0);
      if (!r.notes.empty()) {
        ASSERT_EQ(f4memo_assign(d4field(h, "notes"), r.notes), 0);
      }
      ASSERT_EQ(d4append(h), 0) << c4.errorText;
      model.push_back(r);
      continue;
    }
    if (op == 19 && step % 7 == 0) {
      ASSERT_EQ(d4pack(h), 0) << c4.errorText;
      model.erase(std::remove_if(model.begin(), model.end(), [](const Row& r) { return r.deleted; }), model.end());
      verify(step);
      continue;
    }
    std::size_t i = static_cast<std::size_t>(pick(static_cast<int>(model.size())));
    ASSERT_EQ(d4go(h, static_cast<long>(i + 1)), r4success);
    Row& r = model[i];
    switch (op % 6) {
      case 0: r.name = names[static_cast<std::size_t>(pick(7))]; ASSERT_EQ(f4assign(d4field(h, "name"), r.name), 0); break;
      case 1: r.amt = pick(1000) - 500; ASSERT_EQ(f4assign_long(d4field(h, "amt"), r.amt), 0); break;
      case 2: r.flag = !r.flag; ASSERT_EQ(f4assign(d4field(h, "flag"), r.flag ? "T" : "F"), 0); break;
      case 3: r.notes = memoText(); ASSERT_EQ(f4memo_assign(d4field(h, "notes"), r.notes), 0); break;
      case 4: r.deleted = true; d4delete(h); break;
      default: r.deleted = false; d4recall(h); break;
    }
    ASSERT_EQ(c4.errorCode, 0) << c4.errorText;
    if (step % 250 == 0) verify(step);
  }
  if (batched) { ASSERT_EQ(d4batch_end(a), 0) << c4.errorText; }
  verify(-1);
  ASSERT_EQ(d4memo_compress(a), 0);
  verify(-2);
}

TEST(TableRandom, ThousandsOfOperationsKeepFilesConsistent) {
  testing_support::TempDir dir;
  RunRandomOperations(dir.File("rand.dbf"), false);
}

TEST(TableRandom, WriteBatchesLeaveTheSameFiles) {
  testing_support::TempDir dir;
  const std::string direct = dir.File("direct.dbf"), batched = dir.File("batched.dbf");
  RunRandomOperations(direct, false);
  RunRandomOperations(batched, true);
  for (const char* ext : {"dbf", "fpt", "cdx"}) {
    std::string a = FileBytes(xbase::SiblingPath(direct, ext));
    std::string b = FileBytes(xbase::SiblingPath(batched, ext));
    ASSERT_FALSE(a.empty());
    // Bytes 1 to 3 of a table hold the date of its last change; bytes 8 to
    // 11 of an index its change counter, which moves once per batch.
    if (std::string(ext) == "cdx" && a.size() >= 12 && b.size() >= 12) {
      a.replace(8, 4, 4, '\0');
      b.replace(8, 4, 4, '\0');
    }
    EXPECT_TRUE(a.size() == b.size() && a.compare(4, std::string::npos, b, 4, std::string::npos) == 0 &&
                a[0] == b[0])
        << ext << " files differ";
  }
}

}  // namespace
