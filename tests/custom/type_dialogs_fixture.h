/*
 * Builds, for each test, a client file in a temporary directory and opens its issue and document
 * tables under the aliases TS and SH, seeding three issues and one document, while the fake
 * frame's shared block is parsed from kCatalogue. Helpers read records back by kxguid through tag
 * T1, list the catalogue as the host currently stores it, and open the CKXTaskTypes dialog over
 * the same code base. Members initialise in declaration order, so dir must come before base and
 * frame before main.
 */
#pragma once
// A client file for the issue type dialogs: its issue and document tables
// (aliases TS and SH) with issues and a document that use the types, and a
// host frame whose shared views block holds a catalogue of three types.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "custom/type_dialog_texts.h"
#include "custom/types_list.h"
#include "host/main_frame.h"
#include "store/client_file_schema.h"
#include "store/issue_record.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace type_dialogs_test {

using custom::CKXTaskTypeEdit;
using custom::CKXTaskTypes;

// CI; RN (rolls forward, the older key locks both flags, hides Status for
// existing issues); PB.
inline const char* kCatalogue =
    "<settings><tasks><types>"
    "<e i=\"1\"><id>CI</id><name>Client Issue</name></e>"
    "<e i=\"2\"><id>RN</id><name>Review Note</name><rollforward>true</rollforward>"
    "<allowchange>false</allowchange><showStatusEdit>false</showStatusEdit></e>"
    "<e i=\"3\"><id>PB</id><name>Planning</name></e>"
    "</types></tasks></settings>";

class TypeDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.shared = platform::XmlDocument::Parse(kCatalogue);
    ASSERT_EQ(app::CreateClientFileTables(code, base), "");
    issues = d4open(&code, (base + "ts.dbf").c_str());
    documents = d4open(&code, (base + "sh.dbf").c_str());
    ASSERT_NE(issues, nullptr);
    ASSERT_NE(documents, nullptr);
    d4alias_set(issues, "TS");
    d4alias_set(documents, "SH");
    // G1 uses CI directly. G2's own type field holds "--", and its exinfo memo lists RN then CI.
    // G3 uses lowercase "rn", which the exact-id checks treat as its own type.
    AddIssue("G1", "CI", "");
    AddIssue("G2", "--", custom::SetChosenIssueTypes("", {"RN", "CI"}));
    AddIssue("G3", "rn", "");
    // D1 refers to CI through its access field, so deleting CI has a document reference to clear.
    AddDocument("D1", "CI");
  }

  // An ASSERT failure in this void helper returns from the helper only, and the calling test goes
  // on to its next statement.
  void AddIssue(const std::string& guid, const std::string& type, const std::string& exinfo) {
    ASSERT_EQ(d4append_start(issues, 0), 0);
    d4blank(issues);
    f4assign(d4field(issues, "kxguid"), guid);
    f4assign(d4field(issues, "id"), guid);
    f4assign(d4field(issues, "type"), type);
    f4memo_assign(d4field(issues, "exinfo"), exinfo);
    ASSERT_EQ(d4append(issues), 0);
  }
  void AddDocument(const std::string& guid, const std::string& access) {
    ASSERT_EQ(d4append_start(documents, 0), 0);
    d4blank(documents);
    f4assign(d4field(documents, "kxguid"), guid);
    f4assign(d4field(documents, "access"), access);
    ASSERT_EQ(d4append(documents), 0);
  }
  // A field of the record with this kxguid, trimmed.
  std::string Field(DATA4* table, const std::string& guid, const char* name) {
    // The tag is selected on every call because d4seek searches the selected tag. A nonzero seek
    // result gives "<missing>", so a record that is not found never equals a real field value.
    d4tag_select(table, d4tag(table, "T1"));
    if (d4seek(table, guid.c_str()) != 0) return "<missing>";
    return GetIssueFieldText(table, name);
  }
  std::string TypeOf(const std::string& guid) { return Field(issues, guid, "type"); }
  std::vector<std::string> ListedTypesOf(const std::string& guid) {
    // Decodes the exinfo memo with GetChosenIssueTypes, the counterpart of the SetChosenIssueTypes
    // call that seeded G2.
    return custom::GetChosenIssueTypes(Field(issues, guid, "exinfo"));
  }
  // The catalogue as the host holds it: "id=name" in order.
  std::vector<std::string> HostCatalogue() {
    // A fresh collection over frame.shared is read on each call, so the result holds only what a
    // dialog has stored, not rows still pending in an open dialog.
    host::CXMLValueCollection c;
    c.SetDocument(frame.shared);
    std::vector<std::string> out;
    for (const auto& t : custom::ListIssueTypes(c)) out.push_back(t.id + "=" + t.name);
    return out;
  }
  std::vector<std::string> RowIds(const CKXTaskTypes& dialog) {
    std::vector<std::string> ids;
    // The None row, whose id is empty, comes first.
    for (const auto& row : dialog.Rows()) ids.push_back(row.id);
    return ids;
  }
  void SelectId(CKXTaskTypes& dialog, const std::string& id) {
    const auto ids = RowIds(dialog);
    const auto it = std::find(ids.begin(), ids.end(), id);
    // The id goes into the failure message, and the ASSERT stops Select from getting an index past
    // the end.
    ASSERT_NE(it, ids.end()) << id;
    // The index is the distance from the start: with rows {"", "CI", "RN", "PB"}, "RN" selects 2.
    dialog.Select(static_cast<int>(it - ids.begin()));
  }
  CKXTaskTypes Open() {
    // OnInitDialog fills the rows, and the dialog is returned by value, so each call gives its own
    // instance.
    CKXTaskTypes dialog(&code, "ZA");
    dialog.OnInitDialog();
    return dialog;
  }
  static std::function<void(CKXTaskTypeEdit&)> Set(const std::string& id, const std::string& name) {
    // id and name are captured by value, so the callback stays valid after the arguments are gone.
    return [id, name](CKXTaskTypeEdit& e) { e.SetId(id); e.SetName(name); };
  }

  testing_support::TempDir dir;
  // Initialised from dir, which is declared just above and so exists first.
  std::string base = dir.File("client");
  CODE4 code;
  DATA4* issues = nullptr;
  DATA4* documents = nullptr;
  testing_support::FakeFrame frame;
  // Takes frame's address, so frame is declared before it; declared later, it is destroyed before
  // frame.
  testing_support::ScopedMainWindow main{&frame};
  testing_support::ScopedRecordingServices host;
};

}  // namespace type_dialogs_test
