#include <filesystem>

#include <gtest/gtest.h>

#include "client_files.h"
#include "tests/support/file_size_limit.h"
#include "store/db_exception.h"
#include "tests/support/temp_dir.h"
#include "custom/issue_types.h"
#include "sync/sync_plan.h"
#include "sync/task_copy.h"

namespace {

using sync_test::AddRecord;
using sync_test::Fields;
using sync_test::FindByGuid;
using sync_test::Guid;
using sync_test::Issue;
using sync_test::Stamp;
using sync_test::When;

// The master and its checked-out copy; the last synchronisation was on day 10.
class TaskSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = dir.File("master");
    copy = dir.File("copy");
    sync_test::CreateClientFile(c4, master);
    sync_test::CreateClientFile(c4, copy);
  }
  // The same issue in both files.
  void AddToBoth(const Fields& issue) {
    AddRecord(c4, master + "ts.dbf", issue);
    AddRecord(c4, copy + "ts.dbf", issue);
  }
  bool Sync() { return TaskCopy::Sync(&c4, copy + "ts.dbf", master + "ts.dbf", lastSync); }
  Fields InMaster(int n) { return FindByGuid(c4, master + "ts.dbf", Guid(n)); }
  Fields InCopy(int n) { return FindByGuid(c4, copy + "ts.dbf", Guid(n)); }

  testing_support::TempDir dir;
  CODE4 c4;
  std::string master;
  std::string copy;
  double lastSync = When(10);
};

TEST_F(TaskSyncTest, ARoundTripLeavesTheMasterHoldingWhatTheRulesSay) {
  // 1: the copy changed the resolution part, the master the description part.
  AddRecord(c4, copy + "ts.dbf",
            Issue(1, "1", 5, {{"kxdater", Stamp(12)}, {"modifiedon", Stamp(12)}, {"status", "C"}, {"percent", "100"},
                              {"resolution", "fixed in the copy"}, {"reminder", Stamp(20)}}));
  AddRecord(c4, master + "ts.dbf",
            Issue(1, "1A", 5, {{"kxdated", Stamp(13)}, {"modifiedon", Stamp(13)}, {"subject", "Master subject"},
                               {"desc", "master description"}}));
  // 2: deleted from the copy after it was synchronised.
  AddRecord(c4, master + "ts.dbf", Issue(2, "2", 5));
  // 3 and 4: unchanged on both sides.
  AddToBoth(Issue(3, "3", 5));
  AddToBoth(Issue(4, "4", 5));
  // 30: the master cleared and completed it (record and clearing stamps).
  AddRecord(c4, master + "ts.dbf",
            Issue(30, "30", 5, {{"modifiedon", Stamp(14)}, {"clearedon", Stamp(14)}, {"cleared", "T"},
                                {"completeby", "bob"}}));
  AddRecord(c4, copy + "ts.dbf", Issue(30, "30", 5));
  // New in the copy after the last synchronisation: 5 with a number the
  // master already uses, 6 with a free one; 8 is older and never reached the master.
  AddRecord(c4, copy + "ts.dbf", Issue(5, "5", 12));
  AddRecord(c4, copy + "ts.dbf", Issue(6, "60", 12));
  AddRecord(c4, copy + "ts.dbf", Issue(8, "80", 4));
  // New in the master after the last synchronisation: kept, not copied back.
  AddRecord(c4, master + "ts.dbf", Issue(7, "5", 12));

  ASSERT_TRUE(Sync());

  Fields one = InMaster(1);
  EXPECT_EQ(one["status"], "C");
  EXPECT_EQ(one["percent"], "100");
  EXPECT_EQ(one["resolution"], "fixed in the copy");
  EXPECT_EQ(one["reminder"], Stamp(20));
  EXPECT_EQ(one["kxdater"], Stamp(12));
  EXPECT_EQ(one["subject"], "Master subject");
  EXPECT_EQ(one["id"], "1A");
  EXPECT_EQ(one["modifiedon"], Stamp(13));
  Fields oneInCopy = InCopy(1);
  EXPECT_EQ(oneInCopy["subject"], "Master subject");
  EXPECT_EQ(oneInCopy["desc"], "master description");
  EXPECT_EQ(oneInCopy["id"], "1A");
  EXPECT_EQ(oneInCopy["status"], "C");

  EXPECT_TRUE(InMaster(2).empty());  // deleted in the copy
  Fields thirty = InCopy(30);
  EXPECT_EQ(thirty["cleared"], "T");  // the clearing stamp is later in the master
  EXPECT_EQ(thirty["clearedon"], Stamp(14));
  EXPECT_EQ(thirty["completeby"], "bob");
  EXPECT_EQ(InMaster(4), InCopy(4));
  EXPECT_EQ(InMaster(5)["id"], "");   // its number belongs to issue 7 in the master
  EXPECT_EQ(InMaster(5)["createdon"], Stamp(12));  // an added issue keeps its creation date
  EXPECT_EQ(InMaster(6)["id"], "60");
  EXPECT_TRUE(InMaster(8).empty());
  EXPECT_EQ(InMaster(7)["id"], "5");
  EXPECT_TRUE(InCopy(7).empty());
  EXPECT_EQ(sync_test::AllRecords(c4, master + "ts.dbf").size(), 7u);  // 1 3 30 4 5 6 7

  EXPECT_TRUE(sync_test::CheckClientFile(master).empty());
  EXPECT_TRUE(sync_test::CheckClientFile(copy).empty());
}

TEST_F(TaskSyncTest, AReferenceNumberUsedByAnotherIssueIsNotCarriedAcross) {
  AddRecord(c4, copy + "ts.dbf", Issue(1, "NEW", 5, {{"kxdated", Stamp(12)}, {"subject", "changed"}}));
  AddRecord(c4, master + "ts.dbf", Issue(1, "OLD", 5));
  AddRecord(c4, master + "ts.dbf", Issue(2, "NEW", 12));  // new in the master: kept
  ASSERT_TRUE(Sync());
  EXPECT_EQ(InMaster(1)["subject"], "changed");
  EXPECT_EQ(InMaster(1)["id"], "OLD");
  EXPECT_EQ(InMaster(2)["id"], "NEW");
}

// Equal stamps decide for the master: wherever the two sides differ, in any
// group, the copy takes the master's value and the master keeps its own.
TEST_F(TaskSyncTest, EqualStampsGiveTheCopyTheMastersValuesWhereTheyDiffer) {
  AddRecord(c4, copy + "ts.dbf",
            Issue(1, "1", 5, {{"subject", "copy subject"}, {"desc", "copy text"}, {"status", "I"},
                              {"percent", "40"}, {"resolution", "copy answer"}, {"cleared", "T"},
                              {"completeby", "ann"}}));
  AddRecord(c4, master + "ts.dbf",
            Issue(1, "1B", 5, {{"subject", "master subject"}, {"desc", "master text"}, {"completeby", "bob"}}));
  const Fields before = InMaster(1);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(InMaster(1), before);
  EXPECT_EQ(InCopy(1), before);
  EXPECT_EQ(before.at("id"), "1B");
  EXPECT_EQ(before.at("desc"), "master text");
  EXPECT_EQ(before.at("resolution"), "");
  EXPECT_EQ(before.at("cleared"), "F");
}

// A copy holding one issue twice: the second record meets the master as the
// first left it, even where it was stored like the master before the sync.
TEST_F(TaskSyncTest, ACopyHoldingAnIssueTwiceMergesEachRecordWithTheMasterAsItIsThen) {
  AddRecord(c4, copy + "ts.dbf", Issue(1, "1", 5, {{"kxdated", Stamp(12)}, {"subject", "copy subject"}}));
  AddRecord(c4, copy + "ts.dbf", Issue(1, "1", 5));
  AddRecord(c4, master + "ts.dbf", Issue(1, "1", 5));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(InMaster(1)["subject"], "copy subject");
  const std::vector<Fields> records = sync_test::AllRecords(c4, copy + "ts.dbf");
  ASSERT_EQ(records.size(), 2u);
  for (const Fields& record : records) {
    EXPECT_EQ(record.at("subject"), "copy subject");
    EXPECT_EQ(record.at("kxdated"), Stamp(12));
  }
}

// A sync that fails, here when the held changes cannot be written, fails
// with the database exception, loses no issue and leaves nothing behind.
TEST_F(TaskSyncTest, AFailedSyncFailsAndLosesNothing) {
  AddToBoth(Issue(1, "1", 5));
  AddRecord(c4, copy + "ts.dbf", Issue(1, "1", 5, {{"kxdated", Stamp(12)}, {"subject", "changed in the copy"}}));
  AddRecord(c4, copy + "ts.dbf", Issue(2, "2", 12, {{"desc", std::string(2000, 'd')}}));
  AddRecord(c4, master + "ts.dbf", Issue(9, "9", 12, {{"desc", std::string(100000, 'm')}}));
  std::uintmax_t largest = 0;
  // The largest table or memo file: the sync's journal record holds the
  // 100,000-byte memo and more, so it runs past the limit.
  for (const auto& [name, bytes] : sync_test::Snapshot(dir.path().string()))
    if (!name.ends_with(".dbj")) largest = std::max<std::uintmax_t>(largest, bytes.size());
  const auto before = sync_test::Snapshot(dir.path().string());
  const auto recordsBefore = sync_test::RecordsOf(c4, {copy, master});
  try {
    const testing_support::FileSizeLimit limit(largest);
    Sync();
    ADD_FAILURE() << "the sync answered instead of failing";
  } catch (const CDBException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("[Quorvane] [CodeBaseRowset] ", 0), 0u) << e.what();
  }
  // The sync changes both tables in place: what a finished write put there
  // may stay, but no file is left behind, both files are consistent when
  // next opened, and no issue is lost.
  sync_test::ExpectIntactAfterFailure(c4, dir.path().string(), before, {copy, master}, recordsBefore);
}

// A deleted record that was not yet packed away is no issue: one deleted in
// the copy goes from the master, and one deleted in the master neither takes
// the copy's changes nor gives the copy its own.
TEST_F(TaskSyncTest, DeletedRecordsThatAreNotPackedCountAsGone) {
  AddToBoth(Issue(1, "1", 5));
  AddToBoth(Issue(3, "3", 5));
  AddRecord(c4, copy + "ts.dbf", Issue(4, "4", 5, {{"subject", "kept"}}));
  AddRecord(c4, master + "ts.dbf", Issue(4, "4", 5, {{"kxdated", Stamp(13)}, {"subject", "gone"}}));
  sync_test::DeleteRecord(c4, copy + "ts.dbf", Guid(1));
  sync_test::DeleteRecord(c4, master + "ts.dbf", Guid(4));
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(InMaster(1).empty());
  EXPECT_FALSE(InMaster(3).empty());
  EXPECT_TRUE(InMaster(4).empty());
  EXPECT_EQ(InCopy(4)["subject"], "kept");

  // A copy whose every record is deleted is an empty copy.
  sync_test::DeleteRecord(c4, copy + "ts.dbf", Guid(3));
  sync_test::DeleteRecord(c4, copy + "ts.dbf", Guid(4));
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(InMaster(3).empty());
}

// A copy that holds none of the master's issues from before the last
// synchronisation did not delete them: it is refused, and the master keeps
// every issue. The report before the sync says the same.
TEST_F(TaskSyncTest, ACopyThatHoldsNoneOfTheMastersOlderIssuesIsRefused) {
  for (int n = 1; n <= 5; ++n) AddRecord(c4, master + "ts.dbf", Issue(n, std::to_string(n), 5));
  struct Case {
    const char* what;
    std::vector<Fields> inCopy;
  };
  const std::vector<Case> cases = {
      {"a new, empty client file", {}},
      {"another client file", {Issue(50, "50", 4), Issue(51, "51", 12)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string other = dir.File(std::string("other") + std::to_string(&c - cases.data()));
    sync_test::CreateClientFile(c4, other);
    for (const Fields& issue : c.inCopy) AddRecord(c4, other + "ts.dbf", issue);

    std::vector<std::string> report;
    std::string headline;
    ASSERT_TRUE(TaskCopy::PreCheck(&c4, other + "ts.dbf", master + "ts.dbf", report, lastSync, headline));
    EXPECT_EQ(report, std::vector<std::string>{task_sync::kNotThisMasterRefusal});
    EXPECT_EQ(headline, task_sync::kNotThisMasterRefusal);

    const TaskSyncResult result = TaskCopy::SyncIssues(&c4, other + "ts.dbf", master + "ts.dbf", lastSync);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.refusal, task_sync::kNotThisMasterRefusal);
    EXPECT_EQ(sync_test::AllRecords(c4, master + "ts.dbf").size(), 5u);
    EXPECT_EQ(sync_test::AllRecords(c4, other + "ts.dbf").size(), c.inCopy.size());
  }
  // The master itself is no checked-out copy of it.
  EXPECT_EQ(TaskCopy::SyncIssues(&c4, master + "ts.dbf", master + "ts.dbf", lastSync).refusal,
            "The checked out copy and the master are the same file.");

  // A copy that holds one of them, even deleted, is a copy: what it deleted goes.
  AddRecord(c4, copy + "ts.dbf", Issue(3, "3", 5));
  sync_test::DeleteRecord(c4, copy + "ts.dbf", Guid(3));
  const TaskSyncResult result = TaskCopy::SyncIssues(&c4, copy + "ts.dbf", master + "ts.dbf", lastSync);
  EXPECT_TRUE(result.ok) << result.refusal;
  EXPECT_EQ(result.deleted, 5);
  EXPECT_TRUE(sync_test::AllRecords(c4, master + "ts.dbf").empty());
}

TEST_F(TaskSyncTest, AnEmptyMasterReceivesWhatTheCopyCreatedAfterTheLastSynchronisation) {
  AddRecord(c4, copy + "ts.dbf", Issue(3, "3", 5));
  AddRecord(c4, copy + "ts.dbf", Issue(4, "4", 12));
  const TaskSyncResult result = TaskCopy::SyncIssues(&c4, copy + "ts.dbf", master + "ts.dbf", lastSync);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.added, 1);
  EXPECT_TRUE(InMaster(3).empty());
  EXPECT_FALSE(InMaster(4).empty());
}

// The report names every issue the sync will add to the master or delete
// from it, besides the changed fields, and the sync's counts agree.
TEST_F(TaskSyncTest, PreCheckListsAdditionsAndDeletionsAndSyncCountsThem) {
  AddToBoth(Issue(1, "1", 5));
  AddRecord(c4, master + "ts.dbf", Issue(2, "2", 5, {{"subject", "Gone"}}));  // deleted in the copy
  AddRecord(c4, copy + "ts.dbf", Issue(6, "6", 12, {{"subject", "Brand new"}}));
  AddRecord(c4, copy + "ts.dbf", Issue(7, "7", 12, {{"kxguid", ""}}));  // no identifier
  // 8: changed on both sides, in different groups.
  AddRecord(c4, copy + "ts.dbf", Issue(8, "8", 5, {{"kxdater", Stamp(12)}, {"status", "I"}}));
  AddRecord(c4, master + "ts.dbf", Issue(8, "8", 5, {{"kxdated", Stamp(12)}, {"priority", "0"}}));
  std::vector<std::string> report;
  std::string headline;
  ASSERT_TRUE(TaskCopy::PreCheck(&c4, copy + "ts.dbf", master + "ts.dbf", report, lastSync, headline));
  const std::vector<std::string> tail(report.end() - 7, report.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Issues that will be added to the master file:",
                                            "\r\n  Issue 'Brand new' assigned to 'SUP'", "\r\n",
                                            "Issues that will be deleted from the master file:",
                                            "\r\n  Issue 'Gone' assigned to 'SUP'", "\r\n",
                                            "1 issue without an identifier will be left alone."}));

  const TaskSyncResult result = TaskCopy::SyncIssues(&c4, copy + "ts.dbf", master + "ts.dbf", lastSync);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(result.deleted, 1);
  EXPECT_EQ(result.changedInMaster, 1);
  EXPECT_EQ(result.changedInCopy, 1);
  EXPECT_EQ(result.conflicts, 1);
  EXPECT_EQ(result.withoutIdentifier, 1);
  // The issue without an identifier stays out of the master, also the next time.
  ASSERT_TRUE(Sync());
  EXPECT_EQ(sync_test::AllRecords(c4, master + "ts.dbf").size(), 3u);  // 1 6 8
}

// An issue's several types travel with its type, by the description stamp;
// whatever else its exinfo holds stays.
TEST_F(TaskSyncTest, TypeListsTravelWithTheTypeByTheDescriptionStamp) {
  const std::string rnCi = custom::SetChosenIssueTypes("", {"RN", "CI"});
  const std::string pbCi = custom::SetChosenIssueTypes("", {"PB", "CI"});
  const std::string rnWithMore = custom::SetChosenIssueTypes("<settings><note>kept</note></settings>", {"RN"});
  // 1: the copy gave it several types later.
  AddRecord(c4, copy + "ts.dbf", Issue(1, "1", 5, {{"kxdated", Stamp(12)}, {"type", "--"}, {"exinfo", rnCi}}));
  AddRecord(c4, master + "ts.dbf", Issue(1, "1", 5, {{"type", "RN"}}));
  // 2: the master changed its list later.
  AddRecord(c4, copy + "ts.dbf", Issue(2, "2", 5, {{"type", "--"}, {"exinfo", rnWithMore}}));
  AddRecord(c4, master + "ts.dbf", Issue(2, "2", 5, {{"kxdated", Stamp(12)}, {"type", "--"}, {"exinfo", pbCi}}));
  ASSERT_TRUE(Sync());
  auto typesOf = [](const Fields& issue) {
    return issue.at("type") + ":" + [&] {
      std::string ids;
      for (const std::string& id : custom::GetChosenIssueTypes(issue.at("exinfo"))) ids += id + ",";
      return ids;
    }();
  };
  EXPECT_EQ(typesOf(InMaster(1)), "--:RN,CI,");
  EXPECT_EQ(typesOf(InCopy(2)), "--:PB,CI,");
  EXPECT_NE(InCopy(2)["exinfo"].find("kept"), std::string::npos);
  EXPECT_EQ(InMaster(2)["exinfo"], pbCi);
}

// Two checked-out copies synchronised one after the other with the same
// master: the issue the first one added is kept by the second, with its
// creation date and its types, and nothing else is lost.
TEST_F(TaskSyncTest, TwoCopiesSynchronisedInTurnLoseNothing) {
  const std::string second = dir.File("second");
  sync_test::CreateClientFile(c4, second);
  for (int n = 1; n <= 3; ++n) {
    AddToBoth(Issue(n, std::to_string(n), 5));
    AddRecord(c4, second + "ts.dbf", Issue(n, std::to_string(n), 5));
  }
  const std::string types = custom::SetChosenIssueTypes("", {"RN", "CI"});
  AddRecord(c4, copy + "ts.dbf", Issue(10, "10", 12, {{"type", "--"}, {"exinfo", types}}));
  ASSERT_TRUE(Sync());
  ASSERT_TRUE(TaskCopy::Sync(&c4, second + "ts.dbf", master + "ts.dbf", lastSync));

  EXPECT_EQ(sync_test::AllRecords(c4, master + "ts.dbf").size(), 4u);
  const Fields added = InMaster(10);
  ASSERT_FALSE(added.empty());
  EXPECT_EQ(added.at("createdon"), Stamp(12));
  EXPECT_EQ(added.at("type"), "--");
  EXPECT_EQ(custom::GetChosenIssueTypes(added.at("exinfo")), (std::vector<std::string>{"RN", "CI"}));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(InMaster(n).at("createdon"), Stamp(5));
}

TEST_F(TaskSyncTest, BadPathsChangeNothing) {
  AddRecord(c4, master + "ts.dbf", Issue(1, "1", 5));
  EXPECT_FALSE(TaskCopy::Sync(&c4, "", master + "ts.dbf", lastSync));
  EXPECT_FALSE(TaskCopy::Sync(&c4, copy + "ts.dbf", "", lastSync));
  // A copy that cannot be opened is not an empty one: the master keeps its issues.
  EXPECT_FALSE(TaskCopy::Sync(&c4, dir.File("missing") + "ts.dbf", master + "ts.dbf", lastSync));
  EXPECT_FALSE(InMaster(1).empty());
  // Both empty: done, nothing to do.
  const std::string a = dir.File("a");
  const std::string b = dir.File("b");
  sync_test::CreateClientFile(c4, a);
  sync_test::CreateClientFile(c4, b);
  EXPECT_TRUE(TaskCopy::Sync(&c4, a + "ts.dbf", b + "ts.dbf", lastSync));
}

// --- The report before synchronising -------------------------------------------------

class PreCheckTest : public TaskSyncTest {
 protected:
  bool PreCheck() {
    report.clear();
    return TaskCopy::PreCheck(&c4, copy + "ts.dbf", master + "ts.dbf", report, lastSync, headline);
  }
  std::vector<std::string> report;
  std::string headline = "unchanged";
};

TEST_F(PreCheckTest, IssuesChangedOnlyInTheMasterAreListedUnderTheMaster) {
  AddRecord(c4, copy + "ts.dbf", Issue(1, "1", 5));
  AddRecord(c4, master + "ts.dbf",
            Issue(1, "1", 5, {{"modifiedon", Stamp(12)}, {"kxdated", Stamp(12)}, {"subject", "First"},
                              {"priority", "0"}}));
  AddRecord(c4, copy + "ts.dbf", Issue(2, "2", 5, {{"subject", "Second"}}));
  AddRecord(c4, master + "ts.dbf",
            Issue(2, "2", 5, {{"modifiedon", Stamp(12)}, {"kxdater", Stamp(12)}, {"subject", "Second"},
                              {"status", "I"}}));
  AddToBoth(Issue(3, "3", 5));

  ASSERT_TRUE(PreCheck());
  const std::vector<std::string> expected = {
      "Issues that are most recent in the master file:",
      "\r\n  Issue 'First' assigned to 'SUP'",
      "\r\n    Field 'Subject' has been changed to 'First'",
      "\r\n    Field 'Priority' has been changed to 'High'",
      "\r\n  Issue 'Second' assigned to 'SUP'",
      "\r\n    Field 'Status' has been changed to 'In Progress'",
  };
  EXPECT_EQ(report, expected);
  EXPECT_EQ(headline, "The following issues have been modified in the master file:");
}

TEST_F(PreCheckTest, ChangesOnBothSidesFillBothListsAndLeaveTheHeadline) {
  const std::string longText(60, 'x');
  AddRecord(c4, copy + "ts.dbf",
            Issue(1, "1", 5, {{"modifiedon", Stamp(12)}, {"kxdater", Stamp(12)}, {"resolution", ""}}));
  AddRecord(c4, master + "ts.dbf", Issue(1, "1", 5, {{"resolution", "old answer"}}));
  AddRecord(c4, copy + "ts.dbf", Issue(2, "2", 5));
  AddRecord(c4, master + "ts.dbf",
            Issue(2, "2", 5, {{"modifiedon", Stamp(12)}, {"kxdated", Stamp(12)}, {"subject", longText}}));

  ASSERT_TRUE(PreCheck());
  const std::vector<std::string> expected = {
      "Issues that are most recent in the master file:",
      "\r\n  Issue '" + longText + "' assigned to 'SUP'",
      "\r\n    Field 'Subject' has been changed to '" + std::string(47, 'x') + " ...'",
      "\r\n",
      "Issues that are most recent in the checked out copy:",
      "\r\n  Issue 'Issue 1' assigned to 'SUP'",
      "\r\n    Field 'Resolution' has been cleared",
  };
  EXPECT_EQ(report, expected);
  EXPECT_EQ(headline, "unchanged");
}

TEST_F(PreCheckTest, NothingToReportWithoutTablesOrChanges) {
  EXPECT_FALSE(TaskCopy::PreCheck(&c4, "", master + "ts.dbf", report, lastSync, headline));
  EXPECT_FALSE(PreCheck());  // both tables empty
  AddToBoth(Issue(1, "1", 5));
  report = {"stale"};
  EXPECT_TRUE(TaskCopy::PreCheck(&c4, copy + "ts.dbf", master + "ts.dbf", report, lastSync, headline));
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(headline, "unchanged");
}

}  // namespace
