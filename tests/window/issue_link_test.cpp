/*
 * Tests issue links: MakeIssueLink's formatting, and GetIssueLink and FollowIssueLink on rows
 * built with FakeIssueRow. Links that open are recorded by the fake frame, and messages by the
 * recording services. The IssueLinkDocuments fixture creates the client document table from the
 * app schema under alias SH. Its tests add documents so that FollowIssueLink can look up a row's
 * docid and refuse placeholder documents.
 */
#include "window/issue_link.h"

#include <gtest/gtest.h>

#include "store/client_file_schema.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "tests/window/fake_issue_row.h"
#include "xbase/codebase/codebase.h"

namespace {

using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;
using testing_support::ScopedRecordingServices;
using window_test::FakeIssueRow;

constexpr const char* kDoc = "HQy6B-glUJMIde6u55jF0T";

TEST(IssueLinkTest, LongFormForObjectsWithACodeShortFormOtherwise) {
  // Only the exact stored type names map to a short code, and a value that is already a code
  // passes through. An unknown, empty or differently cased type yields the bare "kx:" plus
  // document link.
  struct Case { const char* objectType; const char* objectId; const char* field; std::string link; };
  const std::string doc = kDoc;
  const Case cases[] = {
      {"TaskType_Cell", "A1", "", "kx:" + doc + "#Issues;CC;A1;"},  // ends with the empty field
      {"TaskType_Document", "", "", "kx:" + doc + "#Issues;CD;;"},
      {"TaskType_Paragraph", "P7", "Body", "kx:" + doc + "#Issues;CP;P7;Body"},
      {"TaskType_Section", "S2", "x", "kx:" + doc + "#Issues;CS;S2;x"},
      {"CC", "B2", "Amount", "kx:" + doc + "#Issues;CC;B2;Amount"},  // already a code
      {"TaskType_Chart", "C1", "f", "kx:" + doc},                     // unknown type
      {"", "A1", "", "kx:" + doc},
      {"tasktype_cell", "A1", "", "kx:" + doc},  // stored values are exact
  };
  for (const Case& c : cases) EXPECT_EQ(MakeIssueLink(kDoc, c.objectType, c.objectId, c.field), c.link) << c.objectType;

  const std::string longId(300, 'i');
  const std::string cut(255, 'i');
  // The object id and the field are each cut to 255 characters.
  EXPECT_EQ(MakeIssueLink(kDoc, "TaskType_Cell", longId, longId), "kx:" + doc + "#Issues;CC;" + cut + ";" + cut);
}

TEST(IssueLinkTest, RowWithoutDocumentHasNoLink) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  FakeIssueRow noColumn;
  // Limiting the columns to id makes docid count as absent even though it has a value; the second
  // row has an all-space docid.
  noColumn.columns = {"id"};
  noColumn.Set("docid", kDoc);
  FakeIssueRow blank;
  blank.Set("docid", "                      ");
  for (const FakeIssueRow* row : {&noColumn, &blank}) {
    EXPECT_EQ(GetIssueLink(*row), "");
    EXPECT_EQ(FollowIssueLink(*row, nullptr), IssueLinkResult::NoLink);
  }
  EXPECT_TRUE(frame.openedLinks.empty());
}

// A client file's document table, open under the alias SH.
class IssueLinkDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    // Uses the app's own schema for "sh", so the field names match the ones the link lookup reads.
    const app::TableSchema& schema = app::ClientFileTable("sh");
    sh_ = d4create(&c4_, dir_.File("clientsh.dbf").c_str(), schema.fields, schema.tags);
    ASSERT_NE(sh_, nullptr) << c4_.errorText;
    d4alias_set(sh_, "SH");
  }
  void AddDocument(const char* guid, const char* prg, const char* type, const char* placeholder) {
    ASSERT_EQ(d4append_start(sh_), 0);
    d4blank(sh_);
    f4assign(d4field(sh_, "kxguid"), guid);
    f4assign(d4field(sh_, "prg"), prg);
    f4assign(d4field(sh_, "type"), type);
    f4assign(d4field(sh_, "plholdtype"), placeholder);
    ASSERT_EQ(d4append(sh_), 0) << c4_.errorText;
  }

  testing_support::TempDir dir_;
  CODE4 c4_;
  DATA4* sh_ = nullptr;
};

TEST_F(IssueLinkDocuments, PlaceholderDocumentsAreRefused) {
  // Only this document, with prg ac, type F and plholdtype PH, is refused; the next three each
  // change one of those values and still open.
  AddDocument("PLACEHOLDERxxxxxxxxxxx", "ac", "F", "PH");
  AddDocument("PLAINxxxxxxxxxxxxxxxxx", "ac", "F", "");
  AddDocument("OTHERKINDxxxxxxxxxxxxx", "wp", "F", "PH");  // not a document an issue link names
  AddDocument("TYPEXxxxxxxxxxxxxxxxxx", "ac", "X", "PH");
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  ScopedRecordingServices services;

  struct Case { const char* docid; IssueLinkResult result; };
  const Case cases[] = {
      {"PLACEHOLDERxxxxxxxxxxx", IssueLinkResult::Placeholder},
      {"PLAINxxxxxxxxxxxxxxxxx", IssueLinkResult::Opened},
      {"OTHERKINDxxxxxxxxxxxxx", IssueLinkResult::Opened},
      {"TYPEXxxxxxxxxxxxxxxxxx", IssueLinkResult::Opened},
      {"MISSINGxxxxxxxxxxxxxxx", IssueLinkResult::Opened},  // not found: the link still goes
      {"x' .OR. .T. .OR. 'y", IssueLinkResult::Opened},      // an id cannot change the filter
      {"a'b\"c]d[e", IssueLinkResult::Opened},
  };
  for (const Case& c : cases) {
    FakeIssueRow row;
    row.Set("docid", c.docid).Set("objecttype", "TaskType_Cell").Set("objectid", "A1").Set("field", "");
    // Clearing both recorders means each case is checked only against its own call.
    frame.openedLinks.clear();
    services.calls.clear();
    EXPECT_EQ(FollowIssueLink(row, &c4_), c.result) << c.docid;
    if (c.result == IssueLinkResult::Opened) {
      // The opened link is the docid followed by "#Issues;CC;A1;" from the cell type, with an
      // empty field.
      EXPECT_EQ(frame.openedLinks, std::vector<std::string>{"kx:" + std::string(c.docid) + "#Issues;CC;A1;"});
      EXPECT_TRUE(services.MessageBoxes().empty());
    } else {
      EXPECT_TRUE(frame.openedLinks.empty());
      ASSERT_EQ(services.MessageBoxes().size(), 1u);
      EXPECT_EQ(services.MessageBoxes()[0].text,
                "Error: Placeholder document references cannot be executed by Papyrel");
      EXPECT_EQ(services.MessageBoxes()[0].caption, "Quorvane Papyrel");
      EXPECT_EQ(services.MessageBoxes()[0].flags & host::MB_ICONMASK, host::MB_ICONINFORMATION);
    }
  }

  // Without a session there is no check; without the host frame nothing opens.
  FakeIssueRow placeholder;
  placeholder.Set("docid", "PLACEHOLDERxxxxxxxxxxx");
  EXPECT_EQ(FollowIssueLink(placeholder, nullptr), IssueLinkResult::Opened);
  host::CWnd other;
  // From here the main window is a plain CWnd rather than the fake frame.
  ScopedMainWindow notTheFrame(&other);
  EXPECT_EQ(FollowIssueLink(placeholder, nullptr), IssueLinkResult::NoHost);
}

}  // namespace
