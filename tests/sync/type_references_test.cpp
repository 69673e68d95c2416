/*
 * Checks how type codes are found in, and released from, the issue table ts.dbf and the document
 * table sh.dbf of a temporary client file. The fixture builds three issues and two documents. Each
 * test then calls CheckTypeReferences or ReleaseTypeReferences on that pair of tables and reads
 * the records back. Releasing a type in use asks through a question object, and the recorded
 * message-box services supply its answers.
 */
#include "custom/type_references.h"

#include "custom/issue_types.h"

#include <gtest/gtest.h>

#include "client_files.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"

namespace {

using custom::TypeUse;
using sync_test::AddRecord;

class TypeReferencesTest : public ::testing::Test {
 protected:
  // Issue 3's type field holds "--" while its chosen types PB and xy sit in exinfo, so a lookup
  // must read that list as well as the type field.
  void SetUp() override {
    base = dir.File("file");
    sync_test::CreateClientFile(c4, base);
    tables = custom::TypeReferenceTablesAt(base);
    AddRecord(c4, base + "ts.dbf", sync_test::Issue(1, "1", 3, {{"type", "rn"}}));
    AddRecord(c4, base + "ts.dbf", sync_test::Issue(2, "2", 3, {{"type", "CI"}}));
    AddRecord(c4, base + "ts.dbf",
              sync_test::Issue(3, "3", 3, {{"type", "--"}, {"exinfo", custom::SetChosenIssueTypes("", {"PB", "xy"})}}));
    AddRecord(c4, base + "sh.dbf", {{"kxguid", "DOC1"}, {"access", "CI"}});
    AddRecord(c4, base + "sh.dbf", {{"kxguid", "DOC2"}, {"access", "PB"}});
  }
  // Reads the type field of the issue created with number n, found by the guid that
  // sync_test::Guid builds from that number.
  std::string TypeOf(int n) { return sync_test::FindByGuid(c4, base + "ts.dbf", sync_test::Guid(n))["type"]; }

  testing_support::TempDir dir;
  CODE4 c4;
  std::string base;
  custom::TypeReferenceTables tables;
};

TEST_F(TypeReferencesTest, FindsTypesUsedByIssuesOrDocumentsIgnoringCase) {
  EXPECT_EQ(custom::CheckTypeReferences(&c4, tables, "RN"), TypeUse::Used);  // an issue, other case
  EXPECT_EQ(custom::CheckTypeReferences(&c4, tables, "PB"), TypeUse::Used);  // a document only
  EXPECT_EQ(custom::CheckTypeReferences(&c4, tables, "XY"), TypeUse::Used);  // among several types
  EXPECT_EQ(custom::CheckTypeReferences(&c4, tables, "XX"), TypeUse::Unused);
  custom::TypeReferenceTables missing{dir.File("none") + "ts.dbf", dir.File("none") + "sh.dbf"};
  // Tables whose files do not exist give Unknown, which is kept apart from Unused.
  EXPECT_EQ(custom::CheckTypeReferences(&c4, missing, "RN"), TypeUse::Unknown);
}

TEST_F(TypeReferencesTest, ReleasingATypeInUseAsksAndClearsOnlyWithYes) {
  testing_support::ScopedRecordingServices host;
  custom::MessageBoxTypeReferenceQuestion question;

  // Nobody to ask: the type stays, nothing is cleared.
  EXPECT_FALSE(custom::ReleaseTypeReferences(&c4, tables, "CI", nullptr));
  EXPECT_TRUE(host.MessageBoxes().empty());

  // Each Answer call sets the reply the next message box returns; with IDNO the call returns false
  // and issue 2 keeps CI.
  host.Answer({host::IDNO});
  EXPECT_FALSE(custom::ReleaseTypeReferences(&c4, tables, "CI", &question));
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].text, custom::kTypeInUseQuestion);
  EXPECT_EQ(host.MessageBoxes()[0].flags, host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2);
  EXPECT_EQ(TypeOf(2), "CI");

  host.Answer({host::IDYES});
  // The code is passed in lower case and still matches CI; only the matching issue and document
  // are blanked, while issue 1 and the PB document stay.
  EXPECT_TRUE(custom::ReleaseTypeReferences(&c4, tables, "ci", &question));
  EXPECT_EQ(TypeOf(2), "");
  EXPECT_EQ(TypeOf(1), "rn");
  const auto documents = sync_test::AllRecords(c4, base + "sh.dbf");
  EXPECT_EQ(documents[0].at("access"), "");
  EXPECT_EQ(documents[1].at("access"), "PB");

  // Taken out of a list of several types, the one type left becomes the issue's type.
  host.Answer({host::IDYES});
  // Issue 3 held PB and xy; removing xy leaves one type, which replaces "--" in its type field.
  EXPECT_TRUE(custom::ReleaseTypeReferences(&c4, tables, "XY", &question));
  EXPECT_EQ(TypeOf(3), "PB");

  // An unused type goes without a question.
  EXPECT_TRUE(custom::ReleaseTypeReferences(&c4, tables, "XX", &question));
  // Three boxes in all: the IDNO one and two IDYES ones, so releasing XX raised none.
  EXPECT_EQ(host.MessageBoxes().size(), 3u);
  // An empty result from CheckClientFile means the releases left the client file passing its own
  // checks.
  EXPECT_TRUE(sync_test::CheckClientFile(base).empty());
}

}  // namespace
