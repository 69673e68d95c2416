// Locks that a caller holds across calls keep other processes out, and a
// lock that cannot be had in time is an error that says so.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/xbase/spawn_process.h"
#include "xbase/codebase/codebase.h"

namespace {

void MakeTable(const std::string& path) {
  CODE4 c4;
  DATA4* d4 = d4create(&c4, path.c_str(), {{"NAME", 'C', 10, 0}}, {{"NAME", "NAME", "", false, false}});
  ASSERT_NE(d4, nullptr) << c4.errorText;
  for (const char* n : {"one", "two"}) {
    d4append_start(d4, 0);
    f4assign(d4field(d4, "NAME"), n);
    ASSERT_EQ(d4append(d4), 0);
  }
  d4close(d4);
}

// Another process (table_writer --lock) that takes a lock, says so, and
// lets go when the parent tells it. (Not a fork: a forked child shares the
// parent's open files, and so its locks.)
class LockHolder {
 public:
  LockHolder(const std::string& path, const char* what) {
    EXPECT_EQ(pipe2(toParent_, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(toChild_, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild_[0], 0);
    posix_spawn_file_actions_adddup2(&actions, toParent_[1], 1);
    pid_ = testing_support::Spawn({PAPYREL_TABLE_WRITER, "--lock", path, what}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild_[0]);
    close(toParent_[1]);
    char byte = 0;
    EXPECT_EQ(read(toParent_[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
  }
  ~LockHolder() { Release(); }
  void Release() {
    if (pid_ <= 0) return;
    close(toChild_[1]);  // the child reads the end and exits, its locks with it
    waitpid(pid_, nullptr, 0);
    close(toParent_[0]);
    pid_ = -1;
  }

 private:
  int toParent_[2] = {-1, -1};
  int toChild_[2] = {-1, -1};
  pid_t pid_ = -1;
};

struct LockCase {
  const char* what;
  const char* take;  // table_writer --lock's word
  bool changeFirst;  // may record 1 be changed meanwhile?
  bool changeSecond;
  bool append;
};

TEST(TableLock, LocksHeldByAnotherProcessKeepWritersOutUntilLetGo) {
  const LockCase cases[] = {
      {"record 1", "record1", false, true, true},
      {"appends", "append", false, false, false},
      {"the whole file", "file", false, false, false},
      {"everything", "all", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const std::string path = dir.File("t.dbf");
    MakeTable(path);
    CODE4 c4;
    c4.lockTimeout = 100;
    DATA4* d4 = d4open(&c4, path.c_str());
    ASSERT_NE(d4, nullptr);
    LockHolder holder(path, c.take);
    auto change = [&](long recno) {
      error4set(&c4, 0);
      if (d4go(d4, recno) != 0) return false;
      return f4assign(d4field(d4, "NAME"), "changed") == 0;
    };
    EXPECT_EQ(change(1), c.changeFirst);
    if (!c.changeFirst) {
      EXPECT_EQ(c4.errorCode, xbase::kErrLock);
      EXPECT_NE(c4.errorText.find("t.dbf"), std::string::npos) << c4.errorText;
    }
    EXPECT_EQ(change(2), c.changeSecond);
    d4append_start(d4, 0);
    EXPECT_EQ(d4append(d4) == 0, c.append);
    // Reading goes on.
    EXPECT_EQ(d4top(d4), 0);
    holder.Release();
    EXPECT_TRUE(change(1)) << c4.errorText;
    d4append_start(d4, 0);
    EXPECT_EQ(d4append(d4), 0) << c4.errorText;
    d4close(d4);
  }
}

TEST(TableLock, TwoHandlesOfOneProcessShareTheTableAndItsLocks) {
  testing_support::TempDir dir;
  const std::string path = dir.File("t.dbf");
  MakeTable(path);
  CODE4 a, b;
  DATA4* first = d4open(&a, path.c_str());
  DATA4* second = d4open(&b, path.c_str());
  ASSERT_TRUE(first && second);
  ASSERT_EQ(d4lock_all(first), 0);
  // Closing one handle lets go of nothing the other relies on.
  d4close(first);
  ASSERT_EQ(d4go(second, 1), 0);
  EXPECT_EQ(f4assign(d4field(second, "NAME"), "mine"), 0) << b.errorText;
  ASSERT_EQ(d4unlock(second), 0);
  LockHolder holder(path, "record2");
  b.lockTimeout = 100;
  ASSERT_EQ(d4go(second, 2), 0);
  EXPECT_LT(f4assign(d4field(second, "NAME"), "theirs"), 0);
  EXPECT_EQ(b.errorCode, xbase::kErrLock);
}

// A read batch reads one committed state: another process's change waits for
// it, and the first read after it sees the change, through every handle.
TEST(TableLock, AReadBatchHoldsOffOtherWritersAndTheirChangeIsSeenAfterIt) {
  testing_support::TempDir dir;
  const std::string path = dir.File("t.dbf");
  using testing_support::ExitStatus;
  using testing_support::Spawn;
  ASSERT_EQ(ExitStatus(Spawn({PAPYREL_TABLE_WRITER, "--create", path})), 0);
  CODE4 c4;
  DATA4* walker = d4open(&c4, path.c_str());
  DATA4* other = d4open(&c4, path.c_str());
  ASSERT_TRUE(walker && other);
  EXPECT_EQ(d4reccount(walker), 0);
  pid_t writer = -1;
  {
    xbase::ReadBatch read(walker);
    ASSERT_EQ(c4.errorCode, 0) << c4.errorText;
    // Its first operation appends (it has no records of its own yet).
    writer = Spawn({PAPYREL_TABLE_WRITER, path, "W1", "1", "7", dir.File("log")});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer did not wait for the read";
    EXPECT_EQ(d4reccount(walker), 0);
    EXPECT_EQ(d4top(other), r4eof);
  }
  ASSERT_EQ(ExitStatus(writer), 0);
  EXPECT_GE(d4reccount(walker), 1);
  ASSERT_EQ(d4top(other), r4success);
  EXPECT_NE(f4str(d4field(other, "ID")), "");
  ASSERT_EQ(d4top(walker), r4success);
  EXPECT_EQ(f4str(d4field(walker, "ID")), f4str(d4field(other, "ID")));
}

}  // namespace
