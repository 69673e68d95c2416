// A long read that lets writers in between its chunks: a writer in another
// process gets its change in while the read goes on, and the read sees the
// change from its next chunk on, in record order and in tag order alike.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/xbase/spawn_process.h"
#include "xbase/codebase/codebase.h"

namespace {

using testing_support::ExitStatus;
using testing_support::Spawn;

TEST(ChunkedRead, AWriterIsNeitherStarvedNorMissedByALongWalk) {
  for (const char* tag : {"", "ID"}) {
    SCOPED_TRACE(*tag ? "tag order" : "record order");
    testing_support::TempDir dir;
    const std::string path = dir.File("t.dbf");
    ASSERT_EQ(ExitStatus(Spawn({PAPYREL_TABLE_WRITER, "--create", path})), 0);
    CODE4 c4;
    DATA4* walker = d4open(&c4, path.c_str());
    ASSERT_NE(walker, nullptr) << c4.errorText;
    {
      xbase::WriteBatch batch(walker);
      for (int i = 1; i <= 2000; ++i) {
        d4append_start(walker, 0);
        f4assign(d4field(walker, "ID"), "P-" + std::to_string(100000 + i));
        ASSERT_EQ(d4append(walker), 0) << c4.errorText;
      }
      ASSERT_EQ(batch.Finish(), 0) << c4.errorText;
    }
    d4tag_select(walker, *tag ? d4tag(walker, tag) : nullptr);
    FIELD4* id = d4field(walker, "ID");

    // The walk goes round the table until the writer is through: the writer
    // (a lock timeout of 20 s) fails if it never gets in.
    xbase::ReadBatch read(walker);
    ASSERT_EQ(c4.errorCode, 0) << c4.errorText;
    ASSERT_EQ(d4top(walker), r4success);
    const pid_t writer = Spawn({PAPYREL_TABLE_WRITER, path, "W1", "1", "7", dir.File("log")});
    int writerStatus = -2;
    std::set<std::string> seenAfter;  // ids met in the rounds after the writer ended
    int roundsAfter = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (roundsAfter < 2 && std::chrono::steady_clock::now() < giveUp) {
      if (writerStatus == -2) writerStatus = ExitStatus(writer, WNOHANG);
      if (writerStatus != -2) seenAfter.insert(f4trmstr(id));
      ASSERT_GE(read.Breathe(), 0) << c4.errorText;
      if (d4skip(walker, 1) == r4eof || d4eof(walker)) {
        if (writerStatus != -2) ++roundsAfter;
        ASSERT_EQ(d4top(walker), r4success) << c4.errorText;
      }
    }
    if (writerStatus == -2) {
      kill(writer, SIGKILL);
      ExitStatus(writer);
      FAIL() << "the writer did not get in within a minute";
    }
    EXPECT_EQ(writerStatus, 0) << "the writer failed (starved of the lock?)";
    // Its first operation appends its first record, W1-1.
    EXPECT_TRUE(seenAfter.count("W1-1")) << "the walk never saw the writer's record";
    EXPECT_EQ(seenAfter.size(), 2001u);
  }
}

}  // namespace
