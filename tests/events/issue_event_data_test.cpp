/*
 * Checks how IssueEventData turns the table's current issue record into an event record. Texts are
 * trimmed, RTF descriptions become plain text, user ids become display names, status and priority
 * become numbers, flags become -1 or 0, and date-times become OLE values with 0 for blanks. The
 * status, priority, type and document helpers are also tested directly. For the document lookup,
 * the test checks that the document table's record and selected tag are put back afterwards. Each
 * test builds its own ClientFile, so both tables start empty.
 */
#include "events/issue_event_data.h"

#include <gtest/gtest.h>

#include "tests/events/client_file_fixture.h"

namespace {

using events::IssueEventData;
using events_test::ClientFile;
using events_test::FullIssue;
using events_test::StoredDate;

TEST(IssueEventData, FillsEveryFieldFromTheCurrentIssue) {
  ClientFile file;
  // The schedule is stored padded and is found through the issue's docid. The record is expected
  // to carry it trimmed as "B-100".
  file.AddDocument("RG9jdW1lbnRPbmVfX19fXw", "  B-100   ");
  file.AddIssue(FullIssue());

  const IssueEventData data(file.issues);
  const events::IssueEventRecord& r = data.Record();
  // The record's size field is expected to hold 280.
  EXPECT_EQ(r.size, 280u);
  EXPECT_STREQ(r.kxguid, "QUJDREVGR0hJSktMTU5PUA");
  EXPECT_STREQ(r.fileid, "F-17");
  EXPECT_STREQ(r.id, "JD-004");
  EXPECT_STREQ(r.document, "B-100");
  EXPECT_STREQ(r.subject, "Check the accruals");
  // The RTF control words are dropped, and the final \par becomes a trailing newline.
  EXPECT_STREQ(r.desc, "Accruals are off by 10.\n");
  EXPECT_STREQ(r.resolution, "Fixed in journal 12.");
  EXPECT_STREQ(r.type, "RN");
  EXPECT_STREQ(r.objecttype, "CELL");
  EXPECT_STREQ(r.objectid, "cell B4");
  EXPECT_STREQ(r.docid, "RG9jdW1lbnRPbmVfX19fXw");
  EXPECT_STREQ(r.field, "amount");
  EXPECT_STREQ(r.status, "W");
  EXPECT_STREQ(r.priority, "0");

  // Display names: reserved ids, the host's names, unknown ids and SUP as themselves.
  EXPECT_STREQ(r.assignedto, "EVqnEUD7E2pPP3LnKPw4eF");
  // This id is expected to display as "None", and the blank-issue test expects another id to
  // display as "Everyone". "ghost" has no display name and is kept as is.
  EXPECT_STREQ(r.assignedtoName, "None");
  EXPECT_STREQ(r.createdbyName, "Jane Doe");
  EXPECT_STREQ(r.completebyName, "ghost");
  EXPECT_STREQ(r.clearedbyName, "SUP");

  // Status "W" gives 2 and priority "0" gives 2. Priority codes run in reverse, so "2" gives 0.
  EXPECT_EQ(r.statusNumber, 2);
  EXPECT_EQ(r.priorityNumber, 2);
  EXPECT_EQ(r.percent, 40);
  // Stored "T" gives -1 and "F" gives 0.
  EXPECT_EQ(r.roll, -1);
  EXPECT_EQ(r.archive, 0);
  EXPECT_EQ(r.cleared, -1);
  EXPECT_EQ(r.reserved1, 0);
  EXPECT_EQ(r.reserved2, 0);

  EXPECT_DOUBLE_EQ(r.createdon, platform::OleFromYmdHms(2026, 3, 1, 9, 30));
  EXPECT_DOUBLE_EQ(r.modifiedon, platform::OleFromYmdHms(2026, 3, 2, 10, 0));
  EXPECT_DOUBLE_EQ(r.kxdated, r.modifiedon);
  EXPECT_DOUBLE_EQ(r.kxdater, r.createdon);
  EXPECT_DOUBLE_EQ(r.starton, platform::OleFromYmdHms(2026, 3, 5));
  EXPECT_DOUBLE_EQ(r.dueon, platform::OleFromYmdHms(2026, 3, 31));
  // Unfilled date fields give 0.0 rather than a date.
  EXPECT_EQ(r.reminder, 0.0);  // blank fields are no date
  EXPECT_EQ(r.completeon, 0.0);
  EXPECT_EQ(r.clearedon, 0.0);
}

// With almost every field blank, texts are empty, status is 0, priority is the middle value 1, and
// dates are 0.
TEST(IssueEventData, ABlankIssueGivesEmptyTextsAndNeutralNumbers) {
  ClientFile file;
  file.AddIssue({{"kxguid", "QUJDREVGR0hJSktMTU5PUA"}, {"assignedto", "AERq8FuI0H2LWHLNo6P8yi"}});
  const IssueEventData data(file.issues);
  const events::IssueEventRecord& r = data.Record();
  EXPECT_STREQ(r.id, "");
  EXPECT_STREQ(r.document, "");
  EXPECT_STREQ(r.assignedtoName, "Everyone");
  EXPECT_EQ(r.statusNumber, 0);
  EXPECT_EQ(r.priorityNumber, 1);
  EXPECT_EQ(r.percent, 0);
  EXPECT_EQ(r.roll, 0);
  EXPECT_EQ(r.createdon, 0.0);
}

// Lower-case "c" counts as completed like "C". Unknown or empty status codes give 0, while unknown
// or empty priority codes give 1.
TEST(IssueEventData, StatusAndPriorityNumbers) {
  const std::pair<const char*, int> statuses[] = {{"N", 0}, {"I", 1}, {"W", 2}, {"D", 3}, {"C", 4},
                                                  {"c", 4}, {"X", 0}, {"", 0}};
  for (const auto& [code, number] : statuses) EXPECT_EQ(events::StatusNumberForEvent(code), number) << code;
  const std::pair<const char*, int> priorities[] = {{"2", 0}, {"1", 1}, {"0", 2}, {"", 1}, {"9", 1}};
  for (const auto& [code, number] : priorities) EXPECT_EQ(events::PriorityNumberForEvent(code), number) << code;
}

TEST(IssueEventData, TypeTextOfAnIssueWithSeveralTypes) {
  const std::string rnAndCn = events_test::ExinfoWithTypes({"RN", "CN"});
  struct Case {
    const char* type;
    std::string exinfo;
    const char* expected;
  };
  // Only the "--" type reads exinfo, and the listed ids are joined with commas. An empty,
  // unreadable or empty-list exinfo keeps "--".
  const Case cases[] = {
      {"--", rnAndCn, "RN,CN"},
      {"RN", rnAndCn, "RN"},              // a single type ignores exinfo
      {"--", "", "--"},                   // nothing listed: the type stays
      {"--", "<not xml", "--"},           // unreadable exinfo: the type stays
      {"--", events_test::ExinfoWithTypes({}), "--"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(events::TypeTextForEvent(c.type, c.exinfo), c.expected) << c.type << " " << c.exinfo;
  }
}

TEST(IssueEventData, ReadsTheTypesOfADashDashIssueFromItsRecord) {
  ClientFile file;
  // An element without an id is skipped; blanks around the text do not matter.
  file.AddIssue({{"type", "--"}, {"exinfo", "  " + events_test::ExinfoWithTypes({"RN", "", "CN"}) + "  "}});
  EXPECT_STREQ(IssueEventData(file.issues).Record().type, "RN,CN");
}

// The lookup receives the issues table but must leave the documents table on record 2 with tag
// "t5" still selected. t4alias reports the tag as "T5".
TEST(IssueEventData, DocumentLookupLeavesTheDocumentTableAsItStood) {
  ClientFile file;
  file.AddDocument("RG9jdW1lbnRPbmVfX19fXw", "A-1");
  file.AddDocument("RG9jdW1lbnRUd29fX19fXw", "A-2");
  d4tag_select(file.documents, d4tag(file.documents, "t5"));
  ASSERT_EQ(d4go(file.documents, 2), 0);

  EXPECT_EQ(events::DocumentReferenceForEvent(file.issues, "RG9jdW1lbnRPbmVfX19fXw"), "A-1");
  EXPECT_EQ(d4recno(file.documents), 2);
  EXPECT_STREQ(t4alias(d4tag_selected(file.documents)), "T5");

  // Unknown and partial identifiers find nothing.
  EXPECT_EQ(events::DocumentReferenceForEvent(file.issues, "RG9jdW1lbnRUaHJlZV9fXw"), "");
  EXPECT_EQ(events::DocumentReferenceForEvent(file.issues, "RG9jdW1lbnRPbmVf"), "");
  EXPECT_EQ(events::DocumentReferenceForEvent(file.issues, ""), "");
  EXPECT_EQ(file.code.errorCode, 0);
}

// With the document table closed, the document reference comes out empty instead of failing.
TEST(IssueEventData, NoDocumentTableOpenGivesNoReference) {
  ClientFile file;
  d4close(file.documents);
  file.documents = nullptr;
  file.AddIssue({{"docid", "RG9jdW1lbnRPbmVfX19fXw"}});
  EXPECT_STREQ(IssueEventData(file.issues).Record().document, "");
}

}  // namespace
