// Raising events while the scripting library is not loaded, or is not the
// library the module looks for: nothing is raised and nothing fails. These
// tests name the library to look for, so they hold whatever else the test
// program has loaded.

#include "events/issue_events.h"

#include <gtest/gtest.h>

#include "tests/events/client_file_fixture.h"

namespace {

using events_test::ClientFile;

TEST(IssueEventsWithoutTheLibrary, NothingIsRaisedAndTheTableIsUntouched) {
  // A library nobody loaded, and a loaded one without the entry points.
  for (const char* name : {"libpapyrel-never-loaded.so", "libc.so.6"}) {
    SCOPED_TRACE(name);
    ClientFile file;
    file.AddIssue(events_test::FullIssue());
    events::ScriptingLibrary library(name);

    platform::Variant result = platform::Variant::I4(7);
    EXPECT_FALSE(events::MakeIssueEventObject(file.issues, result, library));
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_FALSE(events::RaiseIssueEvent(events::kIssueCreatedEvent, file.issues, "QUJDREVGR0hJSktMTU5PUA",
                                         "JD-004", library));

    events::PendingIssueDeletion pending(library);
    EXPECT_FALSE(pending.Prepare(file.issues));
    EXPECT_FALSE(pending.HasEvent());
    d4delete(file.issues);
    EXPECT_FALSE(pending.Commit());
    EXPECT_EQ(pending.Identifier(), "");

    EXPECT_EQ(d4reccount(file.issues), 1);
    EXPECT_TRUE(d4deleted(file.issues));
    EXPECT_EQ(file.code.errorCode, 0);
  }
}

TEST(IssueEventsWithoutTheLibrary, TheLibraryIsLookedForAgainUntilFound) {
  events::ScriptingLibrary library("libpapyrel-never-loaded.so");
  EXPECT_EQ(library.CreateEventIssue(), nullptr);
  EXPECT_EQ(library.ExecuteEventScript(), nullptr);
  EXPECT_EQ(library.Lookups(), 2);
}

}  // namespace
