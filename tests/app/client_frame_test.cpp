/*
 * Tests the client file's frame and session as the host sees them. ClientSession::Open makes a
 * frame for one user, and the frame reads and writes the shared and personal views blocks, user
 * names, rights and notices through records in the accounts table and through host.ini. Each test
 * builds a fresh client file with MakeClientFile, opens sessions over it, and checks both what the
 * frame answers and what it leaves in the stored records. Sessions sit in nested scopes so that
 * one is closed, and its frame unregistered, before the next one opens.
 */
#include "app/client_frame.h"

#include <gtest/gtest.h>

#include "app/client_session.h"
#include "app/settings_records.h"
#include "host/settings_collection.h"
#include "platform/ini_file.h"
#include "tests/app/client_fixture.h"
#include "window/task_manager.h"

namespace {

using app::ClientSession;

// A failed open records a test failure that carries the open's error text, and the null pointer is
// returned as it is.
std::unique_ptr<ClientSession> OpenAs(const std::string& base, const std::string& user) {
  std::string error;
  auto session = ClientSession::Open(base, user, error);
  EXPECT_TRUE(session) << error;
  return session;
}

TEST(ClientFrame, ViewsBlocksLiveInSettingsRecords) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir, "", "jdoe");
  {
    auto session = OpenAs(base, "mvries");
    app::ClientFileFrame& frame = session->Frame();
    // Opening registers the session's frame as the host frame that host-side code reaches through
    // GetHostFrame.
    EXPECT_EQ(host::GetHostFrame(), &frame);
    host::CXMLValueCollection shared;
    shared.SetDocument(frame.GetSharedViewsBlock());
    EXPECT_EQ(shared.GetArrayCount("tasks/types"), 3);  // written by init
    // Personal blocks are kept per user, and mvries has none until she writes one below.
    EXPECT_FALSE(frame.GetPersonalViewsBlock());        // init wrote jdoe's, not hers

    host::CXMLValueCollection mine;
    // Builds a personal block holding one view under tasks/views, with the id mine.
    mine.SetValue(mine.GetUniqueArrayElement("tasks/views", -1) + "/id", "mine");
    ASSERT_TRUE(frame.SetPersonalViewsBlock(mine.GetDocument(), 0));
    // The block is stored as a 'U' record keyed by the upper-cased user id, so the record's text
    // should contain the view id.
    EXPECT_EQ(app::ReadSettingsRecord(session->Accounts(), 'U', "MVRIES").value_or("").find("mine") !=
                  std::string::npos,
              true);
  }
  // Once the first session's scope ends, no main window is left registered.
  EXPECT_EQ(host::KXGetMainWnd(), nullptr);  // the session took its frame away
  {
    auto again = OpenAs(base, "MVries");  // the record is keyed by the upper-cased id
    host::CXMLValueCollection mine;
    mine.SetDocument(again->Frame().GetPersonalViewsBlock());
    EXPECT_EQ(mine.GetValue(mine.GetArrayElement("tasks/views", 0) + "/id"), "mine");
  }
  // jdoe's personal block is still the one init wrote, because mvries' write changed only her own
  // record.
  auto jdoe = OpenAs(base, "jdoe");
  host::CXMLValueCollection his;
  his.SetDocument(jdoe->Frame().GetPersonalViewsBlock());
  EXPECT_EQ(his.GetArrayCount("tasks/views"), 5);  // the defaults init wrote
}

TEST(ClientFrame, DamagedBlockIsReportedAndNeverOverwritten) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  auto session = OpenAs(base, "jdoe");
  std::string error;
  // Writes the 'C' record keyed KX with XML whose tags are never closed, so the shared block can
  // no longer be parsed.
  ASSERT_TRUE(app::WriteSettingsRecord(session->Accounts(), 'C', "KX", "<tasks><types>", error)) << error;
  app::ClientFileFrame& frame = session->Frame();
  // The boolean picks which block to report on: with true, the block damaged above is reported,
  // and with false, the other block reports nothing.
  EXPECT_NE(frame.BlockError(true).find("not readable XML"), std::string::npos);
  EXPECT_TRUE(frame.BlockError(false).empty());
  // Writing over a block that could not be read is refused, and the next line checks that the
  // damaged text is still there unchanged.
  EXPECT_FALSE(frame.SetSharedViewsBlock(platform::XmlDocument::New(), 0));
  EXPECT_EQ(app::ReadSettingsRecord(session->Accounts(), 'C', "KX"), "<tasks><types>");
}

TEST(ClientFrame, PlainStoreUsersComeFromAccountsRecords) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  {
    auto session = OpenAs(base, "jdoe");
    std::string error;
    // AddPlainUser returns true for all four users, including id a, which the listing below shows
    // was not added beside A.
    for (const app::PlainUser& u : {app::PlainUser{"b", "B", "bob"}, app::PlainUser{"A", "A", "Anna"},
                                    app::PlainUser{"c", "C", "carl"}, app::PlainUser{"a", "X", "dup"}})
      ASSERT_TRUE(app::AddPlainUser(session->Accounts(), u, error)) << error;
  }
  // A second session reads the users back from the accounts records that the first session wrote.
  auto session = OpenAs(base, "jdoe");
  EXPECT_EQ(session->Frame().GetUserDisplayName("B"), "bob");
  // An id that is not known gives an empty display name.
  EXPECT_EQ(session->Frame().GetUserDisplayName("zed"), "");
  // The session fills the task manager's user map, and the users sit between fixed entries in it:
  // Everyone and None first, add-new-user last.
  const KXTaskUserMap* users = CKXTaskManager::UserMap();
  ASSERT_NE(users, nullptr);
  std::vector<std::string> ids;
  for (long i = 0; i < users->Count(); ++i) ids.push_back((*users)[i]);
  // "a" was refused as a duplicate of "A"; users sorted by name after the heading.
  EXPECT_EQ(ids, (std::vector<std::string>{KXTaskUserMap::kEveryoneId, KXTaskUserMap::kNoneId, "A", "b", "c",
                                           KXTaskUserMap::kAddNewUserId}));
}

TEST(ClientFrame, AnswersFromTheHostSettingsFile) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir, "SA");
  {
    // Appends a Prefixes section to the host.ini that init wrote, giving jdoe the issue number
    // prefix jd.
    std::ofstream ini(base + "host.ini", std::ios::app);
    ini << "[Prefixes]\njdoe=jd\n";
  }
  auto session = OpenAs(base, "jdoe");
  app::ClientFileFrame& frame = session->Frame();
  EXPECT_EQ(frame.GetIssueNumberPrefix(), "jd");
  // host.ini, as init wrote it, grants right 74 to jdoe.
  EXPECT_TRUE(frame.HasRight(74));
  EXPECT_FALSE(frame.IsNewIssueBlocked());
  // The country that was passed to init reaches the task manager.
  EXPECT_EQ(session->TaskManager().GetCountry(), "SA");
  // The frame keeps each completion notice as one text, which the test then reads back.
  frame.NotifyIssueCompleted("DOC", "ISSUE", "Subject");
  ASSERT_EQ(frame.Notices().size(), 1u);
  EXPECT_NE(frame.Notices()[0].find("completed"), std::string::npos);
}

TEST(ClientSession, RefusesBrokenHostSettingsAndUsersFiles) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  const std::string ini = app_test::FileBytes(base + "host.ini");
  // Sets Users/Store to secured, which makes the session read its users from users.xml.
  std::ofstream(base + "host.ini") << platform::ini::WithValue(ini, "Users", "Store", "secured");
  std::string error;
  {
    // With its tags left unclosed, users.xml cannot be parsed, so the open fails and the error
    // names the file.
    std::ofstream users(base + "users.xml");
    users << "<users><user>";
  }
  EXPECT_FALSE(ClientSession::Open(base, "jdoe", error));
  EXPECT_NE(error.find("users.xml"), std::string::npos) << error;

  // A store name the session does not know is refused, and the error names the Store key.
  std::ofstream(base + "host.ini") << "[Users]\nStore=nis\n";
  EXPECT_FALSE(ClientSession::Open(base, "jdoe", error));
  EXPECT_NE(error.find("Store"), std::string::npos) << error;
}

}  // namespace
