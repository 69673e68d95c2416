// Several processes writing one table at once: each runs table_writer
// (tests/xbase/tools), which appends, changes and deletes records with memos
// and logs what reported success. Afterwards every logged operation must be
// in the table, nothing else may be, and the check must pass.
//
// PAPYREL_MP_OPERATIONS sets the operations per writer (a long run:
// scripts/xbase-multi-process).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

// The test's own environment, handed unchanged to every spawned writer.
extern char** environ;

namespace {

// The final state one record must have once all logs are replayed: `noteLength` is compared with
// the memo's size and `deleted` reflects the last add or delete seen.
struct Expected {
  std::string name;
  std::size_t noteLength = 0;
  bool deleted = false;
};

// `args[0]` must be a path, since `posix_spawn` does not search `PATH`; the child's pid is
// returned for `waitpid`.
pid_t StartWriter(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // `posix_spawn` takes non-const `char*`, and the strings stay alive in the caller's `args` for
  // the whole call.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

// The state each record must have after the logged operations, by id.
std::map<std::string, Expected> ReadLogs(const std::vector<std::string>& logs) {
  std::map<std::string, Expected> expected;
  for (const auto& path : logs) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string op, id;
      words >> op >> id;
      // A "D id" line only sets the flag, keeping the name and length already recorded.
      if (op == "D") {
        expected[id].deleted = true;
        continue;
      }
      Expected& e = expected[id];
      words >> e.name >> e.noteLength;
      // Only an add clears the flag, so a change keeps a deleted record deleted; for example, "A x
      // n 5" then "D x" leaves x deleted with name n and length 5.
      if (op == "A") e.deleted = false;
    }
  }
  return expected;
}

int Operations(int fallback) {
  const char* text = std::getenv("PAPYREL_MP_OPERATIONS");
  // Unset, non-numeric or non-positive text falls back; for example, "abc" parses as 0, giving
  // `fallback`.
  return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

void RunWriters(int writers, int operations) {
  testing_support::TempDir dir;
  const std::string path = dir.File("shared.dbf");
  std::vector<pid_t> pids;
  {
    int status = 0;
    // The table is made by a run of its own that must exit 0 before any writer starts, so all
    // writers open an existing file.
    pid_t maker = StartWriter({PAPYREL_TABLE_WRITER, "--create", path});
    ASSERT_EQ(waitpid(maker, &status, 0), maker);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> logs;
  for (int w = 0; w < writers; ++w) {
    logs.push_back(dir.File("writer" + std::to_string(w) + ".log"));
    // Each writer gets the table, its name W0, W1, ..., the operation count, a number 1000 + w and
    // its own log.
    pids.push_back(StartWriter({PAPYREL_TABLE_WRITER, path, "W" + std::to_string(w), std::to_string(operations),
                                std::to_string(1000 + w), logs.back()}));
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed (status " << status << ")";
  }

  const auto expected = ReadLogs(logs);
  CODE4 code;
  DATA4* d4 = d4open(&code, path.c_str());
  ASSERT_NE(d4, nullptr) << code.errorText;
  std::map<std::string, int> seen;
  // This walks every physical record, deleted ones included, so deleted records are checked too.
  for (long r = 1; r <= d4reccount(d4); ++r) {
    ASSERT_EQ(d4go(d4, r), 0);
    std::string id = f4str(d4field(d4, "ID"));
    // An all-blank value empties fully: `npos + 1` wraps to 0.
    id.erase(id.find_last_not_of(' ') + 1);
    ++seen[id];
    auto it = expected.find(id);
    if (it == expected.end()) {
      ADD_FAILURE() << "record " << r << " (" << id << ") was never reported added";
      continue;
    }
    std::string name = f4str(d4field(d4, "NAME"));
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, it->second.name) << id;
    EXPECT_EQ(f4memo_str(d4field(d4, "NOTE")).size(), it->second.noteLength) << id;
    EXPECT_EQ(d4deleted(d4) != 0, it->second.deleted) << id;
  }
  // `seen[id]` is 0 for a logged record never found, so both lost and duplicated records fail
  // here.
  for (const auto& [id, e] : expected) EXPECT_EQ(seen[id], 1) << id << " is in the table " << seen[id] << " times";
  // More ids than writers shows the logs were not empty.
  EXPECT_GT(expected.size(), static_cast<std::size_t>(writers));
  auto table = xbase::Table::Open(path);
  const auto problems = table->Check();
  // gtest streams the message only on failure, when `problems` has a first entry.
  EXPECT_TRUE(problems.empty()) << problems.front();
  d4close(d4);
}

TEST(MultiProcess, TwoWritersLoseNothingAndAddNothing) { RunWriters(2, Operations(150)); }

TEST(MultiProcess, FourWritersLoseNothingAndAddNothing) { RunWriters(4, Operations(100)); }

}  // namespace
